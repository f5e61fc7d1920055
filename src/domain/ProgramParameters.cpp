/*
 * Checks and stores the values of the parameters window. ReadProgramParameters loads PH's three
 * number counters, the business name and the stored password hash; SaveProgramParameters first
 * checks the name, the password typed twice and the automatic backup, and touches the file only
 * when all of them pass. It then writes PH's counters and password, the backup settings and the
 * name in one transaction. PH keeps the last number given, so reading adds one and saving takes
 * one away. A refusal names the field for the cursor; a DbError comes back as Failed with its
 * text.
 */
#include "ProgramParameters.h"

#include "AutoBackupSettings.h"
#include "BusinessName.h"
#include "Connection.h"
#include "DbErrorText.h"
#include "MaintenanceTexts.h"
#include "PasswordHash.h"
#include "Statement.h"
#include "Tables.h"

#include <QDir>

namespace kvl {

namespace {

// A refusal carries no stored password or name.
ParametersResult refused(const QString &message, ParameterField field)
{
    return {ParametersResult::Refused, message, field, {}, {}};
}

// The automatic backup's settings as typed, or why they cannot be kept.
std::optional<ParametersResult> autoBackupProblem(const ProgramParameters &p, const QString &dataPath,
                                                  AutoBackupSettings *settings)
{
    bool copiesOk = false;
    settings->onExit = p.autoBackupOnExit;
    // The count is trimmed first, so " 5 " gives 5, while "5x" or a blank fails toInt and is
    // refused like a count outside kMinCopies..kMaxCopies.
    settings->copies = p.autoBackupCopies.trimmed().toInt(&copiesOk);
    if (!copiesOk || settings->copies < AutoBackupSettings::kMinCopies
        || settings->copies > AutoBackupSettings::kMaxCopies)
        return refused(MaintenanceTexts::autoBackupCopiesRange(), ParameterField::AutoBackupCopies);
    // Both sides go through cleanPath, so the default folder typed with a trailing slash still
    // counts as the default.
    const QString folder = QDir::fromNativeSeparators(p.autoBackupFolder.trimmed());
    const QString defaultFolder = AutoBackupSettings::defaultFolder(dataPath);
    // The default is kept as none, so it follows the data file wherever it goes.
    settings->folder =
        folder.isEmpty() || QDir::cleanPath(folder) == QDir::cleanPath(defaultFolder) ? QString() : folder;
    // The folder is tried only when a backup on exit is on; it is the one folderFor gives for this
    // data file.
    if (settings->onExit) {
        if (const QString problem = AutoBackupSettings::folderProblem(settings->folderFor(dataPath));
            !problem.isEmpty())
            return refused(MaintenanceTexts::autoBackupFolderUnusable(problem), ParameterField::AutoBackupFolder);
    }
    return std::nullopt;
}

} // namespace

ProgramParameters ReadProgramParameters(Connection &conn)
{
    Statement st(conn, QStringLiteral("SELECT %1,%2,%3,%4,%5 FROM %6")
                           .arg(Ph::shipmentNumbers, Ph::purchaseNumbers, Ph::settlementNumbers, Ph::companyName,
                                Ph::password, Ph::table));
    ProgramParameters p;
    // A PH without a row gives the defaults: next numbers 1, an empty name and no password.
    if (!st.next())
        return p;
    // The counters hold the last number given.
    p.nextShipment = st.value(0).toInt() + 1;
    p.nextPurchase = st.value(1).toInt() + 1;
    p.nextSettlement = st.value(2).toInt() + 1;
    p.companyName = st.value(3).toString();
    p.keptPassword = st.value(4).toString();
    return p;
}

ParametersResult SaveProgramParameters(Connection *conn, const ProgramParameters &p, const QString &dataPath)
{
    // The checks run in this order and the first failure is returned, so only one field is
    // reported at a time.
    if (const QString problem = BusinessName::problem(p.companyName); !problem.isEmpty())
        return refused(problem, ParameterField::CompanyName);
    if (p.loginRequired && p.password.trimmed().isEmpty())
        return refused(MaintenanceTexts::passwordMissing(), ParameterField::Password);
    // Blanks around either entry are ignored; a login that is required but has only blanks was
    // refused above.
    if (p.password.trimmed() != p.passwordAgain.trimmed())
        return refused(MaintenanceTexts::passwordsDiffer(), ParameterField::Password);
    AutoBackupSettings automatic;
    if (std::optional<ParametersResult> r = autoBackupProblem(p, dataPath, &automatic))
        return *r;
    ParametersResult r;
    try {
        // Thrown so that a missing connection reaches the catch below and returns Failed, like any
        // database error.
        if (!conn)
            throw DbError(MaintenanceTexts::dataFileNotConnected());
        // A kept hash is written back unchanged and the typed password is ignored; otherwise the
        // trimmed password is hashed before the transaction opens, and an empty one stays empty,
        // which stores no password.
        r.password = p.keptPassword.isEmpty() ? PasswordHash::hashed(p.password.trimmed()) : p.keptPassword;
        // The counters hold the last number given, so the next takes one more.
        Transaction tr(*conn);
        Statement st(
            *conn, QStringLiteral("UPDATE %1 SET %2=?,%3=?,%4=?,%5=?")
                       .arg(Ph::table, Ph::shipmentNumbers, Ph::purchaseNumbers, Ph::settlementNumbers, Ph::password));
        // For example, a next shipment number of 42 stores 41.
        st.bind(1, Value::integer(p.nextShipment - 1));
        st.bind(2, Value::integer(p.nextPurchase - 1));
        st.bind(3, Value::integer(p.nextSettlement - 1));
        st.bind(4, Value(r.password));
        st.exec();
        automatic.write(*conn);
        BusinessName::write(*conn, p.companyName);
        tr.commit();
    } catch (const DbError &e) {
        // The error's text goes through DbErrorText, with its list of errors, before it is shown.
        const QString text = DbErrorText(e.message(), QString(), e.errors());
        return {ParametersResult::Failed, text, ParameterField::None, {}, {}};
    }
    // The result reports the name trimmed.
    r.companyName = p.companyName.trimmed();
    return r;
}

} // namespace kvl
