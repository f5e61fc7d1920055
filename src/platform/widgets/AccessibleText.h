// Captions as assistive technology reads them: without the mnemonic marks, and the mnemonic
// as the key that reaches the control.
#pragma once

#include <QString>

namespace kvl {

// "往来单位(&D)" reads "往来单位(D)"; "&&" stays one "&".
QString CaptionWithoutMnemonic(const QString &caption);
// "Alt+D" for "往来单位(&D)", empty without a mnemonic.
QString MnemonicKey(const QString &caption);

// The text interface's offsets, as clients send them: an end below 0 or past the text means
// its end, a start outside it is brought inside.
QString TextBetween(const QString &text, int startOffset, int endOffset);
QString TextReplaced(QString text, int startOffset, int endOffset, const QString &with);

} // namespace kvl
