// Open and save dialogs with the program's filter notation, default extension and filter index.
#include "FileDialogs.h"

#include "FileDialogAnswers.h"
#include "ModalRunner.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace kvl {

// Example: "Backup (*.kvl)|*.kvl;*.bak" gives "Backup (*.kvl *.KVL *.bak *.BAK)". A last caption
// without patterns is dropped, since the loop needs both parts of a pair.
QStringList FileDialogs::qtFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts.at(i).trimmed();
        // The caption usually repeats its patterns in parentheses; Qt reads them from there.
        static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
        caption.remove(trailing);
        QStringList patterns;
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // A pattern the same in both cases, such as "*", is added once.
            for (const QString &v : {p.trimmed().toLower(), p.trimmed().toUpper()}) {
                if (!patterns.contains(v))
                    patterns.append(v);
            }
        }
        out.append(caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                   + QLatin1Char(')'));
    }
    return out;
}

FileDialogResult FileDialogs::run(const FileDialogRequest &request)
{
    // An active FileDialogAnswers answers before any dialog is built, so nothing is shown.
    if (FileDialogAnswers *answers = FileDialogAnswers::active())
        return answers->answer(request);

    // Without a parent the dialog stands over the active window.
    QFileDialog dialog(request.parent ? request.parent : QApplication::activeWindow(),
                       request.title);
    dialog.setObjectName(request.mode == FileDialogRequest::Mode::Open
                             ? QStringLiteral("OpenDialog")
                             : QStringLiteral("SaveDialog"));
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save takes any name, Folder picks a directory (still as an open dialog), Open takes only an
    // existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile
                            : request.mode == FileDialogRequest::Mode::Folder ? QFileDialog::Directory
                                                                               : QFileDialog::ExistingFile);
    const QStringList filters = qtFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index out of range is held to the ends: 0 picks the first entry, 5 with three entries
        // picks the third.
        const int index = qBound(1, request.filterIndex, int(filters.size()));
        dialog.selectNameFilter(filters.at(index - 1));
    }
    if (!request.initialDir.isEmpty())
        dialog.setDirectory(request.initialDir);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);

    FileDialogResult result;
    // A cancel or an empty selection returns accepted false, an empty file and filterIndex 0.
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.file = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    // A chosen filter not in the list gives -1 from indexOf, so 0.
    result.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return result;
}

namespace {

FileDialogRequest request(FileDialogRequest::Mode mode, const QString &title, const QString &filter,
                          const QString &initialDir, const QString &fileName, const QString &defaultExt,
                          QWidget *parent)
{
    // filterIndex is not passed, so open and save always start on the first entry.
    return {.mode = mode,
            .title = title,
            .filter = filter,
            .initialDir = initialDir,
            .fileName = fileName,
            .defaultExt = defaultExt,
            .parent = parent};
}

} // namespace

FileDialogResult FileDialogs::open(const QString &title, const QString &filter, const QString &initialDir,
                                   QWidget *parent)
{
    return run(request(FileDialogRequest::Mode::Open, title, filter, initialDir, QString(), QString(), parent));
}

FileDialogResult FileDialogs::save(const QString &title, const QString &filter, const QString &fileName,
                                   const QString &initialDir, const QString &defaultExt, QWidget *parent)
{
    // save takes the file name before the folder, while request takes the folder first; the order
    // here maps each to its place.
    return run(request(FileDialogRequest::Mode::Save, title, filter, initialDir, fileName, defaultExt, parent));
}

} // namespace kvl
