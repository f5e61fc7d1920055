// GridExportTable: display texts as the grid shows them; numeric fields carry
// their exact value in ten-thousandths and date fields their date, so the
// spreadsheet gets numbers and dates in the grid's formats.
#include "GridExportTable.h"

#include "DataGrid.h"
#include "Dataset.h"
#include "ExcelNumberFormat.h"
#include "Formatter.h"

#include <memory>

namespace kvl {

ExportTable GridExportTable(const DataGrid &grid, const QString &title)
{
    ExportTable t;
    t.title = title;
    Dataset *ds = grid.dataset();
    const bool open = ds && ds->isActive();
    struct Source
    {
        int field = -1;
        bool numeric = false;
        bool date = false;
    };
    // Held in a shared pointer so the row fetcher, which lives on in the returned table, keeps the
    // per-column sources after this function returns.
    auto sources = std::make_shared<QList<Source>>();
    const QList<int> shown = grid.visibleColumns();
    for (int c : shown) {
        ExportColumn col;
        col.title = grid.columnTitle(c);
        col.width = grid.columnWidthOf(c);
        Source s;
        // A closed dataset, or a column bound to no field, gives field -1, and that column exports
        // an empty text cell in every row.
        s.field = open ? grid.fieldIndexOf(c) : -1;
        if (s.field >= 0) {
            const FieldDef &f = ds->fields()[s.field];
            s.numeric = f.isNumeric();
            s.date = f.type == ValueType::DateTime;
            col.numeric = s.numeric;
            if (s.date) {
                col.numberFormat = excelDateFormat(f.displayFormat);
            } else {
                // Currency fields take the application's currency format rather than their own
                // display format.
                const QString display = f.currency ? Formatter::currencyFormat() : f.displayFormat;
                col.numberFormat = excelNumberFormat(display);
                const QString whole = excelWholeNumberFormat(display);
                // The whole-number code is kept only when it differs from the general one, so an
                // empty wholeNumberFormat means one code serves both.
                if (whole != col.numberFormat)
                    col.wholeNumberFormat = whole;
            }
        }
        t.columns << col;
        *sources << s;
    }
    t.rowCount = open ? ds->recordCount() : 0;
    t.fetchRow = [ds, sources](qint64 row, ExportRow &cells) {
        for (int i = 0; i < sources->size(); ++i) {
            const Source &s = sources->at(i);
            ExportCell &cell = cells[i];
            if (s.field < 0) {
                cell = ExportCell::textCell(QString());
                continue;
            }
            // Every field is reset because the cell list is reused from row to row; otherwise a
            // null value would keep the previous row's number or date.
            cell.text = ds->displayTextAt(int(row), s.field);
            cell.hasNumber = false;
            cell.units = 0;
            cell.hasDate = false;
            cell.dateSecs = 0;
            if (s.numeric || s.date) {
                const Value v = ds->valueAt(int(row), s.field);
                // A numeric value of any type is taken in ten-thousandths; a null value leaves the
                // cell as text only.
                if (!v.isNull() && s.numeric) {
                    cell.hasNumber = true;
                    cell.units = v.moneyUnits();
                } else if (!v.isNull() && v.type() == ValueType::DateTime) {
                    cell.hasDate = true;
                    cell.dateSecs = v.dateTimeSecs();
                }
            }
        }
    };
    for (int r = 0; r < grid.footerRowCount(); ++r) {
        ExportRow footer;
        for (int c : shown) {
            qint64 units = 0;
            const QString text = grid.footerText(r, c);
            // A footer sum becomes a number only on a numeric column; a count footer's text is
            // read as a whole number, so 12 becomes 120000 ten-thousandths, and text that does not
            // parse as a number reads as 0.
            if (grid.footerSum(r, c, &units) && grid.isNumericColumn(c))
                footer << ExportCell::numberCell(text, units);
            else if (grid.footerKind(r, c) == FooterKind::Count)
                footer << ExportCell::numberCell(text, Money::fromWhole(text.toLongLong()).value_or(Money()).units());
            else
                footer << ExportCell::textCell(text);
        }
        t.footerRows << footer;
    }
    return t;
}

} // namespace kvl
