// The program's application object. An exception that no handler caught reaches
// the event loop here: the clerk is told in a message box and the program goes on,
// with every window (an editor and what was typed into it) as it was.
#pragma once

#include <QApplication>

namespace kvl {

class ProgramApplication : public QApplication
{
    Q_OBJECT
public:
    ProgramApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The text the clerk is shown for the exception being handled (call it inside a
    // catch): a database error's DbErrorText, a word of its own for anything else.
    static QString textOfCurrentException();

signals:
    // An exception stopped at the event loop, with the text the clerk is shown.
    void uncaughtError(const QString &text);

private:
    void report(const QString &text);

    // A box is pending or up: an error that repeats meanwhile (a paint that fails each
    // time the box uncovers it) is not shown again.
    bool m_boxPending = false;
};

} // namespace kvl
