// Writes the large sample once for a benchmark run.
#include "LargeSample.h"

#include "Connection.h"
#include "DocumentRules.h"
#include "SampleData.h"
#include "Schema.h"
#include "Statement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace kvl::bench {

QString largeSample(const QString &path)
{
    // A file already at `path` is returned untouched, so the minutes of writing are spent once and
    // kept for later runs; an empty `path` always writes a new file.
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    // Static, so the temporary folder is made on the first call and lives until the program ends;
    // QTemporaryDir removes it with its contents then.
    static QTemporaryDir dir;
    QString target = path.isEmpty() ? dir.filePath(QStringLiteral("KVL.DTA")) : path;
    const double ms = elapsedMs([&] {
        Schema::createDataFile(target, QStringLiteral("示例商贸有限公司"));
        Connection c;
        c.connect(target, Schema::databasePassword());
        SampleData::write(c, SampleData::large());
    });
    std::printf("large sample written to %s in %.0f ms (%lld bytes)\n", qPrintable(target), ms,
                static_cast<long long>(QFileInfo(target).size()));
    return target;
}

QString scaledSample(const QString &path, int divisor)
{
    if (QFileInfo::exists(path))
        return path;
    SampleData::Shape shape = SampleData::large();
    // Integer division on the documents, their lines and the busy partner's documents only;
    // partners, goods and staff stay whole. With divisor 10, 300,000 documents become 30,000.
    shape.documents /= divisor;
    shape.lines /= divisor;
    shape.busyPartnerDocs /= divisor;
    const double ms = elapsedMs([&] {
        Schema::createDataFile(path, QStringLiteral("示例商贸有限公司"));
        Connection c;
        c.connect(path, Schema::databasePassword());
        SampleData::write(c, shape);
    });
    std::printf("1/%d of the large sample written to %s in %.0f ms\n", divisor, qPrintable(path), ms);
    return path;
}

QList<DraftLine> goodsLines(Connection &conn, int count, int offset, int quantity, int price)
{
    QList<DraftLine> lines;
    Statement goods(
        conn,
        QStringLiteral("SELECT id, 商品名称 FROM 商品资料 ORDER BY id LIMIT %1 OFFSET %2").arg(count).arg(offset));
    while (goods.next()) {
        DraftLine l;
        l.goodsId = goods.int64(0);
        l.goodsName = goods.text(1);
        // Quantities and prices are held in ten-thousandths of a unit: quantity 2 at price 15
        // gives 20,000, 150,000 and an amount of 2 × 15 × 10,000 = 300,000. The qint64 cast comes
        // first so the product is taken in 64 bits.
        l.quantity = qint64(quantity) * 10000;
        l.price = qint64(price) * 10000;
        l.amount = qint64(quantity) * price * 10000;
        lines << l;
    }
    return lines;
}

qint64 saveShipment(Connection &conn)
{
    // Answers yes to every question the rules put, so a confirmation never stops the save.
    struct Yes : Questions
    {
        bool ask(const QString &) override { return true; }
    } yes;
    // Counts saves across calls in this process. The third call numbers its shipment BN00000003
    // and takes goods from offset 3, so lines rotate over the first fifty-odd goods.
    static int saved = 0;
    DocumentDraft draft;
    draft.kind = DocumentKind::Shipment;
    {
        // The shipment goes to the partner with the smallest id.
        Statement st(conn, QStringLiteral("SELECT min(id) FROM 往来单位"));
        st.next();
        draft.partnerId = st.int64(0);
    }
    draft.date = QDate::currentDate();
    draft.number = QStringLiteral("BN%1").arg(++saved, 8, 10, QLatin1Char('0'));
    draft.lines = goodsLines(conn, 3, saved % 50, 2, 15);
    const DocumentResult r = SaveGoodsDocument(conn, draft, yes);
    if (r.outcome != DocumentResult::Done) {
        std::printf("shipment not saved: %s\n", qPrintable(r.message));
        return 0;
    }
    return r.id;
}

double elapsedMs(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    // Nanoseconds to milliseconds.
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace kvl::bench
