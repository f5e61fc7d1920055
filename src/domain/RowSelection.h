// The rows of a statistics snapshot that a refresh's conditions keep, in the
// snapshot's order, with the meaning the engine gives the same conditions:
// LIKE as the engine's LIKE (ASCII letters without regard to case, "%" and "_"
// as wildcards), a NULL value never matching, the date range on the stored
// timestamp. The statements the refreshes would run are the yardstick (the
// equality tests compare both over every filter).
#pragma once

#include "Dataset.h"

#include <QDate>
#include <QString>

#include <vector>

namespace kvl {

class RowSelection
{
public:
    explicit RowSelection(const Dataset::Snapshot &rows);

    // 制单日期 from midnight of `from` to midnight of `to`, both included.
    void dates(const QString &field, const QDate &from, const QDate &to);
    // `field` LIKE "%typed%", only when the typed text is not blank.
    void like(const QString &field, const QString &typed);
    // `field` IN (the ids of `names` whose `nameField` LIKE "%typed%"), only when
    // the typed text is not blank.
    void idIn(const QString &field, const Dataset &names, const QString &nameField, const QString &typed);
    // `field` IS NULL.
    void isNull(const QString &field);

    std::vector<quint32> &&take() { return std::move(m_rows); }

private:
    const Column &column(const QString &field) const;
    template<typename Keep>
    void keep(Keep keepRow);

    const Dataset::Snapshot &m_snapshot;
    std::vector<quint32> m_rows;
};

} // namespace kvl
