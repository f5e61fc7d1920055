// A prepared report: pages of positioned drawing items in millimetres, ready to paint
// on a PDF writer, a printer or an image, and to search.
#pragma once

#include <QByteArray>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

namespace kvl {

struct ReportTextItem
{
    QRectF rect;           // the object's box; text is clipped to it
    QStringList lines;     // already broken into lines by the layout
    double lineHeight = 0; // mm per line
    QString family;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool clip = false;     // the text may reach past its box: clip it there

    QString text() const { return lines.join(QString()); }
};

struct ReportLineItem
{
    QLineF line;
    double width = 0.2; // mm
};

struct ReportPage
{
    QList<ReportTextItem> texts;
    QList<ReportLineItem> lines;
};

// The pages of a prepared report, kept packed: a report of thousands of pages holds a
// few kilobytes a page, and a page is unpacked when it is painted or searched.
class ReportPages
{
public:
    qsizetype size() const { return m_packed.size(); }
    bool isEmpty() const { return m_packed.isEmpty(); }
    // The page unpacked. The reference stays valid until kCached other pages were read.
    const ReportPage &operator[](qsizetype index) const;
    void append(const ReportPage &page);
    // From then on the page-count marker reads as the number.
    void setTotal(int total);
    // The memory the packed pages hold, allocation slack included.
    qsizetype packedBytes() const;

    static constexpr int kCached = 8;

private:
    QList<QByteArray> m_packed;
    QStringList m_families; // the font families the pages name by number
    int m_total = -1;
    mutable QList<std::pair<qsizetype, std::shared_ptr<const ReportPage>>> m_cache;
};

struct ReportDocument
{
    double pageWidth = 210;  // mm
    double pageHeight = 297;
    ReportPages pages;
    int masterRows = 0;      // rows walked over all master bands
    double scale = 1;        // below 1: the template was shrunk to fit the paper's width
    bool complete = false;   // every page laid out and the page count filled in

    // Indices of the text items on a page that contain the text (case-insensitive).
    QList<int> find(int page, const QString &text) const;
    // The text of all items, page by page and top to bottom; for tests and search.
    QStringList pageTexts(int page) const;
};

} // namespace kvl
