// Keeping the looked-up names current.
#include "StatisticsNames.h"

#include "ChangeJournal.h"
#include "DataFileState.h"
#include "Dataset.h"
#include "DbError.h"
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
    qint64 serial = -1; // the change journal's serial they stand at; -1: none
    int reads[3] = {};  // times partners, staff and goods were read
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
    Connection &conn = partners.connection();
    const DataFileState now = DataFileState::of(conn);
    NamesRead &mark = NamesRead::of(partners);
    bool open = true;
    for (const Dataset *d : sources)
        open = open && d->isActive();
    if (open && mark.state == now)
        return;
    // Written since in the same file: only a table with a record written is read again.
    bool stale[] = {true, true, true};
    qint64 serial = -1;
    if (open && mark.serial >= 0 && mark.state.sameFileAs(now)) {
        try {
            const ChangeJournal::Since since = ChangeJournal::since(conn, mark.serial);
            if (since.complete) {
                stale[0] = !since.partners.empty();
                stale[1] = !since.staff.empty();
                stale[2] = !since.goods.empty();
                serial = since.last;
            }
        } catch (const DbError &) {
            serial = -1;
        }
    }
    if (serial < 0)
        serial = ChangeJournal::lastSerial(conn);
    mark.state = DataFileState();
    mark.serial = -1;
    for (size_t i = 0; i < std::size(sources); ++i) {
        if (!stale[i] && sources[i]->isActive())
            continue;
        sources[i]->close();
        sources[i]->open();
        ++mark.reads[i];
    }
    mark.serial = serial;
    mark.state = DataFileState::ofRowsReadSince(now, conn);
}

int StatisticsNames::readCount(const Dataset &names)
{
    const auto *mark = names.findChild<NamesRead *>(QString(), Qt::FindDirectChildrenOnly);
    return mark ? mark->reads[0] + mark->reads[1] + mark->reads[2] : 0;
}

} // namespace kvl

#include "StatisticsNames.moc"
