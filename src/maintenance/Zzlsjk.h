// TFMzlsjk: the maintenance dialog (数据库维护) with the system parameters,
// backup and restore, tidy and rebuild, and the import of an older data file; on books
// on a server (a 管理员's), what works there and the page 操作员 of the clerks' accounts.
#pragma once

#include "FileDialogs.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kvl {

class Connection;

class TFMzlsjk : public QDialog
{
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate, which asks for the login password
    // when one is set; endRequested() tells whether the user cancelled it.
    explicit TFMzlsjk(QWidget *parent = nullptr);
    ~TFMzlsjk() override;

    // Initialisation, run again after backup, restore, rebuild and import. False
    // when the password question was cancelled: the program is then to end, and a
    // shown dialog has closed with mrAbort.
    bool FormCreate();
    bool endRequested() const { return m_endRequested; }

    void xtdlClick();
    void BSaveClick();
    void BbfClick();
    void BhfClick();
    void SpeedButton1Click();
    void RadioButton3Click();
    void xtchjClick();
    void BsjClick();
    void BzdbfmlClick();
    void BzdbfhfClick();
    void BfwqClick();
    void BczyaddClick();
    void BczyklClick();
    void BczytyClick();

    // The data file this dialog works on: dataDir() + "KVL.DTA".
    static QString dataFilePath();
    // The open dialog of a restore: its title, filter and extension.
    static void setUpRestoreDialog(FileDialogRequest &request, QWidget *parent);
    // Replaces the data file with the backup `file`, the data module released meanwhile
    // and re-created afterwards (on the restored file, or the old one when it failed);
    // the message to show, "恢复成功！" or why not.
    static QString restoreDataFile(const QString &file);

    QGroupBox *GroupBox1;
    QPushButton *Bbf;
    QPushButton *Bhf;
    QPushButton *Bsj;
    QPushButton *xtchj;
    QPushButton *Bfwq;

    QGroupBox *GroupBox2;
    QPushButton *SpeedButton1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QLabel *Lrq;
    QDateEdit *rq;

    QGroupBox *GroupBox5;
    QLabel *Lgsmc;
    QLineEdit *gsmc;
    QLabel *Label1;
    QLineEdit *dh_ysk;
    QLabel *Label2;
    QLineEdit *dh_yfk;
    QLabel *Label3;
    QLineEdit *dh_sk;
    QCheckBox *xtdl;
    QLabel *Lkl;
    QLineEdit *kl;
    QLabel *Lkl2;
    QLineEdit *kl2;

    QGroupBox *GroupBox6;
    QCheckBox *zdbf;
    QLabel *Lzdbffs;
    QLineEdit *zdbffs;
    QLabel *Lzdbfml;
    QLineEdit *zdbfml;
    QPushButton *Bzdbfml;
    QTreeWidget *zdbfList;
    QPushButton *Bzdbfhf;

    // 操作员: the clerks of books on a server (shown there alone).
    QGroupBox *GroupBox7;
    QTreeWidget *czyList;
    QPushButton *Bczyadd;
    QPushButton *Bczykl;
    QPushButton *Bczyty;

    QPushButton *BSave;
    QPushButton *RzBitBtn1;

    FileDialogRequest SaveDialog1;
    FileDialogRequest OpenDialog1;
    FileDialogRequest FolderDialog;

private:
    // The data module's connection to the data file; null when it could not open it.
    static Connection *openDataFile();
    void buildLayout();
    void endProgram();
    void readParameters();
    void readAutoBackup();
    void listAutoBackups();
    // On a server: only what works there, and the clerks.
    void showServerPlace();
    void listClerks();
    QString currentClerk() const;

    bool m_endRequested = false;
};

// The factory the side bar's item 21 takes (WorkingWindows::setMaintenanceDialog):
// creates the dialog owned by the main window, which asks for the password when
// one is set. Null when the dialog is open already, or when the password question
// was cancelled: the program has then been told to end.
QDialog *CreateMaintenanceDialog(QWidget *mainWindow);

// The same, shown modally until it closes and then freed.
void OpenMaintenanceDialog(QWidget *parent);

} // namespace kvl
