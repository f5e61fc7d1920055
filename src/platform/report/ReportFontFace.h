// Report faces whose character map reads back as the printed text.
#pragma once

#include <QString>

namespace kvl::ReportFontFace {

// The family to lay out and paint `family` with. A PDF names the characters of its
// text by reversing the font's character map, taking the lowest code that reaches a
// glyph; the Chinese faces share every radical's glyph with its ideograph, so 日 and
// 页 would read back as the radicals ⽇ and ⻚, and the blank as a tab. The family
// returned is a copy of the system face whose map leaves out the radical blocks and the
// control codes, kept in the user's cache folder (in memory for the run when that cannot
// be written).
// When no such copy can be made, `family` itself.
QString extractable(const QString &family, bool bold);

} // namespace kvl::ReportFontFace
