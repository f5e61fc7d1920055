// The books on a server to one clerk alone, for the operations that replace or remove them
// wholesale (restore, tidy, rebuild, import): refused while another clerk is signed in, and
// while one runs nobody signs in.
//
// One advisory lock of the server per database: every program signed in holds it shared
// for as long as its connection lasts (taken at sign-in), and such an operation takes it
// exclusively, which the server grants only when no other connection holds it. The server
// lets a lock go with the connection that held it, so a program killed, a network gone or
// an operation cut off never leaves the books closed to everyone (revoking the clerks'
// right to connect for the duration would, and would wait for no one already signed in).
// The one who holds it is named by the computer his connection told the server
// (ServerLink::clientName). Another client (a plain console of the server) takes no lock;
// the grants hold its account to its role.
#pragma once

#include <QString>

namespace kvl {

class Connection;

namespace ServerExclusive {

// Signing in on `conn`: the shared hold taken; refused (the text naming the computer that
// holds the books) while an operation has them to itself. Empty: signed in, and a link that
// breaks and is opened again takes the hold again before it is used (while such an operation
// runs it cannot, and the program reads the books as out of reach). On a data file nothing
// to do. Throws DbError when the server fails.
QString signIn(Connection &conn);

// Refused (the text) while an operation on another connection has the books to itself;
// empty when signing in can go on. Asks without holding anything.
QString heldByOther(Connection &conn);

// The computers of the other clerks signed in, each once, in the order they signed in.
QStringList othersSignedIn(Connection &conn);

// The books to `conn` alone: empty when it has them (release() gives them back), else
// "数据库被［NAME］上的用户锁定，请稍后再试......" naming the other clerks' computers, the
// shared hold kept as it was. On a data file nothing to do (the file has its own hold).
QString acquire(Connection &conn);

// The books shared again; back to the shared hold of a signed-in program.
void release(Connection &conn);

// The whole length of an operation: acquired when made (refused() says why not), released
// when it goes.
class Hold
{
public:
    explicit Hold(Connection &conn);
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
    bool held() const { return m_refusal.isEmpty(); }
    const QString &refused() const { return m_refusal; }

private:
    Connection &m_conn;
    QString m_refusal;
};

} // namespace ServerExclusive

} // namespace kvl
