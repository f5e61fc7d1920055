// The desktop's opener unless a test has put its own in place.
#include "UrlOpener.h"

#include <QDesktopServices>
#include <QProcess>

namespace kvl {

namespace {
UrlOpener::Handler &handler()
{
    static UrlOpener::Handler h;
    return h;
}
} // namespace

bool UrlOpener::open(const QUrl &url)
{
    if (const Handler &h = handler())
        return h(url);
    return QDesktopServices::openUrl(url);
}

bool UrlOpener::open(const QUrl &url, QProcess &process)
{
    if (const Handler &h = handler())
        return h(url);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The opener Qt's desktop services start too, kept as a child instead of let go.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("xdg-open"), {url.toString(QUrl::PreferLocalFile)});
    return process.waitForStarted();
#else
    Q_UNUSED(process);
    return QDesktopServices::openUrl(url);
#endif
}

bool UrlOpener::run(const QString &program, const QStringList &arguments, const QUrl &shown, QProcess &process)
{
    if (const Handler &h = handler())
        return h(shown);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForStarted();
}

UrlOpener::Handler UrlOpener::setHandler(Handler h)
{
    Handler before = handler();
    handler() = std::move(h);
    return before;
}

} // namespace kvl
