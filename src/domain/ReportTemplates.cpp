// Reading the built-in templates and writing them into table report.
#include "ReportTemplates.h"

#include "Connection.h"
#include "DbError.h"
#include "Statement.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this function outside kvl.
static void initTemplateResources()
{
    // The resources live in a static library; naming them keeps the linker from dropping them.
    Q_INIT_RESOURCE(report_templates);
}

namespace kvl::ReportTemplates {

QList<Entry> all()
{
    initTemplateResources();
    QList<Entry> out;
    const QDir dir(QStringLiteral(":/reports"));
    // Sorting by file name gives the order the header promises, the order store appends in.
    for (const QString &file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("不能读取报表模板［%1］。").arg(file));
        const QByteArray bytes = f.readAll();
        // A file that is not a JSON object or has no "name" gives an empty name, and the whole
        // list fails with it.
        const QString name = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            throw DbError(QStringLiteral("报表模板［%1］没有名称。").arg(file));
        out << Entry{name, bytes};
    }
    return out;
}

namespace {

// Both statements are prepared once and reset for each template. A name the table already holds is
// skipped, so a stored template is never overwritten here, and a second run adds nothing.
void appendMissing(Connection &conn, const std::function<bool(const QString &)> &wanted)
{
    Statement st(conn, QStringLiteral("INSERT INTO report (Name, Template) VALUES (?, ?)"));
    Statement has(conn, QStringLiteral("SELECT count(*) FROM report WHERE Name=?"));
    for (const Entry &e : all()) {
        if (!wanted(e.name))
            continue;
        has.reset();
        has.bind(1, Value(e.name));
        if (has.next() && has.int64(0) > 0)
            continue;
        st.reset();
        st.bind(1, Value(e.name));
        st.bind(2, Value::bytes(e.bytes));
        st.exec();
    }
}

} // namespace

void store(Connection &conn)
{
    // A DbError from reading the templates or from any insert leaves the commit unreached.
    Transaction tx(conn);
    // A fresh file's layout steps already stored the templates of the later layouts.
    appendMissing(conn, [](const QString &) { return true; });
    tx.commit();
}

void storeMissing(Connection &conn, const QStringList &names)
{
    // No transaction is opened here; the caller's transaction holds these inserts.
    appendMissing(conn, [&names](const QString &name) { return names.contains(name); });
}

void refreshStored(Connection &conn)
{
    // Built-in templates keyed by name; should two files carry the same name, the one later in
    // file-name order wins.
    QHash<QString, QJsonObject> shipped;
    for (const Entry &e : all())
        shipped.insert(e.name, QJsonDocument::fromJson(e.bytes).object());
    // The rewrites are gathered first and made after the select's statement has ended, so the
    // table is not changed while it is being read.
    QList<std::pair<qint64, QByteArray>> updates;
    {
        Statement st(conn, QStringLiteral("SELECT rowid, Name, Template FROM report"));
        while (st.next()) {
            const auto it = shipped.constFind(st.value(1).toString());
            if (it == shipped.constEnd())
                continue;
            // The result starts as the built-in template, and only the stored "page" object is
            // carried over from the stored one.
            QJsonObject merged = it.value();
            const QJsonObject stored = QJsonDocument::fromJson(st.value(2).toBytes()).object();
            // A damaged stored template gets the built-in one whole.
            if (stored.value(QStringLiteral("page")).isObject())
                merged.insert(QStringLiteral("page"), stored.value(QStringLiteral("page")));
            // Every stored template with a built-in namesake is written back, even when nothing
            // differs; one without a namesake stays as it is.
            updates << std::make_pair(st.int64(0), QJsonDocument(merged).toJson());
        }
    }
    Statement up(conn, QStringLiteral("UPDATE report SET Template=? WHERE rowid=?"));
    for (const auto &[rowid, bytes] : updates) {
        up.reset();
        up.bind(1, Value::bytes(bytes));
        up.bind(2, Value::integer(rowid));
        up.exec();
    }
}

} // namespace kvl::ReportTemplates
