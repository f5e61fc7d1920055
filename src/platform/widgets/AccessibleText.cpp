// Mnemonic marks of captions.
#include "AccessibleText.h"

namespace kvl {

// Walks the caption once: a lone "&" is dropped, and a doubled one keeps a single "&" and skips
// its twin. So "A&&B" gives "A&B", "&File" gives "File", and a lone "&" at the very end is dropped
// too.
QString CaptionWithoutMnemonic(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                out += caption.at(++i);
            continue;
        }
        out += caption.at(i);
    }
    return out;
}

QString MnemonicKey(const QString &caption)
{
    // The loop stops one character short of the end, since a mark needs a letter after it. "&&" is
    // skipped as a pair, so "A&&B&c" gives "Alt+C". A caption whose only marks are doubled, or
    // that ends in a lone "&", gives an empty string.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return QStringLiteral("Alt+") + caption.at(i + 1).toUpper();
    }
    return {};
}

namespace {

// The end is settled first, so the start can be held within 0..end. The span's length is then
// never negative: for "abcde" with start 7 and end -1, end becomes 5 and start 5, an empty span.
void ClampOffsets(const QString &text, int *startOffset, int *endOffset)
{
    const int size = int(text.size());
    if (*endOffset < 0 || *endOffset > size)
        *endOffset = size;
    *startOffset = qBound(0, *startOffset, *endOffset);
}

} // namespace

QString TextBetween(const QString &text, int startOffset, int endOffset)
{
    ClampOffsets(text, &startOffset, &endOffset);
    return text.mid(startOffset, endOffset - startOffset);
}

// The text is a by-value parameter, so replace changes this function's copy and the caller's
// string is left as it was.
QString TextReplaced(QString text, int startOffset, int endOffset, const QString &with)
{
    ClampOffsets(text, &startOffset, &endOffset);
    return text.replace(startOffset, endOffset - startOffset, with);
}

} // namespace kvl
