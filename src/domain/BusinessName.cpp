#include "BusinessName.h"

#include "Connection.h"
#include "Statement.h"
#include "Tables.h"

namespace kvl::BusinessName {

namespace {

// The 系统设置 row that says the first start asked.
QString askedSetting()
{
    return QStringLiteral("公司名称已询问");
}

} // namespace

QString problem(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("请录入公司名称！");
    if (trimmed.size() > kMaxLength)
        return QStringLiteral("公司名称最多只能录入%1个字符，请缩短后再保存！").arg(kMaxLength);
    return QString();
}

void write(Connection &conn, const QString &name)
{
    Statement st(conn, QStringLiteral("UPDATE %1 SET %2=?").arg(Ph::table, Ph::companyName));
    st.bind(1, Value(name.trimmed()));
    st.exec();
}

bool questionDue(Connection &conn, const QString &standIn)
{
    Statement asked(conn, QStringLiteral("SELECT 1 FROM 系统设置 WHERE 名称=?"));
    asked.bind(1, Value(askedSetting()));
    if (asked.next())
        return false;
    Statement name(conn, QStringLiteral("SELECT %1 FROM %2").arg(Ph::companyName, Ph::table));
    return name.next() && name.text(0).trimmed() == standIn;
}

void markAsked(Connection &conn)
{
    Statement st(conn, QStringLiteral("INSERT INTO 系统设置(名称, 值) VALUES(?, '1') ON CONFLICT(名称) DO NOTHING"));
    st.bind(1, Value(askedSetting()));
    st.exec();
}

} // namespace kvl::BusinessName
