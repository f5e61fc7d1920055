// Taking indexes and triggers off around a bulk load.
#include "BulkLoad.h"

#include "Connection.h"
#include "Schema.h"
#include "Statement.h"

namespace kvl {

BulkLoad::BulkLoad(Connection &conn, const QStringList &tables) : m_conn(conn)
{
    QStringList drops;
    for (const QString &table : tables) {
        // Indexes the engine makes for a key or a unique rule have no statement and stay.
        Statement st(conn, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ? "
                                          "AND type IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY type, name"));
        st.bind(1, Value(table));
        while (st.next()) {
            drops << QStringLiteral("DROP %1 \"%2\";").arg(st.text(0).toUpper(), st.text(1));
            m_recreate << st.text(2) + u';';
        }
    }
    if (!drops.isEmpty())
        conn.exec(drops.join(u'\n'));
}

void BulkLoad::finish()
{
    if (!m_recreate.isEmpty())
        m_conn.exec(m_recreate.join(u'\n'));
    m_recreate.clear();
    Schema::checkLinks(m_conn);
}

} // namespace kvl
