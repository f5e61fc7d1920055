// Blanks as the program trims them: spaces and control characters at both ends. Unlike
// QString::trimmed, which drops every kind of space, a full-width space (U+3000) stays.
#pragma once

#include <QString>

namespace kvl {

inline QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace kvl
