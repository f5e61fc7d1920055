// Help file, its viewers and the browser, the download question and the web link.
#include "ProgramHelp.h"

#include "DesktopWindows.h"
#include "HelpTopic.h"
#include "Messages.h"
#include "ProgramValues.h"
#include "UrlOpener.h"
#include "WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace kvl {

namespace {
// The one place the maker's address is written.
const char kMakerWebSite[] = "https://www.example.com/kavelo/";
const char kStartPage[] = "index.html";

// The viewer the help was opened in. Never destroyed: destroying a running process kills it,
// and a viewer stays open after the program ends, as one the desktop opened always did.
QProcess &viewer()
{
    static QProcess *process = new QProcess;
    return *process;
}

// The page the viewer was opened on; empty when the desktop's viewer shows the file's own
// start page.
QString &viewerPage()
{
    static QString page;
    return page;
}

// A help viewer that opens KVL.CHM on a given page, with its arguments for that page.
struct PageViewer
{
    QString program;
    QStringList arguments;
};

std::optional<PageViewer> pageViewer(const QString &chm, const QString &page)
{
    if (QString xchm = QStandardPaths::findExecutable(QStringLiteral("xchm")); !xchm.isEmpty())
        return PageViewer{xchm, {QStringLiteral("file:%1#xchm:/%2").arg(chm, page)}};
    if (QString kchm = QStandardPaths::findExecutable(QStringLiteral("kchmviewer")); !kchm.isEmpty())
        return PageViewer{kchm, {QStringLiteral("-showPage"), page, chm}};
    return std::nullopt;
}

// What xdg-mime names as the desktop's program for files of `mimeType`; empty when it
// names none or is not there.
QString desktopProgramFor(const QString &mimeType)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// xdg-open shows a page when the desktop has a browser: one named for web pages, the
// browser of $BROWSER, or one of those it tries by name.
bool browserThere()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    if (!desktopProgramFor(QStringLiteral("text/html")).isEmpty())
        return true;
    if (!QProcessEnvironment::systemEnvironment().value(QStringLiteral("BROWSER")).isEmpty())
        return true;
    for (const char *name : {"x-www-browser", "firefox-esr", "firefox", "chromium", "epiphany-browser", "konqueror"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return true;
    return false;
}

bool openInBrowser(const QUrl &page)
{
    // A browser may keep xdg-open waiting as long as it runs; each page gets its own.
    auto *process = new QProcess(qApp);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    const bool started = UrlOpener::open(page, *process);
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
    return started;
}

void stopViewer()
{
    if (!ProgramHelp::viewerRunning())
        return;
    viewer().terminate();
    if (!viewer().waitForFinished(2000)) {
        viewer().kill();
        viewer().waitForFinished(1000);
    }
}

class F1Answer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
            return false;
        QWidget *window = static_cast<QWidget *>(watched)->window();
        for (const QAction *a : window->actions())
            if (a->isEnabled() && a->shortcut() == QKeySequence(Qt::Key_F1))
                return false; // the window's own action answers it
        // Never a box from inside the key's delivery: the help runs after it.
        QPointer<QWidget> over(window);
        QTimer::singleShot(0, qApp, [over] { ProgramHelp::run(over.data()); });
        return true;
    }
};
} // namespace

QString ProgramHelp::webSite()
{
    return QString::fromLatin1(kMakerWebSite);
}

QString ProgramHelp::helpFile()
{
    return AppDir + QStringLiteral("KVL.CHM");
}

QString ProgramHelp::helpPages()
{
    return AppDir + QStringLiteral("kvl-help/");
}

QString ProgramHelp::missingHelpQuestion()
{
    return QStringLiteral("找不到帮助文件，下载最新的帮助文件？\r\r下载的文件请直接拷贝到本系统的运行目录即可。");
}

QString ProgramHelp::noViewerMessage()
{
    return QStringLiteral("找不到显示帮助的程序！\r\r请安装帮助查看器 xchm（软件包 xchm），"
                          "或者安装网页浏览器（例如软件包 firefox-esr），然后再按 F1。");
}

void ProgramHelp::run(QWidget *parent)
{
    run(HelpTopic::front(), parent);
}

void ProgramHelp::run(const QString &asked, QWidget *parent)
{
    const QString page = asked.isEmpty() ? QString::fromLatin1(kStartPage) : asked;
    const QString file = helpFile();
    if (!QFileInfo(file).isFile()) {
        if (Messages::question(missingHelpQuestion(), parent) == QMessageBox::Yes)
            openWebSite();
        return;
    }
    if (const std::optional<PageViewer> v = pageViewer(file, page)) {
        // Viewers open a second window for a file they already show.
        if (viewerRunning() && viewerPage() == page) {
            DesktopWindows::activateWindowOf(viewer().processId());
            return;
        }
        stopViewer();
        QUrl shown = QUrl::fromLocalFile(file);
        shown.setFragment(page);
        viewerPage() = page;
        UrlOpener::run(v->program, v->arguments, shown, viewer());
        return;
    }
    if (!desktopProgramFor(QStringLiteral("application/vnd.ms-htmlhelp")).isEmpty()) {
        if (viewerRunning()) {
            DesktopWindows::activateWindowOf(viewer().processId());
            return;
        }
        viewerPage().clear();
        UrlOpener::open(QUrl::fromLocalFile(file), viewer());
        return;
    }
    const QString html = helpPages() + page;
    if (QFileInfo(html).isFile() && browserThere() && openInBrowser(QUrl::fromLocalFile(html)))
        return;
    Messages::warning(noViewerMessage(), parent);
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

void ProgramHelp::answerF1Everywhere()
{
    static F1Answer *answer = nullptr;
    if (!answer) {
        answer = new F1Answer(qApp);
        qApp->installEventFilter(answer);
    }
}

} // namespace kvl
