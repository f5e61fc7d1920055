// The program's parameters as 数据库维护 sets them: the business's name, the login
// password, the numbers the next documents take and the automatic backup. Stored
// together or not at all.
#pragma once

#include <QString>

namespace kvl {

class Connection;

// The parameters as typed.
struct ProgramParameters
{
    QString companyName;
    bool loginRequired = false;
    QString password; // as typed twice; blanks around it do not count
    QString passwordAgain;
    QString keptPassword; // not empty: the stored hash of the password in use, which stays
    // The numbers the next shipment, purchase and settlement take.
    qint64 nextShipment = 1;
    qint64 nextPurchase = 1;
    qint64 nextSettlement = 1;
    bool autoBackupOnExit = false;
    QString autoBackupCopies; // as typed
    QString autoBackupFolder; // as typed; empty or the default: beside the data file
};

// The parameter a refusal puts the cursor in.
enum class ParameterField { None, CompanyName, Password, AutoBackupCopies, AutoBackupFolder };

struct ParametersResult
{
    enum Outcome { Done, Refused, Failed } outcome = Done;
    QString message;                             // Refused, Failed: the text to show
    ParameterField field = ParameterField::None; // Refused: where the cursor goes
    QString password;                            // Done: the login password's stored form, empty for none
    QString companyName;                         // Done: the name as stored
};

// What the file holds: the name, the numbers the next documents take and the stored
// login password as keptPassword; the automatic backup is read on its own
// (AutoBackupSettings). Throws DbError.
ProgramParameters ReadProgramParameters(Connection &conn);

// Checks the parameters, then stores them in one transaction on `conn` (null: the
// program could not open the data file, which fails). The automatic backup's folder,
// when backups are on, is made and tried for the data file at `dataPath`.
ParametersResult SaveProgramParameters(Connection *conn, const ProgramParameters &p, const QString &dataPath);

} // namespace kvl
