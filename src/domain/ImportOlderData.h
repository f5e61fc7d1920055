// The copy of an older data file's business and master data into the current,
// empty data file: ten tables in their order, one INSERT per row, one transaction.
#pragma once

#include <functional>

class QString;

namespace kvl {

class Connection;
class SafeFile;

class ImportOlderData
{
public:
    // Opens the older file `path` for reading on `older`: judged where it lies (a
    // regular file nobody writes, no write to it cut off), then read from a copy
    // in `copy`, a temporary the caller keeps until `older` is disconnected, so the
    // engine never opens a name that could meanwhile become something else.
    // Throws DbError; the older file and its folder stay as they were.
    static void open(Connection &older, const QString &path, const QString &password, SafeFile &copy);

    // Refuses an older file this program cannot take as it is: one of a later
    // version (MaintenanceError with that text), or one whose rows contradict
    // each other: a table or column missing, PH without exactly one row, a row
    // naming a missing row, a code twice, a document settled twice (MaintenanceError
    // with the import's refusal naming the first such fault). Reads only.
    static void check(Connection &older);

    // Told the progress text before the documents, their lines and the links.
    using Stage = std::function<void(const QString &text)>;

    // True when dw, zg, sp, sfk, dh_ysk, dh_yfk and dh_sk of PH are all 0 (a NULL
    // is not 0): the state of a fresh or rebuilt file, the only one an import takes.
    static bool countersAllZero(Connection &current);

    // Copies PH's counters, company name and password and the rows of 公司员工,
    // 计量单位, 商品产地, 商品类别, 商品资料, 往来单位, sfk, kcmx and jzmx, keeping
    // every id. Throws MaintenanceError with the import's refusal naming the table and
    // the row when the older file lacks a column or a row breaks a rule of the books,
    // DbError when the machine fails under the copy (a full disk); the current file is
    // then exactly as it was.
    static void copy(Connection &older, Connection &current, const Stage &stage = {});
};

} // namespace kvl
