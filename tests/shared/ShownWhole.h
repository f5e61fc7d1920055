// Whether a grid shows a text whole, judged the way the widgets draw it: a cell's text
// in the room the style leaves inside the cell (less the grid line and any ellipsis
// button), elided when it does not fit; a title centred in its section with the
// header's margins, kept clear of the sort mark; a footer text inside its cell margins.
#pragma once

#include "DataGrid.h"
#include "DataGridDelegate.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace kvl::test {

// The text as the cell would draw it at the column's current width.
inline QString cellAsDrawn(const DataGrid &g, int column, const QString &text)
{
    QStyleOptionViewItem opt;
    opt.initFrom(&g);
    opt.font = g.font();
    opt.fontMetrics = QFontMetrics(g.font());
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.text = text;
    int width = g.columnWidthOf(column) - (g.showGrid() ? 1 : 0);
    if (g.columnEditButton(column))
        width -= DataGridDelegate::buttonRect(QRect(0, 0, width, g.verticalHeader()->defaultSectionSize())).width();
    opt.rect = QRect(0, 0, width, g.verticalHeader()->defaultSectionSize());
    QStyle *style = g.style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, &g);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    return opt.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width() - 2 * margin);
}

inline bool cellShowsWhole(const DataGrid &g, int column, const QString &text)
{
    return cellAsDrawn(g, column, text) == text;
}

// The title centred in its section, with a sort mark in the section's right margin: an
// arrow of up to 8 pixels, 3 from the edge, its marking order reaching 4 pixels further left.
inline bool titleShowsWhole(const DataGrid &g, int column)
{
    constexpr int kMarkStrip = 3 + 8 + 4;
    const QHeaderView *h = g.horizontalHeader();
    const QRect section(0, 0, g.columnWidthOf(column), h->height() > 0 ? h->height() : h->sizeHint().height());
    const int margin = g.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int text = QFontMetrics(h->font()).horizontalAdvance(g.columnTitle(column));
    const int right = (section.width() + text) / 2 + margin;
    const int left = (section.width() - text) / 2 - margin;
    return left >= 0 && right <= section.width() - kMarkStrip;
}

// A footer cell draws its text inside 3-pixel margins, with a line at its right edge.
inline bool footerShowsWhole(const DataGrid &g, int column, int row = 0)
{
    const QString text = g.footerText(row, column);
    return QFontMetrics(g.font()).horizontalAdvance(text) <= g.columnWidthOf(column) - 2 * 3 - 1;
}

} // namespace kvl::test
