// Laying out the aging table's range columns.
#include "AgingReportColumns.h"

#include "ReportTemplate.h"

#include <QRegularExpression>

#include <limits>

namespace kvl {

void FitAgingColumns(ReportTemplate &t, int count)
{
    if (count < 1)
        return;
    static const QRegularExpression rangeName(QStringLiteral("区间\\d+"));
    for (ReportBand &band : t.bands) {
        int first = -1; // where the new columns go: where the leftmost old one was
        ReportObject prototype;
        int prototypeIndex = std::numeric_limits<int>::max();
        double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
        QList<ReportObject> kept;
        for (const ReportObject &o : std::as_const(band.objects)) {
            // Only text objects are matched; every other object is kept as it is.
            const QRegularExpressionMatch m = o.type == ReportObject::Type::Text ? rangeName.match(o.text)
                                                                                 : QRegularExpressionMatch();
            if (!m.hasMatch()) {
                kept << o;
                continue;
            }
            // first counts the kept objects that come before the leftmost range object, so the new
            // columns take its place among them.
            if (first < 0 || o.rect.left() < left)
                first = int(kept.size());
            left = std::min(left, o.rect.left());
            right = std::max(right, o.rect.right());
            // mid(2) drops the two characters "区间", so "区间3" gives 3. The lowest-numbered range
            // object becomes the prototype.
            const int k = m.captured().mid(2).toInt();
            if (k < prototypeIndex) {
                prototypeIndex = k;
                prototype = o;
            }
        }
        if (first < 0)
            continue;
        // For example, old columns spanning 100 to 400 with count 5 give a width of 60 and lefts
        // at 100, 160, 220, 280 and 340.
        const double width = (right - left) / count;
        QList<ReportObject> columns;
        for (int k = 0; k < count; ++k) {
            ReportObject o = prototype;
            // Every 区间 number in the text is renamed, so a sum over 区间1 becomes one over 区间k+1.
            o.text.replace(rangeName, QStringLiteral("区间%1").arg(k + 1));
            o.rect = QRectF(left + k * width, prototype.rect.top(), width, prototype.rect.height());
            columns << o;
        }
        for (int k = 0; k < count; ++k)
            kept.insert(first + k, columns[k]);
        band.objects = kept;
    }
}

} // namespace kvl
