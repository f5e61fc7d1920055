// What the books must hold whoever wrote them: the rules the file's and the server's own
// triggers keep on every new write, checked over books as a whole (books coming in by a
// restore, an import or a move, and the load test's books afterwards).
#pragma once

#include <QString>

namespace kvl {

class Connection;

namespace BooksCheck {

// The first fault found, as the text a clerk reads, naming the document or the partner
// ("单据“CH00000010”结帐了 2 次。"); empty when the books keep every rule. Works on both
// engines, inside or outside the caller's transaction.
QString firstFault(Connection &conn);

} // namespace BooksCheck
} // namespace kvl
