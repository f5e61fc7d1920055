// Writing the master data: partners, staff, goods and the three code tables,
// added, changed and deleted over the file alone, with the refusals the clerk
// has always been given. A record travels as its columns and values; the list
// and edit windows keep their datasets and show what comes back.
#pragma once

#include "DocumentDraft.h"
#include "Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace kvl {

class Connection;

enum class MasterTable { Partners, Staff, Goods, Categories, Origins, Units };

// 往来单位, 公司员工, 商品资料, 商品类别, 商品产地, 计量单位.
QString MasterTableName(MasterTable table);
std::optional<MasterTable> MasterTableNamed(const QString &name);
// The column a code table keeps its name in, or a master table's name column.
QString MasterNameColumn(MasterTable table);

// The fields whose blanks at both ends go before a save.
QStringList MasterTrimmedFields(MasterTable table);

// The working list's query (every record, paused ones too, so one can be resumed)
// and the picker's (records in use only, in code order; code tables by pinyin code).
QString MasterListSql(MasterTable table);
QString MasterPickSql(MasterTable table);

// A record's columns (as the table names them) with their values.
using MasterValues = QList<std::pair<QString, Value>>;

struct MasterResult
{
    // Declined: the clerk answered No to the question; nothing changed.
    enum Outcome { Done, Refused, Declined, Failed } outcome = Done;
    qint64 id = 0;       // Done: the record's id (0 for a code-table entry, which has none)
    MasterValues values; // Done (add and change): the values stored
    QString message;     // Refused, Failed: the text to show
    QString field;       // Refused: the column to put the cursor in; empty: none
};

// A further write in the record's transaction, given its id (a partner's credit limit).
using MasterSideWrite = std::function<void(Connection &, qint64 id)>;

// A new record: the trimmed fields trimmed, an id from the table's counter in PH
// (none for a code-table entry), the row and `side` written in one transaction.
// A failure rolls everything back, the counter too, and carries DbErrorText's text.
MasterResult AddMasterRecord(Connection &conn, MasterTable table, MasterValues values,
                             const MasterSideWrite &side = {});

// A stored record (`stored` as it was read) changed to `values`: only the columns that
// differ are written, with `side` in the same transaction. A record changed away
// meanwhile is a failure.
MasterResult ChangeMasterRecord(Connection &conn, MasterTable table, const MasterValues &stored, MasterValues values,
                                const MasterSideWrite &side = {});

// Asks "删除：<name>..." first; a partner, staff member or goods item that documents
// still name is refused. A code-table entry goes whatever goods carry its name.
MasterResult DeleteMasterRecord(Connection &conn, MasterTable table, const MasterValues &stored, Questions &questions);

// The name of the partner, staff member or goods item `id`; none when there is no such record.
std::optional<QString> MasterName(Connection &conn, MasterTable table, qint64 id);

// The value of `column` among `values`; none when absent.
Value MasterValue(const MasterValues &values, const QString &column);

} // namespace kvl
