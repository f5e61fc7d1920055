// Chinese typed through a pinyin input method, as the events a real one sends the program.
//
// Recorded under Xvfb from fcitx5 5.0.21 (pinyin engine, Qt 6 frontend, QT_IM_MODULE=fcitx):
// every letter reaches the focused object as an input-method event whose preedit is the
// letters so far, split into syllables by spaces ("luo s", "luo si"), underlined on the
// highlight colour, with the cursor attribute; the key itself comes only as its release.
// Space commits the first candidate with an empty preedit; Esc ends the composition with an
// empty event. An object that does not accept input-method events (Qt::ImEnabled false) is
// sent nothing of this: the key comes to it as an ordinary key press.
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QTextCharFormat>

namespace kvl::testing {

struct PinyinWord
{
    QString keys;
    QStringList preedits; // after each key
    QString candidate;    // committed by Space
};

inline const PinyinWord kLuosi{QStringLiteral("luosi"),
                               {QStringLiteral("l"), QStringLiteral("lu"), QStringLiteral("luo"),
                                QStringLiteral("luo s"), QStringLiteral("luo si")},
                               QStringLiteral("螺丝")};
inline const PinyinWord kSuliao{QStringLiteral("suliao"),
                                {QStringLiteral("s"), QStringLiteral("su"), QStringLiteral("su l"),
                                 QStringLiteral("su li"), QStringLiteral("su li a"), QStringLiteral("su liao")},
                                QStringLiteral("塑料")};

inline bool acceptsInputMethod(QObject *target)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(target, &query);
    return query.value(Qt::ImEnabled).toBool();
}

inline void sendPreedit(QObject *target, const QString &preedit)
{
    QTextCharFormat shown;
    shown.setUnderlineStyle(QTextCharFormat::DashUnderline);
    shown.setBackground(QApplication::palette().color(QPalette::Highlight));
    QTextCharFormat after;
    after.setUnderlineStyle(QTextCharFormat::DashUnderline);
    after.setBackground(Qt::black);
    const int n = int(preedit.size());
    QInputMethodEvent ime(preedit, {{QInputMethodEvent::TextFormat, 0, n, shown},
                                    {QInputMethodEvent::TextFormat, n, 0, after},
                                    {QInputMethodEvent::Cursor, 0, 1, 0}});
    QCoreApplication::sendEvent(target, &ime);
}

inline void sendCommit(QObject *target, const QString &text)
{
    QInputMethodEvent ime;
    ime.setCommitString(text);
    QCoreApplication::sendEvent(target, &ime);
}

// Types `word` and Space to whatever has the focus at each key, as the input method does.
// A letter that goes past the input method (the object had none) is not composed; the
// letters after it are composed again from there, and Space then commits them as they were
// typed, since the recording knows no candidate for them.
inline void typePinyin(const PinyinWord &word)
{
    int composedFrom = -1; // index of the first letter of the running composition
    for (int i = 0; i < word.keys.size(); ++i) {
        QObject *focus = qApp->focusObject();
        if (!focus)
            return;
        const QChar c = word.keys.at(i);
        if (!acceptsInputMethod(focus)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.unicode() - u'a'), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(focus, &press);
            composedFrom = -1;
        } else {
            if (composedFrom < 0)
                composedFrom = i;
            sendPreedit(focus,
                        composedFrom == 0 ? word.preedits.at(i) : word.keys.mid(composedFrom, i - composedFrom + 1));
        }
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c.unicode() - u'a'), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(qApp->focusObject(), &release);
    }
    if (composedFrom >= 0)
        sendCommit(qApp->focusObject(), composedFrom == 0 ? word.candidate : word.keys.mid(composedFrom));
}

// Esc in the middle of a composition: the input method drops it.
inline void cancelComposition()
{
    QInputMethodEvent ime(QString(), {{QInputMethodEvent::Cursor, 0, 1, 0}});
    QCoreApplication::sendEvent(qApp->focusObject(), &ime);
}

} // namespace kvl::testing
