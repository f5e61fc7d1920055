#include "BusinessName.h"

#include "Connection.h"
#include "Settings.h"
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
    // size() counts UTF-16 units of the trimmed text, so 100 Chinese characters pass and 101 are
    // refused.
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
    if (Settings::read(conn, askedSetting()))
        return false;
    Statement name(conn, QStringLiteral("SELECT %1 FROM %2").arg(Ph::companyName, Ph::table));
    return name.next() && name.text(0).trimmed() == standIn;
}

void markAsked(Connection &conn)
{
    Settings::write(conn, askedSetting(), QStringLiteral("1"));
}

} // namespace kvl::BusinessName
