// The texts of the maintenance dialog: parameters, backup, restore, compaction,
// tidy, rebuild and import, as the user sees them.
#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>

namespace kvl {

// One static function a text, on one line where it fits; a text with parts to fill in
// takes them as arguments.
struct MaintenanceTexts
{
    // The program could not open the data file at its start or after an operation.
    static QString dataFileNotConnected() { return QStringLiteral("不能连接数据库！请稍后再试 或 咨询我们。"); }

    static QString sameNameAsDataFile()
    {
        return QStringLiteral("您所录入的文件与系统默认数据库名称相同，请重新录入！");
    }

    static QString backupDialogTitle() { return QStringLiteral("数据备份到哪个文件"); }
    static QString restoreDialogTitle() { return QStringLiteral("数据从哪个文件中恢复"); }
    static QString backupFilter() { return QStringLiteral("备份文件(*.kvl)|*.kvl"); }
    static QString backupSuffix() { return QStringLiteral("kvl"); }

    static QString backupProgress() { return QStringLiteral("正在备份，请稍候......"); }
    static QString backupDone() { return QStringLiteral("数据库备份成功！"); }
    static QString backupFailed() { return QStringLiteral("操作过程中出错，没有备份成功！"); }
    static QString damagedBackedUpAsIs()
    {
        return QStringLiteral("数据文件已损坏，不能优化，已把它原样备份到您选定的文件。\r\r"
                              "请用最近的完好备份恢复数据库（数据库维护→数据恢复）。");
    }

    static QString restoreProgress() { return QStringLiteral("正在恢复，请稍候......"); }
    static QString restoreDone() { return QStringLiteral("恢复成功！"); }
    static QString restoreFailed() { return QStringLiteral("操作过程中出错，没有恢复成功！"); }
    // The data file, or its folder, the user made read-only: a restore would replace it.
    static QString restoreOverReadOnlyFile(const QString &path)
    {
        return QStringLiteral("数据文件“%1”是只读的，不能用备份恢复它。\r\r"
                              "请先在文件属性中去掉它的只读属性（或请管理员让您可以写入它），然后再恢复。")
            .arg(path);
    }
    static QString restoreInReadOnlyFolder(const QString &folder)
    {
        return QStringLiteral("数据文件所在的文件夹“%1”是只读的，不能用备份恢复数据文件。\r\r"
                              "请先让这个文件夹可以写入（或请管理员这样做），然后再恢复。")
            .arg(folder);
    }
    // A backup whose pages are damaged, or whose books break a rule of the program.
    static QString backupDamaged()
    {
        return QStringLiteral("备份文件已损坏，不能恢复。\r\r数据文件没有改变。请换一个备份文件再恢复。");
    }
    static QString backupBreaksRules(const QString &fault)
    {
        return QStringLiteral("备份文件中的数据不符合本系统的规则，不能恢复：\r\r%1\r\r数据文件没有改变。").arg(fault);
    }

    // Another computer's user holds the file (its compaction), or is signed in to the books on
    // a server that an operation needs to itself; the one text of both.
    static QString lockedBy(const QString &machine)
    {
        return QStringLiteral("数据库被［") + machine + QStringLiteral("］上的用户锁定，请稍后再试......");
    }
    // The server refused the signed-in clerk's account this work.
    static QString notPermitted() { return QStringLiteral("您的帐户没有权限进行这项操作，只有管理员才能这样做。"); }
    static QString openConflict(const QString &engineText) { return QStringLiteral("数据库打开冲突。") + engineText; }

    // Parameters.
    static QString passwordMissing() { return QStringLiteral("请录入系统密码！"); }
    static QString passwordsDiffer() { return QStringLiteral("录入的密码不一样，请重新录入！"); }

    // Tidy and rebuild.
    static QString tidyQuestion() { return QStringLiteral("您确定要进行数据整理吗？"); }
    static QString tidyProgress() { return QStringLiteral("正在整理，请稍候......"); }
    static QString tidyDone() { return QStringLiteral("数据库整理完毕！"); }
    static QString tidyContext() { return QStringLiteral("数据整理"); }
    // The settled documents are gone, the file keeps its old size; `reason` says why, when known.
    static QString purgedNotCompacted(const QString &reason)
    {
        QString text = QStringLiteral("已经结帐的单据已经清除，但数据库没有优化（文件仍是原来的大小）。");
        if (!reason.isEmpty())
            text += QStringLiteral("\r\r") + reason;
        return text;
    }
    static QString rebuildQuestion()
    {
        return QStringLiteral(
            "【系统重建】将删除所有已经录入的资料。重建之前请备份您的数据库！\r\r您确定要进行【系统重建】吗？");
    }
    static QString rebuildProgress() { return QStringLiteral("正在重建，请稍候......"); }
    static QString rebuildDone() { return QStringLiteral("【系统重建】完成！"); }
    static QString rebuildContext() { return QStringLiteral("系统重建"); }

    // Import from an older data file.
    static QString importNeedsEmptyFile()
    {
        return QStringLiteral("当前数据库中有数据，进行【系统重建】后才能导入老版本的数据。");
    }
    static QString importDialogTitle() { return QStringLiteral("请选择老版本数据库文件"); }
    static QString importFilter() { return QStringLiteral("数据库文件(*.dta)|*.dta"); }
    static QString importSuffix() { return QStringLiteral("dta"); }
    static QString importCannotConnect() { return QStringLiteral("不能连接您选定的这个数据库！"); }
    static QString importProgress() { return QStringLiteral("正在导入老版本数据，请稍候......"); }
    static QString importDocumentsProgress() { return QStringLiteral("正在导入【业务】数据......"); }
    static QString importLinesProgress() { return QStringLiteral("正在导入【业务明细】数据......"); }
    static QString importSettlementsProgress() { return QStringLiteral("正在导入【结帐明细】数据......"); }
    static QString importDone() { return QStringLiteral("老版本的数据已经全部成功导入。"); }
    static QString importRefused(const QString &fault)
    {
        return QStringLiteral("老版本数据库中的数据有错误，不能导入：") + fault;
    }
    static QString importFailed() { return QStringLiteral("导入不成功，请稍后再试 或 咨询我们。"); }

    // Books the user made read-only, opened for reading: what the clerk can do with them.
    static QString readOnlyBooks(const QString &path)
    {
        return QStringLiteral("数据文件“%1”是只读的：可以查看资料，也可以备份（数据库维护→数据备份），"
                              "但不能保存任何修改。\r\r"
                              "要修改资料，请在文件属性中去掉它的只读属性（或请管理员让您可以写入它），"
                              "然后重新启动本系统。")
            .arg(path);
    }
    static QString readOnlyBooksFolder(const QString &folder)
    {
        return QStringLiteral("数据文件所在的文件夹“%1”是只读的：可以查看资料，也可以备份（数据库维护→数据备份），"
                              "但不能保存任何修改。\r\r"
                              "要修改资料，请让这个文件夹可以写入（或请管理员这样做），然后重新启动本系统。")
            .arg(folder);
    }

    // A damaged data file met at start-up.
    static QString damagedAtStart(const QString &newestBackup)
    {
        return QStringLiteral("数据文件已损坏！继续使用可能丢失更多的资料。\r\r"
                              "是：用最新的自动备份（%1）恢复数据库；\r"
                              "否：选择一个备份文件恢复数据库；\r"
                              "取消：暂不恢复（请尽快在【数据库维护】中备份并恢复）。\r\r"
                              "恢复之前，损坏的数据文件会先原样备份。")
            .arg(newestBackup);
    }
    static QString damagedAtStartNoAutoBackup()
    {
        return QStringLiteral("数据文件已损坏！继续使用可能丢失更多的资料。\r\r"
                              "现在选择一个备份文件恢复数据库吗？（恢复之前，损坏的数据文件会先原样备份。）");
    }
    // A data file that cannot be opened at all: the program cannot go on with it, so
    // what is offered is a backup in its place, or the end.
    static QString unopenableAtStart(const QString &newestBackup)
    {
        return QStringLiteral("数据文件已损坏（或不是本系统的数据文件），无法打开！\r\r"
                              "是：用最新的自动备份（%1）恢复数据库；\r"
                              "否：选择一个备份文件恢复数据库；\r"
                              "取消：退出本系统。\r\r"
                              "恢复之前，这个数据文件会先原样备份。")
            .arg(newestBackup);
    }
    static QString unopenableAtStartNoAutoBackup()
    {
        return QStringLiteral("数据文件已损坏（或不是本系统的数据文件），无法打开！\r\r"
                              "是：选择一个备份文件恢复数据库；\r"
                              "否：退出本系统。\r\r"
                              "恢复之前，这个数据文件会先原样备份。");
    }
    static QString damagedCopyName(const QDateTime &when)
    {
        return QStringLiteral("损坏-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".kvl");
    }
    static QString damagedKeptAt(const QString &path)
    {
        return QStringLiteral("损坏的数据文件已原样备份为：") + QDir::toNativeSeparators(path);
    }
    static QString damagedNotKept(const QString &reason)
    {
        return QStringLiteral("损坏的数据文件没能先备份，所以没有恢复：") + reason;
    }

    // Automatic backups.
    static QString autoBackupGroup() { return QStringLiteral("自动备份"); }
    static QString autoBackupOnExit() { return QStringLiteral("退出系统时自动备份"); }
    static QString autoBackupProgress() { return QStringLiteral("正在自动备份，请稍候......"); }
    static QString autoBackupFailed(const QString &reason) { return QStringLiteral("自动备份没有成功：") + reason; }
    static QString autoBackupFolderUnusable(const QString &reason)
    {
        return QStringLiteral("自动备份的文件夹不能使用：") + reason;
    }
    static QString autoBackupCopiesRange() { return QStringLiteral("自动备份的份数只能是 1 到 99，请重新录入！"); }
    static QString autoBackupFolderTitle() { return QStringLiteral("选择自动备份的文件夹"); }
    static QString autoBackupRestore() { return QStringLiteral("恢复所选备份"); }
    static QString autoBackupNoneChosen() { return QStringLiteral("请先在列表中选择一个自动备份！"); }
    static QString autoBackupRestoreQuestion(const QString &name)
    {
        return QStringLiteral("用自动备份“") + name + QStringLiteral("”恢复数据库吗？当前数据库中的资料将被替换！");
    }
};

} // namespace kvl
