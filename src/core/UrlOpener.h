// Every web address and file the program hands to the desktop (browser, help viewer) goes
// through here, so tests can record what would have opened.
#pragma once

#include <QStringList>
#include <QUrl>

#include <functional>

class QProcess;

namespace kvl {

class UrlOpener
{
public:
    using Handler = std::function<bool(const QUrl &)>;

    // Opens `url` with the desktop's program for it; false when that failed.
    static bool open(const QUrl &url);
    // Opens `url` the same way with the desktop's opener run in `process`, which on a plain
    // desktop runs as long as the program it opened `url` with. A test's opener leaves
    // `process` as it was.
    static bool open(const QUrl &url, QProcess &process);

    // Shows `shown` with `program` and `arguments` (a help viewer told which page to open),
    // run in `process`; false when it could not start. A test's opener gets `shown` instead.
    static bool run(const QString &program, const QStringList &arguments, const QUrl &shown, QProcess &process);

    // Replaces the opener (null restores the desktop's) and returns the one before.
    static Handler setHandler(Handler handler);
};

} // namespace kvl
