// Small real data files for the maintenance tests: made through the connection's
// own gate, filled with partners of Chinese names and integer amounts, read back
// as one digest of their content; and a file size limit that acts as a full disk.
#pragma once

#include "Connection.h"
#include "FileBytes.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "Statement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>

namespace kvl::testdata {

inline const QString kPassword = QStringLiteral("PlumHarbor7|XRZ");

using test::fileBytes;
using test::writeBytes;

// Rows first..first+count-1 of the partner table, of a few hundred bytes each.
inline void addPartners(Connection &conn, int first, int count)
{
    Transaction t(conn);
    Statement ins(conn, QStringLiteral("INSERT INTO 往来单位(id, 单位名称, 通信地址, 备注, 联系电话) VALUES(?, ?, ?, ?, ?)"));
    for (int i = first; i < first + count; ++i) {
        ins.bind(1, Value::integer(i));
        ins.bind(2, Value(QStringLiteral("上海华东五金交电有限公司第%1分公司").arg(i)));
        ins.bind(3, Value(QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(i)));
        ins.bind(4, Value(QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(i).repeated(4)));
        ins.bind(5, Value(QString::number(qint64(i) * 12345)));
        ins.exec();
        ins.reset();
    }
    t.commit();
}

// A data file with `partners` rows and a parameter row naming `company`.
inline void makePartnersFile(const QString &path, int partners, const QString &company = QStringLiteral("杭州测试商行"),
                             const QString &password = kPassword)
{
    Connection::createDataFile(path, password);
    Connection conn;
    conn.connect(path, password);
    Schema::create(conn);
    Statement ph(conn, QStringLiteral(
        "INSERT INTO PH(dw, zg, sp, sfk, dh_ysk, dh_yfk, dh_sk, UserName, pass, JPEG, BBH36) "
        "VALUES(0, 0, 0, 0, 0, 0, 0, ?, '', X'', '3.6')"));
    ph.bind(1, Value(company));
    ph.exec();
    addPartners(conn, 1, partners);
}

// Brings a file of makePartnersFile to the program's current layout, as the program
// keeps its data file and a restore leaves it.
inline void upgradeDataFile(const QString &path)
{
    Connection conn;
    conn.connect(path, kPassword);
    SchemaUpgrade::upgrade(conn);
    // An upgrade step that rebuilds a table leaves free pages; a restore compacts such a file,
    // so a file meant to come back byte for byte is made without them.
    conn.exec(QStringLiteral("VACUUM"));
}

inline void deletePartners(const QString &path, const QString &where)
{
    Connection conn;
    conn.connect(path, kPassword);
    conn.exec(QStringLiteral("DELETE FROM 往来单位 WHERE ") + where);
}

// The content of the tables, independent of how the file lays it out.
inline QByteArray contentDigest(const QString &path)
{
    Connection conn;
    conn.connect(path, kPassword);
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const char *sql : {"SELECT id, 单位名称, 通信地址, 备注, 联系电话 FROM 往来单位 ORDER BY id", "SELECT UserName, dh_ysk FROM PH"}) {
        Statement st(conn, QString::fromUtf8(sql));
        while (st.next())
            for (int c = 0; c < st.columnCount(); ++c)
                h.addData(st.value(c).toString().toUtf8() + '\x1f');
    }
    return h.result();
}

// Files a crash or a failed step could leave beside the data file.
inline QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("~*"), QStringLiteral("*-journal"), QStringLiteral("*.lock")},
                                  QDir::Files | QDir::Hidden);
}

// Lowers this process's file size limit for one scope: writes past it fail as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

} // namespace kvl::testdata
