// The program's start: one instance, the splash, the data file check, the data module, the
// main window and the login, in that order. kvl.cpp runs it and then the message loop.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace kvl {

class Connection;
class SingleInstance;
class TFMmain;
class TProgress_Frm;
class TSplash;

enum class StartupOutcome {
    AlreadyRunning, // another instance runs; it was asked to come to the front
    NoDataFile,     // "找不到本系统的数据库！" was shown
    NotConnected,   // the data module could not connect and said so
    LoginCancelled, // the login was cancelled
    Running,        // the main window is up: run the message loop
};

struct StartupOptions
{
    QString instanceKey = QStringLiteral("Kavelo");
    // Empty: the folder of the executable.
    QString appDir;
    // The pause with the splash showing; empty: waits with the events running.
    std::function<void(int milliseconds)> wait;
};

class Startup
{
public:
    explicit Startup(StartupOptions options = {});
    // Frees what the start created that is still alive: the main window, then the data module.
    ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    StartupOutcome run();

    static constexpr int kSplashPause = 1000;
    static QString missingDataFileText(); // "找不到本系统的数据库！"

    // The start's step on the data file: creates the data module on dataDir()'s KVL.DTA
    // (a failure has shown its one message) and, once the file is held, removes what
    // interrupted operations left beside it. False when there is no data file.
    static bool openDataFile();

    // Run by openDataFile when the data file is damaged: the engine's quick check found
    // something wrong, or the file cannot be opened at all (damaged, or no data file of
    // the program's; the data module has then said nothing). It tells the user and may
    // put a backup in the file's place (re-creating the data module); a start left
    // without a connected module ends. Without a step the user is only told.
    static void setDamagedFileStep(void (*step)());
    // What the engine's quick check finds wrong with the file open on `conn`; empty when
    // it is sound. Reads every page once, so a large file costs a fraction of a second.
    static QStringList damageOf(Connection &conn);

    // `executableDir` trimmed, ending with the separator; upper-cased (ASCII letters) only
    // where file names ignore case, since upper-casing breaks paths on Linux.
    static QString programDirectory(const QString &executableDir);
    // The file an installation for the whole system puts beside the program: the program's
    // folder is then not the user's to write, so the data file lives in the user's data folder.
    static QString systemWideMarker(); // "system-wide"
    // The folder of KVL.DTA and its backups for the program folder `programDir` (ending with
    // the separator): `programDir` itself, or with the marker there the user's data folder
    // ($XDG_DATA_HOME/Kavelo/, ~/.local/share/Kavelo/ by default).
    static QString dataDirectory(const QString &programDir);
    // Application title, Fusion style, the Chinese interface font and Qt's own Chinese texts.
    static void applyProgramLook();
    // Brings `window` to the front, restored when minimised (maximised stays maximised).
    static void bringToFront(QWidget *window);

    TFMmain *mainWindow() const;
    TSplash *splash() const;
    SingleInstance *instance() const;

private:
    StartupOptions m_options;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<TSplash> m_splash;
    QPointer<TFMmain> m_main;
    QPointer<TProgress_Frm> m_progress;
    bool m_createdModule = false;
};

} // namespace kvl
