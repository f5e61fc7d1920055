// Help file, download question and the web link.
#include "ProgramHelp.h"

#include "DesktopWindows.h"
#include "Messages.h"
#include "ProgramSession.h"
#include "UrlOpener.h"
#include "WaitCursor.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace kvl {

namespace {
// The one place the maker's address is written.
const char kMakerWebSite[] = "https://www.example.com/kavelo/";

// The viewer the help was opened in. Never destroyed: destroying a running process kills it,
// and a viewer stays open after the program ends, as one the desktop opened always did.
QProcess &viewer()
{
    static QProcess *process = new QProcess;
    return *process;
}
} // namespace

QString ProgramHelp::webSite()
{
    return QString::fromLatin1(kMakerWebSite);
}

QString ProgramHelp::helpFile()
{
    return session().appDir() + QStringLiteral("KVL.CHM");
}

QString ProgramHelp::missingHelpQuestion()
{
    return QStringLiteral("找不到帮助文件，下载最新的帮助文件？\r\r下载的文件请直接拷贝到本系统的运行目录即可。");
}

void ProgramHelp::run(QWidget *parent)
{
    const QString file = helpFile();
    if (QFileInfo(file).isFile()) {
        // Viewers open a second window for a file they already show.
        if (viewerRunning())
            DesktopWindows::activateWindowOf(viewer().processId());
        else
            UrlOpener::open(QUrl::fromLocalFile(file), viewer());
        return;
    }
    if (Messages::question(missingHelpQuestion(), parent) == QMessageBox::Yes)
        openWebSite();
}

bool ProgramHelp::viewerRunning()
{
    return viewer().state() != QProcess::NotRunning;
}

void ProgramHelp::openWebSite()
{
    WaitCursor wait;
    UrlOpener::open(QUrl(webSite()));
}

} // namespace kvl
