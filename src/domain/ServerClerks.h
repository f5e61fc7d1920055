// The clerks of books on a server: each one an account of the server (which keeps his
// password), in one of two group roles made for this database alone, and the grants that
// hold each role to its work whatever client the account connects with.
//
// 管理员 (the manager group): every right on the books, the clerks included.
// 业务员 (the clerk group): reads everything; writes documents, their lines and links, the
// master data, credit limits, age ranges, grid layouts and the change journal; of PH only
// the counters, and only forwards (they advance inside his saves); a document he deletes goes
// alone (one statement, one document) and only when no settlement takes it, so the tidy's
// purge of settled business is refused to him, as are the parameters, the settings, the
// templates and the clerks.
// On a data file everyone is 管理员.
#pragma once

#include <QList>
#include <QString>

namespace kvl {

class Connection;

enum class ClerkRole { Manager, Clerk };

// 管理员 or 业务员.
QString ClerkRoleName(ClerkRole role);

struct ClerkAccount
{
    QString name;
    ClerkRole role = ClerkRole::Clerk;
    bool suspended = false;
};

// What came of a change to the clerks: done, or refused with the text and the field
// ("name", "password", "password2") for the cursor.
struct ClerkResult
{
    bool done = true;
    QString message;
    QString field;
};

namespace ServerClerks {

// The two group roles of `database`: derived from its name, so that two shops' books on
// one server never share one.
QString managerGroup(const QString &database);
QString clerkGroup(const QString &database);

// Made once the books are on `server`, inside the move's transaction: the groups (the
// mover becomes 管理员), the database closed to every other account, the grants and the
// server's guards of the 业务员's work. Run again, it brings them back as they should be
// (after the layout was made anew). Throws DbError.
void setUp(Connection &server);

// The books' objects made over to the manager group (so every 管理员 can do all an owner
// can, whoever made them), and each group's grants on them. Throws DbError.
void grant(Connection &server);

// Refused, with the text to show, when the account on `server` cannot make the clerks'
// roles (it needs CREATEROLE); empty when it can.
QString cannotSetUp(Connection &server);

// The signed-in account's role on `conn`: 管理员 on a data file, and on books moved before
// there were roles.
ClerkRole roleOf(Connection &conn);

// The clerks of the books on `server`, by name. Throws DbError.
QList<ClerkAccount> list(Connection &server);

// A new clerk with his first password (typed twice); his role's group given.
ClerkResult add(Connection &server, const QString &name, ClerkRole role, const QString &password,
                const QString &repeated);
// A clerk's new password (typed twice).
ClerkResult resetPassword(Connection &server, const QString &name, const QString &password, const QString &repeated);
// A clerk suspended (he can no longer sign in) or let in again; never the signed-in account.
ClerkResult setSuspended(Connection &server, const QString &name, bool suspended);

// What a 业务员 is told when he reaches 数据库维护.
QString maintenanceRefused();

} // namespace ServerClerks

} // namespace kvl
