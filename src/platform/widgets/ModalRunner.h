// Every modal dialog of the program is run through here, so tests can drive nested dialogs.
#pragma once

class QDialog;
class QWidget;

namespace kvl {

class ModalRunner
{
public:
    // Runs the dialog modally and returns its result (a ModalResult code or QDialog's).
    // With a ModalHandlers scope alive, the dialog is shown and handed to the next queued
    // handler instead of entering a nested event loop. A dialog with Qt::WA_DeleteOnClose is
    // deleted afterwards, as QDialog::exec() does.
    static int exec(QDialog &dialog);

    // True while a dialog run here, other than window itself, lies under window (window
    // is its parent, or a parent of a parent, across windows): its handler is still on
    // the stack, even in the moment between the dialog hiding and its loop ending.
    static bool runsUnder(const QWidget *window);

    // From now on `window` refuses to close while runsUnder(window) holds. Every dialog
    // run here is kept so for the length of its run.
    static void keepOpenWhileDialogsRunUnder(QWidget *window);
};

} // namespace kvl
