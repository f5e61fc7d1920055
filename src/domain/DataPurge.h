// The bulk changes of tidy and rebuild: removal of settled business and the
// emptying of every business and master-data table, each in one transaction.
#pragma once

#include <QDate>

namespace kvl {

class Connection;

class DataPurge
{
public:
    // Removes what is settled for good, with its goods lines and links: shipments and
    // purchases whose whole amount is settled and settlements with no advance left, as
    // long as nothing they are linked with stays (a partly settled document keeps its
    // settlements, and they keep the other documents they took). Clears 结帐 on what
    // remains; no open amount changes.
    static void purgeAllSettled(Connection &conn);

    // As purgeAllSettled, with settlements dated on or before `day` alone counting as
    // settled for good.
    static void purgeSettledUpTo(Connection &conn, const QDate &day);

    // Empties business, master data, code tables and saved grid layouts and sets
    // the seven counters to 0. Keeps the password, company name, picture and the
    // report templates.
    static void rebuild(Connection &conn);
};

} // namespace kvl
