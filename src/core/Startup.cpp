// The start order of the program, with its early ends.
#include "Startup.h"

#include "Connection.h"
#include "DataFileSideFiles.h"
#include "DbErrorText.h"
#include "FreshDataFile.h"
#include "Messages.h"
#include "OwnerOnly.h"
#include "ProgramSession.h"
#include "ServerExclusive.h"
#include "ServerLogin.h"
#include "ServerPlace.h"
#include "SingleInstance.h"
#include "Statement.h"
#include "ZProgress.h"
#include "ZSplash.h"
#include "Zlogin.h"
#include "datakvl.h"
#include "main.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

namespace kvl {

namespace {

void pauseWithEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // The splash keeps painting; clicks and keys wait until the main window is there.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void installChineseQtTexts()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Qt's own buttons and dialogs ("是", "否", "取消", the file dialog) in Chinese when the
    // translations are installed; English otherwise.
    auto *translator = new QTranslator(qApp);
    const QStringList places = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString &dir : places) {
        if (translator->load(QStringLiteral("qtbase_zh_CN"), dir)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}

// The user's data folder starts with a fresh data file, as a per-user installation does
// beside the program. A failure the user can mend (a full disk, a read-only folder) is told
// here; any other leaves no file and the start says the data file is missing.
bool makeFirstDataFile(const QString &folder)
{
    const QString data = folder + QStringLiteral("KVL.DTA");
    if (QFileInfo::exists(data) || !OwnerOnly::makePath(folder))
        return true;
    try {
        FreshDataFile::create(data);
    } catch (const DbError &e) {
        const QString text = FileConditionText(e);
        if (text.isEmpty())
            return true;
        Messages::warning(text);
        return false;
    }
    return true;
}

// The clerk signs in to the server the settings file names; true once he did (the session
// then holds his account and the file remembers his name), false when he gave up.
bool signInToServer(const ServerSettings &place)
{
    return TFmServerLogin::ask(QStringLiteral("%1:%2/%3").arg(place.host).arg(place.port).arg(place.database),
                               place.user, [&place](const QString &user, const QString &password) {
                                   ServerSettings account = place;
                                   account.user = user;
                                   account.password = password;
                                   try {
                                       Connection trial;
                                       trial.connectServer(account);
                                       // An operation that has the books to itself lets nobody in.
                                       if (QString held = ServerExclusive::heldByOther(trial); !held.isEmpty())
                                           return held;
                                   } catch (const DbError &e) {
                                       return ServerPlace::signInRefusal(e, account);
                                   }
                                   session().setServer(account);
                                   account.password.clear();
                                   ServerPlace::write(session().dataDir(), account);
                                   return QString();
                               });
}

void (*&damagedFileStep())()
{
    static void (*step)() = nullptr;
    return step;
}

} // namespace

Startup::Startup(StartupOptions options) : m_options(std::move(options)) {}

Startup::~Startup()
{
    delete m_main.data();
    m_splash.reset();
    // The maintenance operations may have replaced the module; the current one goes.
    if (m_createdModule)
        delete session().data();
}

QString Startup::missingDataFileText()
{
    return QStringLiteral("找不到本系统的数据库！");
}

QString Startup::programDirectory(const QString &executableDir)
{
    QString dir = executableDir.trimmed();
#ifdef Q_OS_WIN
    for (QChar &c : dir) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
#endif
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

QString Startup::systemWideMarker()
{
    return QStringLiteral("system-wide");
}

QString Startup::dataDirectory(const QString &programDir)
{
    if (!QFileInfo::exists(programDir + systemWideMarker()))
        return programDir;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kavelo/");
}

bool Startup::openDataFile()
{
    session().setConnected(false);
    if (session().onServer()) {
        // The server keeps its own pages whole; no file of ours lies beside the program.
        new TDataModKvl;
        return true;
    }
    const QString data = session().dataDir() + QStringLiteral("KVL.DTA");
    if (!QFileInfo(data).isFile())
        return false;
    // Becomes the session's data module. A file it cannot open at all is the damaged-file
    // step's to tell, with what can be done about it before the program ends.
    new TDataModKvl(nullptr, damagedFileStep() ? TDataModKvl::Unopenable::LeftToCaller : TDataModKvl::Unopenable::Told);
    // Held now, so whatever an interrupted operation left beside the file is
    // nobody's: a temporary of up to the file's size would otherwise stay for ever.
    if (session().connected())
        DataFileSideFiles::removeLeftovers(data);
    // A damaged page shows only when something reads it, perhaps months later and in
    // the middle of a save; told now, the user can still restore a backup.
    const bool damaged =
        session().connected() ? !damageOf(session().data()->ConKVL).isEmpty() : session().data()->unopenable();
    if (damaged) {
        if (damagedFileStep())
            damagedFileStep()();
        else if (session().connected())
            Messages::warning(FileConditionText(QString(), {EngineError{NativeError::Damaged, QString()}}));
    }
    return true;
}

void Startup::setDamagedFileStep(void (*step)())
{
    damagedFileStep() = step;
}

QStringList Startup::damageOf(Connection &conn)
{
    QStringList problems;
    try {
        // Every page passes once: held in the connection's large cache they would cost
        // more to keep than to read again from the system's cache when needed.
        qint64 cacheSize = 0;
        {
            Statement size(conn, QStringLiteral("PRAGMA cache_size"));
            if (size.next())
                cacheSize = size.int64(0);
        }
        conn.exec(QStringLiteral("PRAGMA cache_size=-2000"));
        try {
            Statement check(conn, QStringLiteral("PRAGMA quick_check"));
            while (check.next())
                problems << check.text(0);
        } catch (const DbError &e) {
            // A page too broken to walk stops the check itself.
            if (e.firstNative() != NativeError::Damaged)
                throw;
            problems = QStringList{e.message()};
        }
        conn.exec(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize));
    } catch (const DbError &) {
        // The check could not run: the start goes on as it did before there was one.
        return problems;
    }
    if (problems == QStringList{QStringLiteral("ok")})
        problems.clear();
    return problems;
}

void Startup::applyProgramLook()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kavelo"));
    // The desktop matches the windows to the launcher by this name (and by the window
    // class "Kavelo", the application's name, where it reads WM_CLASS).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kavelo.Kavelo"));
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    const QString family = QStringLiteral("Noto Sans CJK SC");
    if (QFontDatabase::families().contains(family)) {
        QFont font = QApplication::font();
        font.setFamilies({family});
        QApplication::setFont(font);
    }
    installChineseQtTexts();
}

void Startup::bringToFront(QWidget *window)
{
    if (!window)
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

StartupOutcome Startup::run()
{
    m_instance = std::make_unique<SingleInstance>(m_options.instanceKey);
    if (m_instance->activateRunning())
        return StartupOutcome::AlreadyRunning;
    m_instance->listen();
    QObject::connect(m_instance.get(), &SingleInstance::activationRequested, m_instance.get(),
                     [this] { bringToFront(m_main.data()); });

    applyProgramLook();

    m_splash = std::make_unique<TSplash>();
    m_splash->showNow();

    const QString appDir =
        programDirectory(m_options.appDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_options.appDir);
    session().setAppDir(appDir);
    // Kept only when it is not the program's folder: whoever sets the program's folder
    // afterwards (a test, a tool) then finds the data file there too, not where an earlier
    // start put it.
    const QString dataFolder = dataDirectory(appDir);
    const QString ownDataFolder = dataFolder == appDir ? QString() : dataFolder;
    session().setDataDir(ownDataFolder);
    const bool told = !ownDataFolder.isEmpty() && !makeFirstDataFile(ownDataFolder);

    if (const std::optional<ServerSettings> place = ServerPlace::read(session().dataDir())) {
        m_splash->hide();
        if (!signInToServer(*place)) {
            m_splash.reset();
            return StartupOutcome::LoginCancelled;
        }
        m_splash->show();
    }

    const bool haveDataFile = openDataFile();
    m_createdModule = haveDataFile;
    if (!haveDataFile && !told)
        Messages::warning(missingDataFileText());

    if (m_options.wait)
        m_options.wait(kSplashPause);
    else
        pauseWithEvents(kSplashPause);

    if (!session().connected()) {
        m_splash.reset();
        return haveDataFile ? StartupOutcome::NotConnected : StartupOutcome::NoDataFile;
    }

    m_main = new TFMmain;
    // Where no window manager maximises (a kiosk session), the window still covers the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_main->setGeometry(screen->availableGeometry());
    m_main->showMaximized();
    m_progress = new TProgress_Frm(m_main);
    m_splash.reset();

    // On a server each clerk has signed in with his own account already.
    if (!session().onServer() && !session().loginPassword().isEmpty()
        && !TFmLogin::ask(session().loginPassword(), m_main)) {
        m_main->closeWithoutQuestion();
        return StartupOutcome::LoginCancelled;
    }
    return StartupOutcome::Running;
}

TFMmain *Startup::mainWindow() const
{
    return m_main.data();
}

TSplash *Startup::splash() const
{
    return m_splash.get();
}

SingleInstance *Startup::instance() const
{
    return m_instance.get();
}

} // namespace kvl
