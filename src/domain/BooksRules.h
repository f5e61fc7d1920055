// The rules the books keep themselves, whoever writes them: triggers of the file and of the
// server (made from the same statements) over the links, the documents' headers and their
// goods lines. They judge each new write; books that come in are judged whole by BooksCheck.
#pragma once

#include <QStringList>

namespace kvl {

class Connection;

namespace BooksRules {

// The statements that make the rules, one object each, in the file's dialect.
QStringList statements();

// The statements that take them away again, as books an earlier version made are without
// them (for the tests and benchmarks of such books).
QStringList dropStatements();

// Makes them in `conn`'s books (the file, or the server's by its own dialect).
void create(Connection &conn);

// The refusals, as the clerk reads them.
QString linkKindText();
QString linkedKindText();
QString linkSelfText();
QString linkPartnerText();
QString linkPositiveText();
QString linkTwiceText();
QString settlementOverTakenText();
QString documentKindText();
QString linkedChangeText();
QString duplicateNumberText();
QString lineFiguresText();
QString lineArithmeticText();
QString linesOnlyOnGoodsText();
QString headerNotLinesText();
QString settledUnchangedText();

} // namespace BooksRules
} // namespace kvl
