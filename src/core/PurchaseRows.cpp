// The green of purchases.
#include "PurchaseRows.h"

#include "DataGrid.h"
#include "Dataset.h"

namespace kvl {

// The grid is held by reference and read on each call, so every row is coloured from whatever
// dataset the grid holds when it is drawn.
RowColourHook PurchasesInGreen(const DataGrid &grid, const QString &kindField)
{
    return [&grid, kindField](int row) {
        RowColours c;
        const Dataset *d = grid.dataset();
        if (!d)
            return c;
        // A dataset without `kindField`, or a row of another kind, keeps the default colours.
        const int f = d->fieldIndex(kindField);
        if (f >= 0 && d->valueAt(row, f).toString() == QStringLiteral("进货"))
            c.text = kPurchaseTextColour;
        return c;
    };
}

} // namespace kvl
