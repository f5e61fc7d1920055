// PH's program values read in one statement.
#include "Session.h"

#include "Statement.h"
#include "Tables.h"

namespace kvl {

void Session::readProgramValues(Connection &conn)
{
    Statement st(conn, QStringLiteral("SELECT %1,%2,%3,%4 FROM %5")
                           .arg(Ph::companyName, Ph::version, Ph::password, Ph::picture, Ph::table));
    // Read whole before any is kept, so a failure leaves every value as it was.
    const bool found = st.next();
    QString company = found ? st.value(0).toString() : QString();
    QString version = found ? st.value(1).toString() : QString();
    QString password = found ? st.value(2).toString() : QString();
    QByteArray picture = found ? st.value(3).toBytes() : QByteArray();
    m_companyName = std::move(company);
    m_bbh36 = std::move(version);
    m_loginPassword = std::move(password);
    m_backgroundPicture = std::move(picture);
}

} // namespace kvl
