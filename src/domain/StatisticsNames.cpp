// Keeping the looked-up names current.
#include "StatisticsNames.h"

#include "DataFileState.h"
#include "Dataset.h"
#include "Tables.h"

#include <QStringList>

namespace kvl {

namespace {

// The state of the data file when a set of names was last read, kept on its
// partners' dataset: each set (each clerk's connection) has its own.
class NamesRead : public QObject
{
    Q_OBJECT
public:
    explicit NamesRead(Dataset &partners) : QObject(&partners) {}
    static NamesRead &of(Dataset &partners)
    {
        auto *mark = partners.findChild<NamesRead *>(QString(), Qt::FindDirectChildrenOnly);
        return mark ? *mark : *new NamesRead(partners);
    }
    DataFileState state;
};

QString selectFrom(const QString &table, const QStringList &columns)
{
    return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table);
}

} // namespace

QString StatisticsNames::partnersSql()
{
    return selectFrom(Partner::table, {Partner::id, Partner::code, Partner::name});
}

QString StatisticsNames::staffSql()
{
    return selectFrom(Staff::table, {Staff::id, Staff::name});
}

QString StatisticsNames::goodsSql()
{
    return selectFrom(Goods::table, {Goods::id, Goods::code, Goods::name, Goods::category, Goods::origin, Goods::unit});
}

void StatisticsNames::ensureCurrent() const
{
    Dataset *const sources[] = {&partners, &staff, &goods};
    const DataFileState now = DataFileState::of(partners.connection());
    NamesRead &mark = NamesRead::of(partners);
    bool current = mark.state == now;
    for (const Dataset *d : sources)
        current = current && d->isActive();
    if (current)
        return;
    mark.state = DataFileState();
    for (Dataset *d : sources) {
        d->close();
        d->open();
    }
    mark.state = now;
}

} // namespace kvl

#include "StatisticsNames.moc"
