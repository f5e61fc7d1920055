// The maintenance dialog: its controls, the parameters, and each operation on
// the data file as a whole. The operations that need KVL.DTA closed release the
// data module for their length and always leave a new one behind.
#include "Zzlsjk.h"

#include "AppEvents.h"
#include "AutoBackup.h"
#include "AutoBackupSettings.h"
#include "BackupRestore.h"
#include "CancelKey.h"
#include "ClerkDialog.h"
#include "DateBox.h"
#include "DbErrorText.h"
#include "EnterAsTab.h"
#include "HelpTopic.h"
#include "MaintenanceBoxes.h"
#include "MaintenanceTexts.h"
#include "Messages.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "ProgramParameters.h"
#include "ProgramSession.h"
#include "Schema.h"
#include "ServerBooks.h"
#include "ServerClerks.h"
#include "ServerMaintenance.h"
#include "ServerMoveDialog.h"
#include "Zlogin.h"
#include "datakvl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Creates a W from the forwarded arguments with `parent` appended last, so W's constructor must
// take its parent as its final argument. It then sets the object name from the UTF-8 `name`, which
// gives each control the same name as the member it is stored in.
template<typename W, typename... Args>
W *named(const char *name, QWidget *parent, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// A counter box accepts only 0 to 9 digits, so its largest value is 999999999. An empty box also
// passes the validator, and BSaveClick's toLongLong turns it into 0.
QLineEdit *counterEdit(const char *name, QWidget *parent)
{
    auto *e = named<QLineEdit>(name, parent);
    e->setMaxLength(9);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    return e;
}

// The password boxes hide what is typed and take at most 50 characters.
QLineEdit *passwordEdit(const char *name, QWidget *parent)
{
    auto *e = named<QLineEdit>(name, parent);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    e->setMaxLength(50); // as long as the older program let a password be
    return e;
}

// With autoDefault off, giving a button focus does not make it the dialog's default button.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = named<QPushButton>(name, parent, caption);
    b->setAutoDefault(false);
    return b;
}

// Stands in both password edits for the password in use, which is kept only as its
// hash: saved unchanged, the hash stays. Characters no keyboard types, so a password
// typed by hand is never taken for it.
QString passwordInUseMark()
{
    // Returns eight copies of U+E000. FormCreate puts this exact string into both boxes, and
    // BSaveClick compares both boxes against it, so the two places always agree.
    return QString(8, QChar(0xE000));
}

} // namespace

// Joins the data folder and the file name with QDir::filePath; for example, a data folder
// "/data/kvl" gives "/data/kvl/KVL.DTA".
QString TFMzlsjk::dataFilePath()
{
    return QDir(session().dataDir()).filePath(QStringLiteral("KVL.DTA"));
}

// Returns null when there is no data module or it is not connected. Each caller checks for null
// before dereferencing, and asks again on each use rather than keeping the pointer.
Connection *TFMzlsjk::openDataFile()
{
    return session().data() && session().connected() ? &session().data()->ConKVL : nullptr;
}

// Registers itself with the session as the maintenance dialog before anything else, so
// CreateMaintenanceDialog refuses to open a second one. It builds the controls and layout, wires
// the signals, and runs FormCreate last. FormCreate's result is dropped here; callers read
// endRequested() instead.
TFMzlsjk::TFMzlsjk(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FMzlsjk"));
    HelpTopic::set(this, QStringLiteral("maintenance.html"));
    setWindowTitle(QStringLiteral("数据库维护"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    session().setMaintenanceDialog(this);

    GroupBox1 = named<QGroupBox>("GroupBox1", this, QStringLiteral(" 数据备份、恢复、导入及重建 "));
    Bbf = button("Bbf", QStringLiteral(" 数据备份(&B)"), GroupBox1);
    Bhf = button("Bhf", QStringLiteral(" 数据恢复(&R)"), GroupBox1);
    Bsj = button("Bsj", QStringLiteral(" 数据导入(&U)"), GroupBox1);
    xtchj = button("xtchj", QStringLiteral("系统重建(&J)"), GroupBox1);
    Bfwq = button("Bfwq", QStringLiteral("迁移到服务器(&S)"), GroupBox1);

    GroupBox2 = named<QGroupBox>("GroupBox2", this, QStringLiteral(" 数据整理（为了安全，整理之前请备份您的数据库）"));
    SpeedButton1 = button("SpeedButton1", QStringLiteral("整理数据库(&Z)"), GroupBox2);
    RadioButton1 = named<QRadioButton>("RadioButton1", GroupBox2, QStringLiteral("只做数据库优化"));
    RadioButton2 = named<QRadioButton>("RadioButton2", GroupBox2, QStringLiteral("优化数据库，并清除所有已经结帐的单据"));
    RadioButton3 = named<QRadioButton>("RadioButton3", GroupBox2, QStringLiteral("优化数据库，并清除某段日期内已经结帐的单据"));
    Lrq = named<QLabel>("Lrq", GroupBox2, QStringLiteral("日期"));
    // The date box for option 3; it is enabled only while that option is checked.
    rq = named<DateBox>("rq", GroupBox2);
    rq->setCalendarPopup(true);
    rq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Lrq->setBuddy(rq);
    rq->setAccessibleName(Lrq->text());

    GroupBox5 = named<QGroupBox>("GroupBox5", this, QStringLiteral(" 系统参数 "));
    Lgsmc = named<QLabel>("Lgsmc", GroupBox5, QStringLiteral("公司名称"));
    gsmc = named<QLineEdit>("gsmc", GroupBox5);
    gsmc->setMinimumWidth(240);
    Label1 = named<QLabel>("Label1", GroupBox5, QStringLiteral("出货（应收款）单"));
    dh_ysk = counterEdit("dh_ysk", GroupBox5);
    Label2 = named<QLabel>("Label2", GroupBox5, QStringLiteral("进货（应付款）单"));
    dh_yfk = counterEdit("dh_yfk", GroupBox5);
    Label3 = named<QLabel>("Label3", GroupBox5, QStringLiteral("结算单"));
    dh_sk = counterEdit("dh_sk", GroupBox5);
    xtdl = named<QCheckBox>("xtdl", GroupBox5, QStringLiteral("系统登时要求录入系统密码"));
    Lkl = named<QLabel>("Lkl", GroupBox5, QStringLiteral("录入系统密码"));
    kl = passwordEdit("kl", GroupBox5);
    Lkl2 = named<QLabel>("Lkl2", GroupBox5, QStringLiteral("再录一次"));
    kl2 = passwordEdit("kl2", GroupBox5);
    // Each label's buddy is its edit, and the edit's accessible name copies the label's text, so a
    // screen reader names the box the same way the label does.
    const std::pair<QLabel *, QLineEdit *> buddies[] = {{Lgsmc, gsmc},   {Label1, dh_ysk}, {Label2, dh_yfk},
                                                        {Label3, dh_sk}, {Lkl, kl},        {Lkl2, kl2}};
    for (const auto &[label, edit] : buddies) {
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
    }

    GroupBox6 = named<QGroupBox>("GroupBox6", this, QStringLiteral(" %1 ").arg(MaintenanceTexts::autoBackupGroup()));
    zdbf = named<QCheckBox>("zdbf", GroupBox6, MaintenanceTexts::autoBackupOnExit());
    Lzdbffs = named<QLabel>("Lzdbffs", GroupBox6, QStringLiteral("保留份数"));
    zdbffs = named<QLineEdit>("zdbffs", GroupBox6);
    zdbffs->setMaxLength(3);
    zdbffs->setFixedWidth(48);
    zdbffs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The number of copies allows 0 to 3 digits and may be empty. It is passed on as text, and
    // SaveProgramParameters judges it, sending focus back through ParameterField::AutoBackupCopies
    // when it is refused.
    zdbffs->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), zdbffs));
    Lzdbfml = named<QLabel>("Lzdbfml", GroupBox6, QStringLiteral("备份文件夹"));
    zdbfml = named<QLineEdit>("zdbfml", GroupBox6);
    Bzdbfml = button("Bzdbfml", QStringLiteral("选择(&F)..."), GroupBox6);
    // Filled by listAutoBackups with one row per backup file; column 0 also carries the file's
    // full path for BzdbfhfClick.
    zdbfList = named<QTreeWidget>("zdbfList", GroupBox6);
    zdbfList->setHeaderLabels({QStringLiteral("日期"), QStringLiteral("时间"), QStringLiteral("大小")});
    zdbfList->setAccessibleName(QStringLiteral("自动备份的文件"));
    zdbfList->setRootIsDecorated(false);
    zdbfList->setSelectionMode(QAbstractItemView::SingleSelection);
    zdbfList->setFixedHeight(110);
    zdbfList->header()->setSectionResizeMode(QHeaderView::Stretch);
    Bzdbfhf = button("Bzdbfhf", MaintenanceTexts::autoBackupRestore(), GroupBox6);
    for (const auto &[label, edit] : {std::pair{Lzdbffs, zdbffs}, std::pair{Lzdbfml, zdbfml}}) {
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
    }
    // The folder request is set up once here; its starting folder and parent are filled in on each
    // BzdbfmlClick.
    FolderDialog.mode = FileDialogRequest::Mode::Folder;
    FolderDialog.title = MaintenanceTexts::autoBackupFolderTitle();

    GroupBox7 = named<QGroupBox>("GroupBox7", this, QStringLiteral(" 操作员 "));
    czyList = named<QTreeWidget>("czyList", GroupBox7);
    czyList->setHeaderLabels({QStringLiteral("用户名"), QStringLiteral("角色"), QStringLiteral("状态")});
    czyList->setAccessibleName(QStringLiteral("操作员"));
    czyList->setRootIsDecorated(false);
    czyList->setSelectionMode(QAbstractItemView::SingleSelection);
    czyList->setFixedHeight(110);
    czyList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    czyList->header()->setSectionResizeMode(QHeaderView::Stretch);
    Bczyadd = button("Bczyadd", QStringLiteral("增加(&A)..."), GroupBox7);
    Bczykl = button("Bczykl", QStringLiteral("重设口令(&P)..."), GroupBox7);
    Bczyty = button("Bczyty", QStringLiteral("停用(&T)"), GroupBox7);

    BSave = button("BSave", QStringLiteral("确定(&Yes)"), this);
    RzBitBtn1 = button("RzBitBtn1", QStringLiteral("取消(&Esc)"), this);

    // OpenDialog1 is shared by restore and import. BsjClick overwrites its settings, and BhfClick
    // resets them through setUpRestoreDialog.
    SaveDialog1.mode = FileDialogRequest::Mode::Save;
    SaveDialog1.title = MaintenanceTexts::backupDialogTitle();
    SaveDialog1.filter = MaintenanceTexts::backupFilter();
    SaveDialog1.defaultExt = MaintenanceTexts::backupSuffix();
    OpenDialog1.mode = FileDialogRequest::Mode::Open;
    OpenDialog1.title = MaintenanceTexts::restoreDialogTitle();
    OpenDialog1.filter = MaintenanceTexts::backupFilter();
    OpenDialog1.defaultExt = MaintenanceTexts::backupSuffix();

    // The layout is built before any control is set. The signals are connected only further down,
    // so RadioButton3Click is called directly here to disable the date for the default option 1.
    buildLayout();
    RadioButton1->setChecked(true);
    RadioButton3Click();
    EnterAsTab::install(this);
    CancelKey::attach(RzBitBtn1, this);

    // xtdl's toggled signal is connected before FormCreate runs, so FormCreate's setChecked on it
    // already triggers xtdlClick.
    connect(xtdl, &QCheckBox::toggled, this, [this] { xtdlClick(); });
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::toggled, this, [this] { RadioButton3Click(); });
    connect(rq, &QDateEdit::dateChanged, this, [this] { RadioButton3Click(); });
    connect(BSave, &QPushButton::clicked, this, [this] { BSaveClick(); });
    // Cancel closes the dialog with mrCancel and saves nothing.
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Bbf, &QPushButton::clicked, this, [this] { BbfClick(); });
    connect(Bhf, &QPushButton::clicked, this, [this] { BhfClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(xtchj, &QPushButton::clicked, this, [this] { xtchjClick(); });
    connect(Bfwq, &QPushButton::clicked, this, [this] { BfwqClick(); });
    connect(Bsj, &QPushButton::clicked, this, [this] { BsjClick(); });
    connect(Bzdbfml, &QPushButton::clicked, this, [this] { BzdbfmlClick(); });
    connect(Bzdbfhf, &QPushButton::clicked, this, [this] { BzdbfhfClick(); });
    connect(Bczyadd, &QPushButton::clicked, this, [this] { BczyaddClick(); });
    connect(Bczykl, &QPushButton::clicked, this, [this] { BczyklClick(); });
    connect(Bczyty, &QPushButton::clicked, this, [this] { BczytyClick(); });
    // Column 2's UserRole holds the clerk's suspended flag, which listClerks writes. For a
    // suspended clerk the button offers 启用, otherwise 停用, and it falls back to 停用 when no clerk is
    // selected.
    connect(czyList, &QTreeWidget::currentItemChanged, this, [this] {
        QTreeWidgetItem *item = czyList->currentItem();
        Bczyty->setText(item && item->data(2, Qt::UserRole).toBool() ? QStringLiteral("启用(&T)")
                                                                     : QStringLiteral("停用(&T)"));
    });
    // Runs once, before FormCreate. Whether the session is on a server at construction time
    // decides which controls exist for the dialog's whole life.
    showServerPlace();

    FormCreate();
}

// Clears the session's registration only when it still points at this dialog, so that a different
// registered dialog is left alone.
TFMzlsjk::~TFMzlsjk()
{
    if (session().maintenanceDialog() == this)
        session().setMaintenanceDialog(nullptr);
}

// Lays out two columns, the parameters on the right and the file and tidy groups on the left, with
// automatic backup and the OK and cancel buttons across the bottom.
void TFMzlsjk::buildLayout()
{
    auto *files = new QGridLayout(GroupBox1);
    files->setContentsMargins(14, 12, 14, 14);
    files->setHorizontalSpacing(12);
    files->setVerticalSpacing(10);
    files->addWidget(Bbf, 0, 0);
    files->addWidget(Bhf, 0, 1);
    files->addWidget(Bsj, 1, 0);
    files->addWidget(xtchj, 1, 1);
    files->addWidget(Bfwq, 2, 0);

    auto *tidy = new QGridLayout(GroupBox2);
    tidy->setContentsMargins(14, 12, 14, 14);
    tidy->setVerticalSpacing(8);
    tidy->addWidget(RadioButton1, 0, 0, 1, 3);
    tidy->addWidget(RadioButton2, 1, 0, 1, 3);
    tidy->addWidget(RadioButton3, 2, 0, 1, 3);
    auto *day = new QHBoxLayout;
    day->setContentsMargins(22, 0, 0, 0);
    day->setSpacing(8);
    day->addWidget(Lrq);
    day->addWidget(rq);
    day->addStretch(1);
    // The date row spans columns 0 to 1. SpeedButton1 sits in column 2 of the same row, at the
    // bottom right, and column 1 takes the spare width.
    tidy->addLayout(day, 3, 0, 1, 2);
    tidy->addWidget(SpeedButton1, 3, 2, Qt::AlignRight | Qt::AlignBottom);
    tidy->setColumnStretch(1, 1);

    auto *params = new QGridLayout(GroupBox5);
    params->setContentsMargins(14, 12, 14, 14);
    params->setHorizontalSpacing(10);
    params->setVerticalSpacing(8);
    // Tracks the next free grid row: the name label and name use rows 0 and 1, a spacer row 2, the
    // three counters rows 3 to 5, another spacer row 6, the check box row 7, the two password rows
    // 8 and 9, and row 10 stretches.
    int row = 0;
    // The name takes the group's width: it is longer than any counter.
    params->addWidget(Lgsmc, row++, 0, 1, 2);
    params->addWidget(gsmc, row++, 0, 1, 2);
    params->setRowMinimumHeight(row++, 6);
    for (const auto &[label, edit] : {std::pair{Label1, dh_ysk}, std::pair{Label2, dh_yfk}, std::pair{Label3, dh_sk}}) {
        params->addWidget(label, row, 0);
        params->addWidget(edit, row++, 1);
    }
    params->setRowMinimumHeight(row++, 6);
    params->addWidget(xtdl, row++, 0, 1, 2);
    params->addWidget(Lkl, row, 0);
    params->addWidget(kl, row++, 1);
    params->addWidget(Lkl2, row, 0);
    params->addWidget(kl2, row++, 1);
    params->setRowStretch(row, 1);
    params->setColumnStretch(1, 1);

    auto *left = new QVBoxLayout;
    left->setSpacing(10);
    left->addWidget(GroupBox1);
    left->addWidget(GroupBox2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BSave);
    buttons->addWidget(RzBitBtn1);

    // The clerks (on a server only) under the parameters, whose login password is the data
    // file's and not shown there: the dialog keeps within a small screen's height.
    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(GroupBox5, 1);
    right->addWidget(GroupBox7);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    // The left column gets three parts of any spare width and the right column two.
    top->addLayout(left, 3);
    top->addLayout(right, 2);

    auto *automatic = new QGridLayout(GroupBox6);
    automatic->setContentsMargins(14, 12, 14, 14);
    automatic->setHorizontalSpacing(10);
    automatic->setVerticalSpacing(8);
    automatic->addWidget(zdbf, 0, 0, 1, 2);
    automatic->addWidget(Lzdbffs, 0, 2, Qt::AlignRight);
    automatic->addWidget(zdbffs, 0, 3);
    automatic->addWidget(Lzdbfml, 1, 0);
    automatic->addWidget(zdbfml, 1, 1, 1, 3);
    automatic->addWidget(Bzdbfml, 1, 4);
    automatic->addWidget(zdbfList, 2, 0, 1, 4);
    automatic->addWidget(Bzdbfhf, 2, 4, Qt::AlignBottom);
    automatic->setColumnStretch(1, 1);

    auto *clerks = new QGridLayout(GroupBox7);
    clerks->setContentsMargins(14, 12, 14, 14);
    clerks->setHorizontalSpacing(10);
    clerks->setVerticalSpacing(8);
    clerks->addWidget(czyList, 0, 0, 1, 3);
    clerks->addWidget(Bczyadd, 1, 0);
    clerks->addWidget(Bczykl, 1, 1);
    clerks->addWidget(Bczyty, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addLayout(top, 1);
    layout->addWidget(GroupBox6);
    layout->addLayout(buttons);
    // Gives the main buttons a common minimum width; the clerk buttons are not included.
    for (QPushButton *b : {Bbf, Bhf, Bsj, xtchj, Bfwq, SpeedButton1, BSave, RzBitBtn1, Bzdbfml, Bzdbfhf})
        b->setMinimumWidth(112);
    // With a fixed size constraint, the dialog takes exactly its layout's size and cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// ---- initialisation and parameters ---------------------------------------------------------

bool TFMzlsjk::FormCreate()
{
    // Runs again after every backup, restore, rebuild and import, so the file dialogs start in the
    // data folder each time.
    SaveDialog1.initialDir = session().dataDir();
    OpenDialog1.initialDir = session().dataDir();
    rq->setDate(QDate::currentDate());
    // Checking or unchecking xtdl fires xtdlClick, and an unchecked box clears kl and kl2 before
    // they are filled in on the next lines. These lines read the session password as it stands
    // before readParameters runs.
    xtdl->setChecked(!session().loginPassword().isEmpty());
    const QString shown = session().loginPassword().isEmpty() ? QString() : passwordInUseMark();
    kl->setText(shown);
    kl2->setText(shown);
    readParameters();
    readAutoBackup();
    // Enables the password boxes according to the password that readParameters has just put into
    // the session.
    for (QWidget *w : std::initializer_list<QWidget *>{kl, kl2, Lkl, Lkl2})
        w->setEnabled(!session().loginPassword().isEmpty());

    // Refreshes the clerk list; it stays empty off a server.
    listClerks();
    // On a server each clerk signed in with his own account; the file's password is not asked.
    if (!session().onServer() && !session().loginPassword().trimmed().isEmpty()
        && !TFmLogin::ask(session().loginPassword(), isVisible() ? this : parentWidget(),
                          TFmLogin::maintenanceCaption())) {
        // Reached only when not on a server, the kept password is not blank after trimming, and
        // the question was refused; a password of spaces alone is never asked for. The question's
        // parent is the dialog once it is shown, and the main window during construction.
        // endProgram sets the flag that CreateMaintenanceDialog reads.
        endProgram();
        return false;
    }
    return true;
}

// Off a server, the 操作员 group is hidden and nothing else changes. On a server, import and move are
// disabled and every password control is hidden.
void TFMzlsjk::showServerPlace()
{
    const bool server = session().onServer();
    GroupBox7->setVisible(server);
    if (!server)
        return;
    // Backup, restore and the automatic backup work on the server's books; the data file's
    // login password and moving it are not the books', and an import reads a data file into
    // the data file beside the program: its button stays, disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{Bsj, Bfwq})
        w->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{xtdl, Lkl, kl, Lkl2, kl2})
        w->setVisible(false);
}

// Clears the list first, so that off a server, with no open file, or after a DbError, the list is
// empty. Selecting the first row fires currentItemChanged, which sets Bczyty's caption.
void TFMzlsjk::listClerks()
{
    czyList->clear();
    if (!session().onServer() || !openDataFile())
        return;
    QList<ClerkAccount> clerks;
    try {
        clerks = ServerClerks::list(*openDataFile());
    } catch (const DbError &e) {
        Messages::warning(DbErrorText(e.message(), QString(), e.errors()), this);
        return;
    }
    for (const ClerkAccount &a : clerks) {
        auto *item = new QTreeWidgetItem(
            czyList, {a.name, ClerkRoleName(a.role), a.suspended ? QStringLiteral("停用") : QStringLiteral("正常")});
        // Stores the suspended flag as data, separate from the displayed text, so the caption and
        // BczytyClick do not depend on the wording 停用.
        item->setData(2, Qt::UserRole, a.suspended);
    }
    if (czyList->topLevelItemCount() > 0)
        czyList->setCurrentItem(czyList->topLevelItem(0));
}

// Returns an empty string when no row is selected; BczyklClick treats that as nothing chosen.
QString TFMzlsjk::currentClerk() const
{
    QTreeWidgetItem *item = czyList->currentItem();
    return item ? item->text(0) : QString();
}

// Passes an empty clerk name, whereas BczyklClick passes the selected clerk's. The list is
// reloaded only when the dialog ends with mrOk.
void TFMzlsjk::BczyaddClick()
{
    if (!openDataFile())
        return;
    TFMczy dialog(*openDataFile(), QString(), this);
    if (ModalRunner::exec(dialog) == mrOk)
        listClerks();
}

// The same "select a clerk first" warning also appears when the data file is not open.
void TFMzlsjk::BczyklClick()
{
    const QString name = currentClerk();
    if (name.isEmpty() || !openDataFile()) {
        Messages::warning(QStringLiteral("请先选择操作员！"), this);
        return;
    }
    TFMczy dialog(*openDataFile(), name, this);
    if (ModalRunner::exec(dialog) == mrOk)
        Messages::information(QStringLiteral("操作员“%1”的口令已经重设。").arg(name), this);
}

// Flips the selected clerk's flag. Only suspending asks for confirmation; enabling again happens
// at once. The list is reloaded even after a failure, so it shows the stored state.
void TFMzlsjk::BczytyClick()
{
    QTreeWidgetItem *item = czyList->currentItem();
    if (!item || !openDataFile()) {
        Messages::warning(QStringLiteral("请先选择操作员！"), this);
        return;
    }
    const QString name = item->text(0);
    const bool suspend = !item->data(2, Qt::UserRole).toBool();
    if (suspend
        && Messages::question(
               QStringLiteral("停用操作员“%1”吗？\r\r停用以后，他不能再登录服务器上的数据库。").arg(name), this)
               != QMessageBox::Yes)
        return;
    const ClerkResult r = ServerClerks::setSuspended(*openDataFile(), name, suspend);
    if (!r.done)
        Messages::warning(r.message, this);
    // listClerks selects the first row, so this loop selects the changed clerk again by name, and
    // the button caption follows that clerk's new state.
    listClerks();
    for (int i = 0; i < czyList->topLevelItemCount(); ++i)
        if (czyList->topLevelItem(i)->text(0) == name)
            czyList->setCurrentItem(czyList->topLevelItem(i));
}

// Copies the stored company name and kept password into the session, then shows the counters as
// plain numbers; for example, a stored nextShipment of 125 shows as "125".
void TFMzlsjk::readParameters()
{
    // A data module that could not connect has said so already; the edits stay
    // empty and a restore can still bring back a sound file.
    if (!session().data() || !session().connected()) {
        for (QLineEdit *e : {gsmc, dh_ysk, dh_yfk, dh_sk})
            e->clear();
        return;
    }
    const ProgramParameters stored = ReadProgramParameters(session().data()->ConKVL);
    session().setCompanyName(stored.companyName);
    session().setLoginPassword(stored.keptPassword);
    gsmc->setText(session().companyName());
    dh_ysk->setText(QString::number(stored.nextShipment));
    dh_yfk->setText(QString::number(stored.nextPurchase));
    dh_sk->setText(QString::number(stored.nextSettlement));
}

// Uses the defaults of AutoBackupSettings when there is no connection or the read throws. The
// folder is worked out from the data file's path and shown with the platform's separators, and the
// list is rebuilt from it.
void TFMzlsjk::readAutoBackup()
{
    AutoBackupSettings settings;
    if (session().data() && session().connected()) {
        try {
            settings = AutoBackupSettings::read(session().data()->ConKVL);
        } catch (const DbError &) {
            // The defaults stand; 保存 writes what the user sets.
        }
    }
    zdbf->setChecked(settings.onExit);
    zdbffs->setText(QString::number(settings.copies));
    zdbfml->setText(QDir::toNativeSeparators(settings.folderFor(dataFilePath())));
    listAutoBackups();
}

// A blank folder leaves the list empty. Sizes are divided by 1024 and shown in the C locale with
// no decimals, so 1536000 bytes shows as "1500 KB" with no group separator.
void TFMzlsjk::listAutoBackups()
{
    zdbfList->clear();
    const QString folder = zdbfml->text().trimmed();
    if (folder.isEmpty())
        return;
    for (const AutoBackup::Entry &e : AutoBackup::list(folder)) {
        auto *item = new QTreeWidgetItem(zdbfList, {e.made.toString(QStringLiteral("yyyy-MM-dd")),
                                                   e.made.toString(QStringLiteral("HH:mm:ss")),
                                                   QLocale::c().toString(double(e.size) / 1024.0, 'f', 0)
                                                       + QStringLiteral(" KB")});
        item->setData(0, Qt::UserRole, e.path);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (zdbfList->topLevelItemCount() > 0)
        zdbfList->setCurrentItem(zdbfList->topLevelItem(0));
}

// Starts from the folder currently typed. The choice fills the box and relists its backups, but it
// is stored only when 确定 saves the parameters.
void TFMzlsjk::BzdbfmlClick()
{
    FolderDialog.initialDir = zdbfml->text().trimmed();
    FolderDialog.parent = this;
    const FileDialogResult chosen = FileDialogs::run(FolderDialog);
    if (!chosen.accepted)
        return;
    zdbfml->setText(QDir::toNativeSeparators(chosen.file));
    listAutoBackups();
}

// Restores from the path stored with the selected row. FormCreate runs again after any outcome
// other than Declined, which re-reads the parameters and the lists.
void TFMzlsjk::BzdbfhfClick()
{
    QTreeWidgetItem *item = zdbfList->currentItem();
    if (!item) {
        Messages::warning(MaintenanceTexts::autoBackupNoneChosen(), this);
        return;
    }
    MaintenanceBoxes boxes(this);
    const QString file = item->data(0, Qt::UserRole).toString();
    if (session().onServer()) {
        // As 数据恢复 on a server, refused while another clerk is signed in.
        if (boxes.show(RestoreServerAutoBackup(file, *session().server(), boxes)) != MaintenanceResult::Declined)
            FormCreate();
        return;
    }
    // The restored file's password applies at once: FormCreate asks for it.
    if (boxes.show(RestoreAutoBackup(file, dataFilePath(), boxes)) != MaintenanceResult::Declined)
        FormCreate();
}

// Sets the flag before anything else, so a call made from the constructor is visible to
// CreateMaintenanceDialog. done(mrAbort) is skipped while the dialog is not yet shown.
void TFMzlsjk::endProgram()
{
    m_endRequested = true;
    if (isVisible())
        done(mrAbort);
    // Not the application's quit: it closes the main window through its exit
    // question, and answering 否 there would leave the books open.
    emit AppEvents::instance()->programEndRequested();
}

// Unchecking clears both boxes, so a later save sends empty passwords and no longer matches the
// mark that keeps the current password.
void TFMzlsjk::xtdlClick()
{
    const bool on = xtdl->isChecked();
    if (!on) {
        kl->clear();
        kl2->clear();
    }
    for (QWidget *w : std::initializer_list<QWidget *>{kl, kl2, Lkl, Lkl2})
        w->setEnabled(on);
}

// Collects every box into a ProgramParameters. keptPassword is filled only while xtdl is checked
// and both boxes still hold the mark exactly; any edit to either box means a new password.
void TFMzlsjk::BSaveClick()
{
    ProgramParameters p;
    p.companyName = gsmc->text();
    p.loginRequired = xtdl->isChecked();
    p.password = kl->text();
    p.passwordAgain = kl2->text();
    // The boxes show a mark, not the password in use: left as they are, it stays.
    if (xtdl->isChecked() && kl->text() == passwordInUseMark() && kl2->text() == passwordInUseMark())
        p.keptPassword = session().loginPassword();
    // An empty counter converts to 0 here.
    p.nextShipment = dh_ysk->text().toLongLong();
    p.nextPurchase = dh_yfk->text().toLongLong();
    p.nextSettlement = dh_sk->text().toLongLong();
    p.autoBackupOnExit = zdbf->isChecked();
    p.autoBackupCopies = zdbffs->text();
    p.autoBackupFolder = zdbfml->text();
    // Without a data module the connection is passed as null, and SaveProgramParameters decides
    // what to do about it.
    const ParametersResult r =
        SaveProgramParameters(session().data() ? &session().data()->ConKVL : nullptr, p, dataFilePath());
    // When refused, focus goes to the field named by r.field, and the dialog stays open with
    // everything as typed.
    if (r.outcome != ParametersResult::Done) {
        // The dialog stays open with what was typed; the password in use stays too.
        Messages::warning(r.message, this);
        // A name or a count is typed again whole; a password or a folder is mended.
        switch (r.field) {
        case ParameterField::CompanyName:
            gsmc->setFocus();
            gsmc->selectAll();
            break;
        case ParameterField::Password:
            kl->setFocus();
            break;
        case ParameterField::AutoBackupCopies:
            zdbffs->setFocus();
            zdbffs->selectAll();
            break;
        case ParameterField::AutoBackupFolder:
            zdbfml->setFocus();
            break;
        case ParameterField::None:
            break;
        }
        return;
    }
    // The session takes the password and company name as SaveProgramParameters returned them, not
    // as they were typed, and listeners are told the name may have changed.
    session().setLoginPassword(r.password);
    session().setCompanyName(r.companyName);
    emit AppEvents::instance()->companyNameChanged();
    done(mrOk);
}

// ---- backup and restore ----------------------------------------------------------------------

void TFMzlsjk::BbfClick()
{
    // Suggests a backup file named for today's date; cancelling the save dialog does nothing.
    SaveDialog1.fileName = BackupRestore::defaultBackupFileName(QDate::currentDate());
    SaveDialog1.parent = this;
    const FileDialogResult chosen = FileDialogs::run(SaveDialog1);
    if (!chosen.accepted)
        return;
    MaintenanceBoxes boxes(this);
    if (session().onServer()) {
        // The books on the server written out as the same backup file; nobody has to stop.
        Connection *books = openDataFile();
        if (!books) {
            Messages::warning(MaintenanceTexts::dataFileNotConnected(), this);
            return;
        }
        // On a server the backup needs an open connection and leaves the parameters as they were,
        // so FormCreate does not run.
        boxes.show(BackupServerBooks(*books, chosen.file, boxes));
        return;
    }
    // A local backup runs FormCreate again unless it was refused, because the data module is
    // replaced while the file is copied.
    if (boxes.show(BackupDataFile(dataFilePath(), chosen.file, boxes)) != MaintenanceResult::Refused)
        FormCreate();
}

// Static, so the restore file dialog can be set up without this dialog. Clearing fileName keeps an
// earlier choice from being offered again.
void TFMzlsjk::setUpRestoreDialog(FileDialogRequest &request, QWidget *parent)
{
    request.mode = FileDialogRequest::Mode::Open;
    request.defaultExt = MaintenanceTexts::backupSuffix();
    request.filter = MaintenanceTexts::backupFilter();
    request.title = MaintenanceTexts::restoreDialogTitle();
    request.fileName.clear();
    request.parent = parent;
}

// Restores the books on the server or the local data file from a chosen backup.
void TFMzlsjk::BhfClick()
{
    // The import changes the open dialog's settings, so they are set again here.
    setUpRestoreDialog(OpenDialog1, this);
    const FileDialogResult chosen = FileDialogs::run(OpenDialog1);
    if (!chosen.accepted)
        return;
    MaintenanceBoxes boxes(this);
    if (session().onServer()) {
        // Replacing the books needs them to itself: refused while another clerk is signed in.
        boxes.show(RestoreServerBooks(chosen.file, *session().server(), boxes));
        // On a server, FormCreate runs whatever the restore's outcome was.
        FormCreate();
        return;
    }
    // The restored file's password applies at once: FormCreate asks for it.
    if (boxes.show(RestoreDataFile(chosen.file, dataFilePath(), boxes)) != MaintenanceResult::Refused)
        FormCreate();
}

// Uses message boxes with no parent widget and returns only the result's message, for a caller
// that shows it itself.
QString TFMzlsjk::restoreDataFile(const QString &file)
{
    MaintenanceBoxes boxes(nullptr);
    const MaintenanceResult restored = RestoreDataFile(file, dataFilePath(), boxes);
    boxes.finish();
    return restored.message;
}

// ---- tidy and rebuild ------------------------------------------------------------------------

void TFMzlsjk::RadioButton3Click()
{
    // Disables the date and its label unless option 3 is checked.
    const bool byDate = RadioButton3->isChecked();
    Lrq->setEnabled(byDate);
    rq->setEnabled(byDate);
}

void TFMzlsjk::SpeedButton1Click()
{
    // Option 2 purges every settled document, option 3 those up to the chosen day, and option 1
    // none. The date is passed in every case.
    const SettledPurge purge = RadioButton2->isChecked()   ? SettledPurge::All
                               : RadioButton3->isChecked() ? SettledPurge::UpToDay
                                                           : SettledPurge::None;
    MaintenanceBoxes boxes(this);
    if (session().onServer()) {
        // On a server nothing happens when the connection is not open. The local call passes the
        // connection pointer even when it is null.
        if (openDataFile())
            boxes.show(TidyServerBooks(*openDataFile(), purge, rq->date(), boxes));
        return;
    }
    // Tidies the local data file; its result is shown but the parameters are not re-read
    // afterwards.
    boxes.show(TidyDataFile(openDataFile(), purge, rq->date(), dataFilePath(), boxes));
}

void TFMzlsjk::xtchjClick()
{
    MaintenanceBoxes boxes(this);
    if (session().onServer()) {
        // On a server the parameters are re-read only after the rebuild is Done. Locally,
        // FormCreate runs after any outcome except Declined.
        if (openDataFile() && boxes.show(RebuildServerBooks(*openDataFile(), boxes)) == MaintenanceResult::Done)
            FormCreate();
        return;
    }
    if (boxes.show(RebuildDataFile(openDataFile(), dataFilePath(), boxes)) != MaintenanceResult::Declined)
        FormCreate();
}

// ---- import ----------------------------------------------------------------------------------

void TFMzlsjk::BsjClick()
{
    MaintenanceBoxes boxes(this);
    // The import is checked before any file is chosen; when it is refused, the open dialog never
    // appears.
    if (boxes.show(ImportCanStart(openDataFile())) == MaintenanceResult::Refused)
        return;

    // Switches the shared open dialog to the import's title, filter and extension, which is why
    // BhfClick sets it back for restore.
    OpenDialog1.defaultExt = MaintenanceTexts::importSuffix();
    OpenDialog1.filter = MaintenanceTexts::importFilter();
    OpenDialog1.title = MaintenanceTexts::importDialogTitle();
    OpenDialog1.fileName.clear();
    OpenDialog1.parent = this;
    const FileDialogResult chosen = FileDialogs::run(OpenDialog1);
    if (!chosen.accepted)
        return;

    // Reads the chosen older file through ConKVL1 into the data file behind ConKVL, and then runs
    // FormCreate again unless the import was refused.
    const MaintenanceResult imported =
        ImportOlderDataFile(session().data()->ConKVL1, session().data()->ConKVL, chosen.file, dataFilePath(), boxes);
    // The password came from the older file; FormCreate asks for it now.
    if (boxes.show(imported) != MaintenanceResult::Refused)
        FormCreate();
}

// ---- the books moved to a server -------------------------------------------------------------

void TFMzlsjk::BfwqClick()
{
    // Does nothing without an open data file. Once the books have been moved, the program ends, so
    // its next start opens them on the server.
    Connection *file = openDataFile();
    if (!file)
        return;
    TFMfwq dialog(*file, this);
    ModalRunner::exec(dialog);
    // From its next start the program opens the server.
    if (dialog.moved())
        endProgram();
}

// ---- the side bar's entry --------------------------------------------------------------------

QDialog *CreateMaintenanceDialog(QWidget *mainWindow)
{
    // Returns null when a maintenance dialog is already registered, or when the password question
    // ended the program; the destructor of the deleted dialog clears its registration. Otherwise
    // the dialog is returned with the main window as its parent.
    if (session().maintenanceDialog())
        return nullptr;
    auto *dialog = new TFMzlsjk(mainWindow);
    if (dialog->endRequested()) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

// WA_DeleteOnClose frees the dialog when it closes, whatever result it closes with.
void OpenMaintenanceDialog(QWidget *parent)
{
    QDialog *dialog = CreateMaintenanceDialog(parent);
    if (!dialog)
        return;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ModalRunner::exec(*dialog);
}

} // namespace kvl
