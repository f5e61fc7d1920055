// Paints prepared report pages with QPainter onto any device: PDF writer, printer, image.
#pragma once

#include <functional>

#include "ReportDocument.h"

#include <QFont>
#include <QList>
#include <QPointF>

class QPainter;
class QPagedPaintDevice;

namespace kvl {

namespace ReportPainter {

// The font a text item is laid out and painted with; "sans" and "serif" name the
// Chinese Noto families.
QFont font(const QString &family, double pointSize, bool bold, bool italic);

// The rules of a page with the ones that continue each other on one line joined: the
// frames of neighbouring cells share their sides, and a ruled table drawn cell by cell
// would draw every side twice and every row's rule in pieces.
QList<ReportLineItem> joinedRules(const QList<ReportLineItem> &lines);

// Paints one page with its top-left corner at the painter's origin; `pxPerMm` maps
// millimetres to the device. Items listed in `highlights` get a find marker.
void paintPage(QPainter &painter, const ReportPage &page, double pxPerMm, const QPointF &offsetMm = {},
               const QList<int> &highlights = {});

// Writes every page to a paged device (a QPdfWriter or a QPrinter whose page size is
// already set), shifted by the offset in millimetres. False when painting cannot start
// or was stopped.
// `pageDone` hears the number of pages painted after each; false stops the output.
bool paintDocument(QPagedPaintDevice &device, const ReportDocument &doc, const QPointF &offsetMm = {},
                   int fromPage = 0, int toPage = -1, const std::function<bool(int)> &pageDone = {});

} // namespace ReportPainter

} // namespace kvl
