// One running instance per user: a second start asks the first, over a local
// socket in the user's own runtime folder, to bring its main window to the front.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace kvl {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key = QStringLiteral("Kavelo"), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another instance of this user is running; it has then been asked to
    // come to the front. A socket held by another user is nobody to ask.
    bool activateRunning();
    // Starts answering later starts. False when the name cannot be taken.
    bool listen();

    // Where the socket lives; empty when the user has no folder of his own for it,
    // and then every start runs (the data file's hold still keeps two off one file).
    QString serverPath() const { return m_path; }

    // The folder for the socket: XDG_RUNTIME_DIR when it is the user's own and closed
    // to everyone else, or else a folder of his own in the temporary folder, made for
    // him alone. A folder that someone else owns or may enter is refused: whoever
    // could place a socket there could keep the program from starting. Empty: none.
    static QString runtimeFolder();

signals:
    void activationRequested();

private:
    QString m_path;
    QLocalServer *m_server = nullptr;
};

} // namespace kvl
