// Load test: clerks at once on one set of books on a server. A server of the run's own
// (as the tests start theirs) gets the large sample, moved there as 迁移到服务器 moves a
// data file; then each clerk, a process of its own driving the rules without a window,
// saves shipments and purchases with goods lines, settles documents of partners every
// clerk writes for, edits documents every clerk edits and deletes some of its own, all at
// once. Each clerk has an account of the server, made as a 管理员 makes it (two thirds of
// them 业务员, the rest 管理员), and signs in as the program does: over TCP with its
// password, the books' shared hold taken, its role as the server gives it. While they work
// the books cannot be taken to one alone. Meanwhile two clerks are killed (SIGKILL) in the
// middle of their work and the server is stopped at once and started again; a clerk whose
// connection drops waits for its link to come back (hold included) and looks up whether its
// last save reached the books. A reader follows the statistics and aging by the change
// journal throughout.
// Afterwards the books are checked: every clerk signed in with the role its account was
// given; numbers of each kind unique and without gaps (a number missing is one a clerk
// deleted; a deleted document's number stored again is a fault); no document linked twice,
// every header equal to its lines, every settlement equal to the net of what it links, no
// row left without its document, and every rule the books keep themselves (BooksCheck);
// every clerk's books equal to what it was told (saves and deletions done, refusals and
// failures written nowhere), and the followed statistics and aging equal to plain SQL.
// Prints throughput, the slowest saves and the conflicts met.
// Usage: load_clerks [--dir DIR] [--scale S] [--docs N] [--settlements M] [--clerks K] [--seed R]
//   DIR keeps the sample data file between runs; S the share of the large sample's
//   documents (1: all of it); N documents and M settlements per clerk (1000, 200); R the
//   seed of the clerks' choices (printed first; a new one each run unless given).
// Exits 1 when a check fails.
#include "BenchOptions.h"
#include "IndependentFigures.h"
#include "LargeSample.h"
#include "TestServer.h"

#include "AgingRanges.h"
#include "BooksCheck.h"
#include "Connection.h"
#include "DataFilePassword.h"
#include "DocumentKind.h"
#include "DocumentNumber.h"
#include "DocumentOpening.h"
#include "DocumentRules.h"
#include "RecordStamp.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "ServerBooks.h"
#include "ServerClerks.h"
#include "ServerExclusive.h"
#include "ServerPlace.h"
#include "Statement.h"
#include "Statistics.h"
#include "StatisticsSnapshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace kvl;

namespace {

struct Options
{
    QString dir;
    double scale = 1;
    int docs = 1000;
    int settlements = 200;
    int clerks = 10;
    quint32 seed = 0; // of the clerks' choices; a new one each run unless given
};

Options readOptions(const QStringList &args)
{
    Options o;
    const bench::BenchOptions b = bench::BenchOptions::read(args, {});
    o.dir = b.dir;
    o.scale = b.scale;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--docs"))
            o.docs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--settlements"))
            o.settlements = std::max(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--clerks"))
            o.clerks = std::max(2, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--seed"))
            o.seed = args[i + 1].toUInt();
    }
    if (!o.seed)
        o.seed = quint32(QDateTime::currentMSecsSinceEpoch() % 1000000007);
    return o;
}

QString argAfter(const QStringList &args, const char *name)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

QList<qint64> idsOf(const QString &text)
{
    QList<qint64> out;
    for (const QString &s : text.split(u',', Qt::SkipEmptyParts))
        out << s.toLongLong();
    return out;
}

QString idText(const QList<qint64> &ids)
{
    QStringList out;
    for (const qint64 id : ids)
        out << QString::number(id);
    return out.join(u',');
}

qint64 scalarOf(Connection &c, const QString &sql)
{
    Statement st(c, sql);
    return st.next() && !st.isNull(0) ? st.int64(0) : 0;
}

struct AnswerYes : Questions
{
    bool ask(const QString &) override { return true; }
};

// Signs in to the books on `account` as the program's data module does when it starts on a
// server: the link opened, the books' shared hold taken (refused while an operation has them
// to itself; taken again on every link opened after a break), the role read from the
// server's grants, the layout checked. Empty when signed in, with `role` set; else what the
// clerk would read, and `conn` is left without a link.
QString signInAsTheProgram(Connection &conn, const ServerSettings &account, ClerkRole *role)
{
    try {
        conn.connectServer(account);
        if (QString held = ServerExclusive::signIn(conn); !held.isEmpty()) {
            conn.disconnect();
            return held;
        }
        *role = ServerClerks::roleOf(conn);
        SchemaUpgrade::upgrade(conn);
    } catch (const DbError &e) {
        conn.disconnect();
        return ServerPlace::signInRefusal(e, account);
    }
    return QString();
}

// Clerk i's role: every third a 管理员, the others 业务员 (the two killed among them).
ClerkRole roleOfClerk(int i)
{
    return i % 3 == 2 ? ClerkRole::Manager : ClerkRole::Clerk;
}

QString clerkName(int i)
{
    return QStringLiteral("店员%1").arg(i);
}

QString computerOfClerk(int i)
{
    return QStringLiteral("柜台%1").arg(i);
}

QString clerkPassword(int i)
{
    return QStringLiteral("口令-%1-load").arg(i);
}

// ---------------------------------------------------------------- one clerk

// One line per action, written when the clerk has been told its outcome:
// action, outcome (done/refused/declined/failed), milliseconds, what it names.
class ClerkLog
{
public:
    explicit ClerkLog(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644))
    {}
    ~ClerkLog() { ::close(m_fd); }
    ClerkLog(const ClerkLog &) = delete;
    ClerkLog &operator=(const ClerkLog &) = delete;
    void write(const QString &action, const QString &outcome, double ms, const QString &what)
    {
        QString clean = what;
        clean.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        const QByteArray line =
            QStringLiteral("%1\t%2\t%3\t%4\n").arg(action, outcome).arg(ms, 0, 'f', 2).arg(clean).toUtf8();
        // One write of the whole line: a clerk killed meanwhile leaves whole lines only.
        if (::write(m_fd, line.constData(), size_t(line.size())) != line.size())
            std::perror("clerk log");
    }

private:
    int m_fd;
};

QString outcomeName(DocumentResult::Outcome o)
{
    switch (o) {
    case DocumentResult::Done:
        return QStringLiteral("done");
    case DocumentResult::Refused:
        return QStringLiteral("refused");
    case DocumentResult::Declined:
        return QStringLiteral("declined");
    case DocumentResult::Failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("?");
}

class Clerk
{
public:
    Clerk(const QStringList &args)
        : m_index(argAfter(args, "--clerk").toInt()),
          m_log(argAfter(args, "--log")),
          m_random(argAfter(args, "--seed").toUInt() + 7919 * quint32(m_index))
    {
        m_books.host = argAfter(args, "--host");
        m_books.port = argAfter(args, "--port").toInt();
        m_books.database = argAfter(args, "--database");
        m_books.user = argAfter(args, "--user");
        m_books.password = clerkPassword(m_index);
        m_books.computer = computerOfClerk(m_index);
        m_docs = argAfter(args, "--docs").toInt();
        m_settlements = argAfter(args, "--settlements").toInt();
        m_sharedPartners = idsOf(argAfter(args, "--shared-partners"));
        m_sharedDocs = idsOf(argAfter(args, "--shared-docs"));
        m_ownPartners = idsOf(argAfter(args, "--own-partners"));
        m_goods = argAfter(args, "--goods").toLongLong();
    }

    int run()
    {
        signIn();
        const int settleEvery = m_settlements > 0 ? std::max(1, m_docs / m_settlements) : 0;
        int settled = 0;
        for (int i = 0; i < m_docs; ++i) {
            saveDocument(i);
            if (settleEvery && (i + 1) % settleEvery == 0 && settled < m_settlements)
                settle(settled++);
            if ((i + 1) % 10 == 0)
                editShared(i / 10);
            if ((i + 1) % 25 == 0)
                deleteOwn();
        }
        while (settled < m_settlements)
            settle(settled++);
        return 0;
    }

private:
    void signIn()
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            ClerkRole role = ClerkRole::Manager;
            const QString refused = signInAsTheProgram(m_conn, m_books, &role);
            if (refused.isEmpty()) {
                m_log.write(QStringLiteral("signin"), QStringLiteral("done"), double(waited.elapsed()),
                            QStringLiteral("%1 %2").arg(ClerkRoleName(role), m_books.computer));
                return;
            }
            if (waited.elapsed() > 120000) {
                std::fprintf(stderr, "clerk %d: cannot sign in: %s\n", m_index, qPrintable(refused));
                std::exit(2);
            }
            QThread::msleep(200);
        }
    }

    bool alive()
    {
        try {
            Statement st(m_conn, QStringLiteral("SELECT 1"));
            return st.next();
        } catch (const DbError &) {
            return false;
        }
    }

    // After a failure: when the link is gone, waits as the program does for it to come back
    // (opened again by the next statement, the shared hold taken again before it is used);
    // then, for a save that carried `tag`, tells whether it reached the books after all.
    void recover(const QString &tag)
    {
        if (alive())
            return;
        QElapsedTimer waited;
        waited.start();
        while (!alive()) {
            if (waited.elapsed() > 120000) {
                std::fprintf(stderr, "clerk %d: the link to the server did not come back\n", m_index);
                std::exit(2);
            }
            QThread::msleep(200);
        }
        m_log.write(QStringLiteral("relink"), QStringLiteral("done"), double(waited.elapsed()), QString());
        if (tag.isEmpty())
            return;
        Statement st(m_conn, QStringLiteral("SELECT id, 单号 FROM sfk WHERE 备注=?"));
        st.bind(1, Value(tag));
        if (st.next())
            m_log.write(QStringLiteral("indoubt"), QStringLiteral("committed"), 0,
                        QStringLiteral("%1 %2 %3").arg(tag).arg(st.int64(0)).arg(st.text(1)));
        else
            m_log.write(QStringLiteral("indoubt"), QStringLiteral("absent"), 0, tag);
    }

    qint64 pick(qint64 from, qint64 to) { return from + qint64(m_random.bounded(quint64(to - from + 1))); }

    DraftLine goodsLine()
    {
        DraftLine l;
        l.goodsId = pick(1, m_goods);
        l.goodsName = QStringLiteral("商品");
        const qint64 quantity = pick(1, 20), price = pick(1, 500);
        l.quantity = quantity * 10000;
        l.price = price * 10000;
        l.amount = quantity * price * 10000;
        return l;
    }

    // Runs `save` of a new document, timed, a DbError taken as its failure, and logs it under
    // `action`: done with the new id and number, or its outcome and message, after which the
    // document is looked for by its tag (recover).
    DocumentResult saveNew(const QString &action, const QString &tag, const std::function<DocumentResult()> &save)
    {
        QElapsedTimer t;
        t.start();
        DocumentResult r;
        try {
            r = save();
        } catch (const DbError &e) {
            r.outcome = DocumentResult::Failed;
            r.message = e.message();
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (r.outcome == DocumentResult::Done) {
            m_log.write(action, QStringLiteral("done"), ms,
                        QStringLiteral("%1 %2 %3").arg(tag).arg(r.id).arg(r.number));
            return r;
        }
        m_log.write(action, outcomeName(r.outcome), ms, tag + u' ' + r.message);
        recover(tag);
        return r;
    }

    void saveDocument(int i)
    {
        const bool shipment = (i + m_index) % 2 == 0;
        const QString tag = QStringLiteral("L%1-%2").arg(m_index).arg(i, 4, 10, QLatin1Char('0'));
        DocumentDraft d;
        d.kind = shipment ? DocumentKind::Shipment : DocumentKind::Purchase;
        // Half for the partners every clerk writes for (and settles), half for its own.
        const QList<qint64> &partners = i % 2 == 0 ? m_sharedPartners : m_ownPartners;
        d.partnerId = partners[qsizetype(m_random.bounded(quint32(partners.size())))];
        d.date = QDate::currentDate();
        d.remark = tag;
        const int lines = int(pick(1, 5));
        for (int l = 0; l < lines; ++l)
            d.lines << goodsLine();
        const DocumentResult r = saveNew(QStringLiteral("save"), tag, [&] {
            d.number = ProposeDocumentNumber(m_conn, d.kind);
            AnswerYes yes;
            return SaveGoodsDocument(m_conn, d, yes);
        });
        if (r.outcome == DocumentResult::Done)
            m_own << r.id;
    }

    void settle(int j)
    {
        const QString tag = QStringLiteral("L%1-S%2").arg(m_index).arg(j, 3, 10, QLatin1Char('0'));
        const qint64 partner = m_sharedPartners[qsizetype(m_random.bounded(quint32(m_sharedPartners.size())))];
        saveNew(QStringLiteral("settle"), tag, [&] {
            // The newest open shipments and purchases: the ones the other clerks pick too.
            QList<SettlementCandidate> open;
            for (const SettlementCandidate &c : SettlementCandidates(m_conn, partner))
                if (c.offered() && c.kind != DocumentKindName(DocumentKind::Settlement))
                    open << c;
            const qsizetype newest = std::min<qsizetype>(open.size(), 6);
            DocumentDraft d;
            d.kind = DocumentKind::Settlement;
            d.partnerId = partner;
            d.date = QDate::currentDate();
            d.remark = tag;
            const int take = int(pick(1, 3));
            for (int k = 0; k < take && newest > 0; ++k) {
                const qint64 id = open[open.size() - 1 - qsizetype(m_random.bounded(quint32(newest)))].id;
                if (!d.settles.contains(id))
                    d.settles << id;
            }
            d.number = ProposeDocumentNumber(m_conn, d.kind);
            return SaveSettlementDocument(m_conn, d);
        });
    }

    // One of the documents every clerk edits: read as its editor reads it, a line changed
    // after a moment's typing, saved against what was read.
    void editShared(int j)
    {
        const qint64 id = m_sharedDocs[qsizetype(m_random.bounded(quint32(m_sharedDocs.size())))];
        const QString tag = QStringLiteral("E%1-%2").arg(m_index).arg(j, 3, 10, QLatin1Char('0'));
        QElapsedTimer t;
        DocumentResult r;
        try {
            DocumentDraft d;
            d.id = id;
            d.stamp = RecordStamp::ofDocument(m_conn, id);
            {
                Statement h(m_conn, QStringLiteral("SELECT 类别, 单号, dw_id FROM sfk WHERE id=?"));
                h.bind(1, Value::integer(id));
                if (!h.next())
                    return;
                d.kind = h.text(0) == DocumentKindName(DocumentKind::Shipment) ? DocumentKind::Shipment
                                                                               : DocumentKind::Purchase;
                d.number = h.text(1);
                d.partnerId = h.int64(2);
                d.date = QDate::currentDate(); // made today, before the clerks started
            }
            Statement ls(m_conn, QStringLiteral("SELECT id, kcsp_id, sl, dj FROM kcmx WHERE sf_id=? ORDER BY id"));
            ls.bind(1, Value::integer(id));
            while (ls.next()) {
                DraftLine l;
                l.id = ls.int64(0);
                l.goodsId = ls.int64(1);
                l.goodsName = QStringLiteral("商品");
                l.quantity = ls.int64(2); // ten-thousandths, as stored
                l.price = ls.int64(3);
                d.lines << l;
            }
            if (d.lines.isEmpty())
                return;
            d.lines[0].quantity = pick(1, 20) * 10000;
            for (DraftLine &l : d.lines)
                l.amount = Money::fromUnits(*l.price).times(Money::fromUnits(*l.quantity)).value().units();
            d.remark = tag;
            QThread::msleep(ulong(pick(2, 15)));
            t.start();
            AnswerYes yes;
            r = SaveGoodsDocument(m_conn, d, yes);
        } catch (const DbError &e) {
            r.outcome = DocumentResult::Failed;
            r.message = e.message();
        }
        const double ms = t.isValid() ? double(t.nsecsElapsed()) / 1e6 : 0;
        m_log.write(
            QStringLiteral("edit"), outcomeName(r.outcome), ms,
            QStringLiteral("%1 %2 %3").arg(tag).arg(id).arg(r.outcome == DocumentResult::Done ? QString() : r.message));
        if (r.outcome != DocumentResult::Done)
            recover(QString());
    }

    void deleteOwn()
    {
        if (m_own.isEmpty())
            return;
        const qint64 id = m_own.takeAt(qsizetype(m_random.bounded(quint32(m_own.size()))));
        QString number;
        try {
            number = [&] {
                Statement st(m_conn, QStringLiteral("SELECT 单号 FROM sfk WHERE id=?"));
                st.bind(1, Value::integer(id));
                return st.next() ? st.text(0) : QString();
            }();
        } catch (const DbError &) {
            recover(QString());
            return;
        }
        // Written before the deletion: a clerk killed before it hears the outcome still
        // accounts for the number it may have taken out of the books.
        m_log.write(QStringLiteral("intent"), QStringLiteral("delete"), 0, QStringLiteral("%1 %2").arg(id).arg(number));
        QElapsedTimer t;
        t.start();
        DocumentResult r;
        AnswerYes yes;
        r = DeleteDocument(m_conn, id, yes);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        m_log.write(
            QStringLiteral("delete"), outcomeName(r.outcome), ms,
            QStringLiteral("%1 %2 %3").arg(id).arg(number, r.outcome == DocumentResult::Done ? QString() : r.message));
        if (r.outcome != DocumentResult::Done)
            recover(QString());
    }

    int m_index;
    ClerkLog m_log;
    QRandomGenerator m_random;
    ServerSettings m_books;
    Connection m_conn;
    int m_docs = 0, m_settlements = 0;
    QList<qint64> m_sharedPartners, m_sharedDocs, m_ownPartners, m_own;
    qint64 m_goods = 1;
};

// ---------------------------------------------------------------- the run

struct Action
{
    QString action, outcome, what;
    double ms = 0;
};

QList<Action> readLog(const QString &path)
{
    QList<Action> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QStringList cells = QString::fromUtf8(line).split(u'\t');
        if (cells.size() == 4)
            out.append({cells[0], cells[1], cells[3], cells[2].toDouble()});
    }
    return out;
}

// "业务员 柜台3": the role the server gave the clerk and its computer, once signed in.
QString signedInAs(const QString &path)
{
    for (const Action &a : readLog(path))
        if (a.action == QLatin1String("signin") && a.outcome == QLatin1String("done"))
            return a.what;
    return QString();
}

int countSaves(const QString &path)
{
    int n = 0;
    for (const Action &a : readLog(path))
        n += a.action == QLatin1String("save") ? 1 : 0;
    return n;
}

// The statistics' own datasets, as a clerk's statistics windows hold them.
struct Reader
{
    explicit Reader(Connection &conn)
        : unsettled(conn), lines(conn), aging(conn), partners(conn), staff(conn), goods(conn)
    {
        sources().define();
    }
    StatisticsSources sources() { return {unsettled, lines, aging, {partners, staff, goods}}; }
    int wholeReads() const
    {
        return StatisticsSnapshot::readCount(unsettled) + StatisticsSnapshot::readCount(lines)
               + StatisticsSnapshot::readCount(aging);
    }
    Dataset unsettled, lines, aging, partners, staff, goods;
};

int failures = 0;

void check(bool ok, const QString &what)
{
    std::printf("  %-4s %s\n", ok ? "ok" : "FAIL", qPrintable(what));
    if (!ok)
        ++failures;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

int runAll(const Options &o, const QString &self)
{
    QElapsedTimer wall;
    wall.start();
    std::printf("seed %u (the same clerks' choices again: --seed %u)\n", o.seed, o.seed);
    // The sample: the large one, or a share of its documents for a quick run.
    const QString dir = o.dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/kvl-load") : o.dir;
    QDir().mkpath(dir);
    const int divisor = bench::divisorOf(o.scale);
    const QString sample = divisor == 1
                               ? bench::largeSample(dir + QStringLiteral("/KVL.DTA"))
                               : bench::scaledSample(dir + QStringLiteral("/KVL-%1.DTA").arg(divisor), divisor);

    // A commit the server has answered must outlive the server stopped at once (the test
    // servers' own setting answers before the commit is written, for speed).
    test::TestServer server(QStringLiteral("-c synchronous_commit=on"));
    if (!server.started()) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(server.output()));
        return 1;
    }
    const ServerSettings books = server.newDatabase();
    Connection conn;
    conn.connectServer(books);
    {
        Connection file;
        file.connectReadOnly(sample, Schema::databasePassword());
        QElapsedTimer t;
        t.start();
        const MaintenanceResult moved = MoveBooksToServer(file, conn);
        if (moved.outcome != MaintenanceResult::Done) {
            std::fprintf(stderr, "the books did not move: %s\n", qPrintable(moved.message));
            return 1;
        }
        std::printf("books moved to the server in %.1f s: %lld documents, %lld lines\n", double(t.elapsed()) / 1000,
                    scalarOf(conn, QStringLiteral("SELECT count(*) FROM sfk")),
                    scalarOf(conn, QStringLiteral("SELECT count(*) FROM kcmx")));
    }
    // The mover, the books' first 管理员, signs in as the program does (the reader works on
    // his link), and makes the clerks' accounts as 操作员 → 增加 makes them.
    {
        ClerkRole role = ClerkRole::Clerk;
        if (const QString refused = signInAsTheProgram(conn, books, &role); !refused.isEmpty()) {
            std::fprintf(stderr, "the mover cannot sign in: %s\n", qPrintable(refused));
            return 1;
        }
        if (role != ClerkRole::Manager) {
            std::fprintf(stderr, "the mover is not 管理员\n");
            return 1;
        }
    }
    for (int i = 0; i < o.clerks; ++i) {
        const ClerkResult made =
            ServerClerks::add(conn, clerkName(i), roleOfClerk(i), clerkPassword(i), clerkPassword(i));
        if (!made.done) {
            std::fprintf(stderr, "clerk %d not made: %s\n", i, qPrintable(made.message));
            return 1;
        }
    }
    {
        QStringList roles;
        for (int i = 0; i < o.clerks; ++i)
            roles << QStringLiteral("%1 %2").arg(clerkName(i), ClerkRoleName(roleOfClerk(i)));
        std::printf("clerks: %s\n", qPrintable(roles.join(QStringLiteral(", "))));
    }

    // Partners every clerk writes for and settles, a few of each clerk's own, and the
    // documents every clerk edits (of a partner nobody settles).
    const qint64 partners = scalarOf(conn, QStringLiteral("SELECT count(*) FROM 往来单位"));
    const qint64 goods = scalarOf(conn, QStringLiteral("SELECT max(id) FROM 商品资料"));
    QList<qint64> shared;
    for (qint64 p = 2; p <= 5; ++p)
        shared << p;
    const qint64 editedPartner = 6;
    QList<qint64> sharedDocs;
    for (int i = 0; i < 6; ++i) {
        DocumentDraft d;
        d.kind = i % 2 ? DocumentKind::Purchase : DocumentKind::Shipment;
        d.partnerId = editedPartner;
        d.date = QDate::currentDate();
        d.number = ProposeDocumentNumber(conn, d.kind);
        d.remark = QStringLiteral("共同修改-%1").arg(i);
        for (int l = 0; l < 3; ++l) {
            DraftLine line;
            line.goodsId = l + 1;
            line.goodsName = QStringLiteral("商品");
            line.quantity = 10000;
            line.price = 10 * 10000;
            line.amount = 10 * 10000;
            d.lines << line;
        }
        AnswerYes yes;
        const DocumentResult r = SaveGoodsDocument(conn, d, yes);
        if (r.outcome != DocumentResult::Done) {
            std::fprintf(stderr, "shared document not saved: %s\n", qPrintable(r.message));
            return 1;
        }
        sharedDocs << r.id;
    }
    const QString counters = QStringLiteral("SELECT dh_ysk, dh_yfk, dh_sk FROM PH");
    qint64 before[3];
    {
        Statement st(conn, counters);
        st.next();
        for (int k = 0; k < 3; ++k)
            before[k] = st.int64(k);
    }
    const qint64 lastIdBefore = scalarOf(conn, QStringLiteral("SELECT max(id) FROM sfk"));

    // The reader: its rows read whole now, followed by the journal from here on.
    Reader reader(conn);
    const QList<AgingRange> ranges = AgingRanges::load(conn);
    const QDate from(2000, 1, 1), to = QDate::currentDate(), asOf = QDate::currentDate();
    double firstRead = bench::elapsedMs([&] { test::figuresByRules(reader.sources(), from, to, asOf, ranges); });
    std::printf("reader's first read of the statistics and aging: %.0f ms\n", firstRead);

    // The clerks.
    const QString logs = dir + QStringLiteral("/load-logs");
    QDir(logs).removeRecursively();
    QDir().mkpath(logs);
    std::vector<std::unique_ptr<QProcess>> clerks;
    QElapsedTimer run;
    run.start();
    for (int i = 0; i < o.clerks; ++i) {
        QList<qint64> own;
        for (int k = 0; k < 3; ++k)
            own << 7 + (i * 3 + k) % std::max<qint64>(1, partners - 7);
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Over the network with its password, as a clerk at another computer signs in.
        p->start(self, {QStringLiteral("--clerk"),
                        QString::number(i),
                        QStringLiteral("--log"),
                        logs + QStringLiteral("/clerk-%1.log").arg(i),
                        QStringLiteral("--host"),
                        QStringLiteral("127.0.0.1"),
                        QStringLiteral("--port"),
                        QString::number(books.port),
                        QStringLiteral("--database"),
                        books.database,
                        QStringLiteral("--user"),
                        clerkName(i),
                        QStringLiteral("--docs"),
                        QString::number(o.docs),
                        QStringLiteral("--settlements"),
                        QString::number(o.settlements),
                        QStringLiteral("--shared-partners"),
                        idText(shared),
                        QStringLiteral("--shared-docs"),
                        idText(sharedDocs),
                        QStringLiteral("--own-partners"),
                        idText(own),
                        QStringLiteral("--goods"),
                        QString::number(goods),
                        QStringLiteral("--seed"),
                        QString::number(o.seed)});
        clerks.push_back(std::move(p));
    }
    const auto logOf = [&](int i) { return logs + QStringLiteral("/clerk-%1.log").arg(i); };
    bool killed = false, restarted = false;
    int follows = 0;
    double slowestFollow = 0;
    QElapsedTimer sinceFollow;
    sinceFollow.start();
    QList<int> killedClerks;
    struct
    {
        bool checked = false;
        QStringList without; // clerks signed in and still working whose computer holds nothing
        QString refusal;     // what an operation needing the books alone was told meanwhile
    } holds;
    for (;;) {
        // A clerk's end is heard through the event loop.
        QCoreApplication::processEvents();
        bool running = false;
        for (const auto &p : clerks)
            running = running || p->state() != QProcess::NotRunning;
        if (!running)
            break;
        QThread::msleep(500);
        // Once every clerk has signed in: each holds the books shared, so an operation that
        // needs them alone is refused, naming the computers.
        if (!holds.checked) {
            bool all = true;
            for (int i = 0; i < o.clerks; ++i)
                all = all && !signedInAs(logOf(i)).isEmpty();
            if (all) {
                const QStringList others = ServerExclusive::othersSignedIn(conn);
                for (int i = 0; i < o.clerks; ++i)
                    if (clerks[size_t(i)]->state() != QProcess::NotRunning && !others.contains(computerOfClerk(i)))
                        holds.without << computerOfClerk(i);
                holds.refusal = ServerExclusive::acquire(conn);
                if (holds.refusal.isEmpty())
                    ServerExclusive::release(conn);
                holds.checked = true;
            }
        }
        // Two clerks killed at a third of their documents, the server stopped at once and
        // started again at half of all.
        if (!killed && holds.checked && countSaves(logOf(0)) >= o.docs / 3 && countSaves(logOf(1)) >= o.docs / 3) {
            for (const int i : {0, 1}) {
                ::kill(pid_t(clerks[size_t(i)]->processId()), SIGKILL);
                killedClerks << i;
            }
            killed = true;
            std::printf("clerks 0 and 1 killed at %.1f s\n", double(run.elapsed()) / 1000);
        }
        int saves = 0;
        for (int i = 2; i < o.clerks; ++i)
            saves += countSaves(logOf(i));
        if (killed && !restarted && saves >= (o.clerks - 2) * o.docs / 2) {
            QElapsedTimer down;
            down.start();
            if (!server.restartAtOnce()) {
                std::fprintf(stderr, "the server did not start again: %s\n", qPrintable(server.output()));
                return 1;
            }
            restarted = true;
            std::printf("server stopped at once and started again at %.1f s (%.1f s down)\n",
                        double(run.elapsed()) / 1000, double(down.elapsed()) / 1000);
        }
        // The reader follows what the clerks committed, every other second as a clerk's
        // statistics window open beside his work might.
        if (follows > 0 && sinceFollow.elapsed() < 2000)
            continue;
        sinceFollow.start();
        try {
            slowestFollow =
                std::max(slowestFollow,
                         bench::elapsedMs([&] { test::figuresByRules(reader.sources(), from, to, asOf, ranges); }));
            ++follows;
        } catch (const DbError &) {
            // The server is down: the link opens again (hold included) at the next refresh.
        }
    }
    for (const auto &p : clerks)
        p->waitForFinished(-1);
    const double runSeconds = double(run.elapsed()) / 1000;
    if (!restarted) {
        // A run too short to reach the half: the restart still happens, after the clerks.
        server.restartAtOnce();
        std::printf("server restarted after the clerks (the run ended before half of it)\n");
    }
    {
        ClerkRole role = ClerkRole::Clerk;
        if (const QString refused = signInAsTheProgram(conn, books, &role); !refused.isEmpty()) {
            std::fprintf(stderr, "the mover cannot sign in again: %s\n", qPrintable(refused));
            return 1;
        }
    }

    // ------------------------------------------------------------ what the clerks did
    struct Told
    {
        QSet<qint64> saved, deleted, intents;
        QSet<QString> indoubtCommitted;
        QMap<QString, int> outcomes; // action/outcome → count
    };
    std::vector<Told> told(size_t(o.clerks));
    std::vector<double> saveMs;
    // Each refusal or failure once per reason: the document numbers it names counted
    // together, the first of them kept as an example.
    QMap<QString, int> messages;
    QMap<QString, QString> examples;
    const QRegularExpression number(QStringLiteral("[A-Z]{2}[0-9]{8}"));
    const auto tally = [&](QString text) {
        const QString named = number.match(text).captured();
        text.replace(number, QStringLiteral("<单号>"));
        if (!messages.contains(text) && !named.isEmpty())
            examples[text] = named;
        messages[text]++;
    };
    QSet<QString> editsDone;
    qint64 documentsSaved = 0, settlementsSaved = 0;
    for (int i = 0; i < o.clerks; ++i) {
        Told &t = told[size_t(i)];
        for (const Action &a : readLog(logOf(i))) {
            t.outcomes[a.action + u'/' + a.outcome]++;
            const QStringList w = a.what.split(u' ');
            if ((a.action == QLatin1String("save") || a.action == QLatin1String("settle"))) {
                saveMs.push_back(a.ms);
                if (a.outcome == QLatin1String("done")) {
                    t.saved.insert(w.value(1).toLongLong());
                    (a.action == QLatin1String("save") ? documentsSaved : settlementsSaved)++;
                } else {
                    tally(a.action + QStringLiteral(" ") + a.outcome + QStringLiteral(": ")
                          + w.mid(1).join(u' ').left(60));
                }
            } else if (a.action == QLatin1String("edit")) {
                if (a.outcome == QLatin1String("done"))
                    editsDone.insert(w.value(0));
                else
                    tally(QStringLiteral("edit ") + a.outcome + QStringLiteral(": ") + w.mid(2).join(u' ').left(60));
            } else if (a.action == QLatin1String("delete")) {
                if (a.outcome == QLatin1String("done"))
                    t.deleted.insert(w.value(0).toLongLong());
                else
                    tally(QStringLiteral("delete ") + a.outcome + QStringLiteral(": ") + w.mid(2).join(u' ').left(60));
            } else if (a.action == QLatin1String("intent")) {
                t.intents.insert(w.value(0).toLongLong());
            } else if (a.action == QLatin1String("indoubt") && a.outcome == QLatin1String("committed")) {
                t.indoubtCommitted.insert(w.value(0));
                t.saved.insert(w.value(1).toLongLong());
            }
        }
    }

    std::printf("\n%d clerks (seed %u), %d documents and %d settlements each; %.1f s of work\n", o.clerks, o.seed,
                o.docs, o.settlements, runSeconds);
    std::printf("saved: %lld documents, %lld settlements: %.1f documents a second\n", documentsSaved, settlementsSaved,
                double(documentsSaved + settlementsSaved) / runSeconds);
    std::printf("save times: median %.1f ms, 95%% %.1f ms, 99%% %.1f ms, slowest %.1f ms\n", percentile(saveMs, 0.5),
                percentile(saveMs, 0.95), percentile(saveMs, 0.99), percentile(saveMs, 1.0));
    std::printf("reader: %d refreshes following the journal, slowest %.1f ms\n", follows, slowestFollow);
    std::printf("per clerk (action/outcome: count):\n");
    for (int i = 0; i < o.clerks; ++i) {
        QStringList parts;
        for (auto it = told[size_t(i)].outcomes.cbegin(); it != told[size_t(i)].outcomes.cend(); ++it)
            parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        std::printf("  clerk %d, %s%s: %s\n", i, qPrintable(ClerkRoleName(roleOfClerk(i))),
                    killedClerks.contains(i) ? " (killed)" : "", qPrintable(parts.join(QStringLiteral(", "))));
    }
    std::printf("refusals and failures the clerks were told:\n");
    for (auto it = messages.cbegin(); it != messages.cend(); ++it)
        std::printf("  %5d  %s%s\n", it.value(), qPrintable(it.key()),
                    examples.contains(it.key()) ? qPrintable(QStringLiteral(" (first: %1)").arg(examples[it.key()]))
                                                : "");

    // ------------------------------------------------------------ the books
    std::printf("\nchecks:\n");
    {
        QStringList wrong;
        int asClerk = 0;
        for (int i = 0; i < o.clerks; ++i) {
            const QString role = signedInAs(logOf(i)).section(u' ', 0, 0);
            asClerk += role == ClerkRoleName(ClerkRole::Clerk) ? 1 : 0;
            if (role != ClerkRoleName(roleOfClerk(i)))
                wrong << QStringLiteral("%1 %2").arg(clerkName(i), role.isEmpty() ? QStringLiteral("-") : role);
        }
        check(wrong.isEmpty() && asClerk >= 2,
              QStringLiteral("clerks signed in with the role the server gave their accounts (%1 业务员, %2 管理员; "
                             "otherwise: %3)")
                  .arg(asClerk)
                  .arg(o.clerks - asClerk)
                  .arg(wrong.isEmpty() ? QStringLiteral("none") : wrong.join(QStringLiteral(", "))));
    }
    check(holds.checked && holds.without.isEmpty() && !holds.refusal.isEmpty(),
          QStringLiteral("every clerk signed in held the books shared (%1 without the hold); the books to one "
                         "alone meanwhile: %2")
              .arg(holds.checked ? QString::number(holds.without.size()) : QStringLiteral("not every clerk signed in,"))
              .arg(holds.refusal.isEmpty() ? QStringLiteral("granted") : QStringLiteral("refused, ") + holds.refusal));
    {
        Statement st(conn, counters);
        st.next();
        const DocumentKind kinds[3] = {DocumentKind::Shipment, DocumentKind::Purchase, DocumentKind::Settlement};
        QSet<qint64> deletedAnyhow;
        for (const Told &t : told)
            for (const qint64 id : t.intents)
                deletedAnyhow.insert(id);
        for (int k = 0; k < 3; ++k) {
            const qint64 after = st.int64(k);
            const QString kind = DocumentKindName(kinds[k]);
            QSet<QString> present;
            qint64 duplicates = 0;
            Statement numbers(conn, QStringLiteral("SELECT 单号, count(*) FROM sfk WHERE 类别=? GROUP BY 单号"));
            numbers.bind(1, Value(kind));
            while (numbers.next()) {
                present.insert(numbers.text(0));
                duplicates += numbers.int64(1) > 1 ? 1 : 0;
            }
            QSet<QString> deletedNumbers, deletedDone;
            for (int i = 0; i < o.clerks; ++i)
                for (const Action &a : readLog(logOf(i))) {
                    if (a.action == QLatin1String("intent"))
                        deletedNumbers.insert(a.what.section(u' ', 1, 1));
                    if (a.action == QLatin1String("delete") && a.outcome == QLatin1String("done"))
                        deletedDone.insert(a.what.section(u' ', 1, 1));
                }
            qint64 gaps = 0, beyond = 0;
            QStringList missing;
            for (qint64 n = before[k] + 1; n <= after; ++n) {
                const QString number = ProposedNumber(DocumentNumberPrefix(kinds[k]), n - 1); // the n-th
                if (!present.contains(number) && !deletedNumbers.contains(number)) {
                    ++gaps;
                    if (missing.size() < 5)
                        missing << number;
                }
            }
            if (!missing.isEmpty())
                std::printf("    missing: %s\n", qPrintable(missing.join(QStringLiteral(", "))));
            // A number is taken from the counter when its document is saved, so a deleted
            // document's number never comes back: one stored again (a number proposed before
            // another clerk saved and deleted a document under it) is a fault, and so is the
            // counter's number it left unused.
            QStringList takenAgain;
            for (const QString &n : deletedDone)
                if (n.startsWith(DocumentNumberPrefix(kinds[k])) && present.contains(n))
                    takenAgain << n;
            takenAgain.sort();
            if (!takenAgain.isEmpty())
                std::printf("    stored again: %s\n", qPrintable(takenAgain.mid(0, 5).join(QStringLiteral(", "))));
            beyond = scalarOf(conn, QStringLiteral("SELECT count(*) FROM sfk WHERE 类别='%1' AND 单号>'%2'")
                                        .arg(kind, ProposedNumber(DocumentNumberPrefix(kinds[k]), after - 1)));
            check(duplicates == 0 && gaps == 0 && takenAgain.isEmpty() && beyond == 0,
                  QStringLiteral("%1: numbers %2..%3 handed out, %4 twice, %5 missing without a deletion, %6 of a "
                                 "deleted document stored again, %7 past the counter")
                      .arg(kind)
                      .arg(before[k] + 1)
                      .arg(after)
                      .arg(duplicates)
                      .arg(gaps)
                      .arg(takenAgain.size())
                      .arg(beyond));
        }
    }
    check(scalarOf(conn, QStringLiteral("SELECT count(*) FROM (SELECT sfid_mx FROM jzmx GROUP BY sfid_mx HAVING "
                                        "count(*)>1) AS twice"))
              == 0,
          QStringLiteral("no document linked twice"));
    const qint64 unequal = scalarOf(
        conn, QStringLiteral("SELECT count(*) FROM sfk s LEFT JOIN (SELECT sf_id, sum(je) AS t FROM kcmx GROUP BY "
                             "sf_id) AS k ON k.sf_id=s.id WHERE s.类别 IN ('出货','进货') AND "
                             "coalesce(k.t,0)<>s.应收款金额（出货）+s.结帐、应付款金额（进货）"));
    const qint64 bare = scalarOf(conn, QStringLiteral("SELECT count(*) FROM sfk s WHERE s.类别 IN ('出货','进货') AND "
                                                      "s.id>%1 AND NOT EXISTS (SELECT 1 FROM kcmx WHERE sf_id=s.id)")
                                           .arg(lastIdBefore));
    check(unequal == 0 && bare == 0, QStringLiteral("every header equal to its lines (%1 unequal, %2 new ones without "
                                                    "lines)")
                                         .arg(unequal)
                                         .arg(bare));
    const QString netOffSql =
        QStringLiteral("FROM sfk s WHERE s.类别='结帐' AND s.结帐、应付款金额（进货）<>"
                       "coalesce((SELECT sum(CASE d.类别 WHEN '出货' THEN coalesce(j.结帐金额, "
                       "d.应收款金额（出货）) WHEN '进货' THEN -coalesce(j.结帐金额, d.结帐、应付款金额（进货）) "
                       "END) FROM jzmx j JOIN sfk d ON d.id=j.sfid_mx WHERE j.sf_id=s.id), 0)");
    const qint64 netOff = scalarOf(conn, QStringLiteral("SELECT count(*) ") + netOffSql);
    check(netOff == 0, QStringLiteral("every settlement equal to the net of what it links (%1 not)").arg(netOff));
    if (netOff > 0) {
        Statement which(conn, QStringLiteral("SELECT s.id, s.单号, s.备注 ") + netOffSql + QStringLiteral(" LIMIT 5"));
        while (which.next())
            std::printf("    %lld %s %s\n", static_cast<long long>(which.int64(0)), qPrintable(which.text(1)),
                        qPrintable(which.text(2)));
    }
    const qint64 orphans = scalarOf(
        conn, QStringLiteral("SELECT (SELECT count(*) FROM kcmx k WHERE NOT EXISTS (SELECT 1 FROM sfk WHERE "
                             "sfk.id=k.sf_id)) + (SELECT count(*) FROM jzmx j WHERE NOT EXISTS (SELECT 1 FROM sfk "
                             "WHERE sfk.id=j.sf_id) OR NOT EXISTS (SELECT 1 FROM sfk WHERE sfk.id=j.sfid_mx))"));
    check(orphans == 0, QStringLiteral("no line or link without its document (%1)").arg(orphans));
    {
        // The rules the books keep themselves on every write, over the books as they ended.
        const QString fault = BooksCheck::firstFault(conn);
        check(fault.isEmpty(), QStringLiteral("the books keep their own rules%1")
                                   .arg(fault.isEmpty() ? QString() : QStringLiteral(": ") + fault));
    }

    // Each clerk's books as it was told: what it saved and did not delete is there, and
    // nothing else of its own; a killed clerk may have one save it never heard of.
    for (int i = 0; i < o.clerks; ++i) {
        const Told &t = told[size_t(i)];
        QSet<qint64> inBooks;
        Statement st(conn, QStringLiteral("SELECT id FROM sfk WHERE 备注 LIKE 'L%1-%'").arg(i));
        while (st.next())
            inBooks.insert(st.int64(0));
        QSet<qint64> expected = t.saved;
        expected.subtract(t.deleted);
        QSet<qint64> missing = expected, unheard = inBooks;
        missing.subtract(inBooks);
        unheard.subtract(expected);
        // A deletion whose outcome a killed clerk never heard.
        for (const qint64 id : t.intents)
            missing.remove(id);
        const bool wasKilled = killedClerks.contains(i);
        check(missing.isEmpty() && unheard.size() <= (wasKilled ? 1 : 0),
              QStringLiteral("clerk %1: %2 documents in the books as told; %3 told saved but missing, %4 never told")
                  .arg(i)
                  .arg(inBooks.size())
                  .arg(missing.size())
                  .arg(unheard.size()));
    }
    {
        // An edit refused wrote nothing: each shared document carries a done edit's mark or its own.
        qint64 strange = 0;
        Statement st(conn, QStringLiteral("SELECT 备注 FROM sfk WHERE id IN (%1)").arg(idText(sharedDocs)));
        while (st.next())
            if (!st.text(0).startsWith(QStringLiteral("共同修改")) && !editsDone.contains(st.text(0)))
                ++strange;
        check(strange == 0, QStringLiteral("shared documents: every mark is of an edit its clerk was told was saved "
                                           "(%1 not)")
                                .arg(strange));
    }

    // The reader, having followed the journal throughout, against plain SQL; then a reader
    // that reads everything afresh.
    {
        const int wholeBefore = reader.wholeReads();
        QStringList followed;
        const double ms =
            bench::elapsedMs([&] { followed = test::figuresByRules(reader.sources(), from, to, asOf, ranges); });
        const QStringList bySql = test::figuresBySql(conn, from, to, asOf, ranges);
        check(followed == bySql, QStringLiteral("statistics and aging followed by the journal equal plain SQL (%1 "
                                                "partners aged, last refresh %2 ms; whole reads %3 → %4)")
                                     .arg(followed.size() - 4)
                                     .arg(ms, 0, 'f', 1)
                                     .arg(wholeBefore)
                                     .arg(reader.wholeReads()));
        if (followed != bySql)
            for (qsizetype i = 0; i < std::min(followed.size(), bySql.size()); ++i)
                if (followed[i] != bySql[i]) {
                    std::printf("    first difference, line %lld:\n      rules %s\n      SQL   %s\n", (long long)i,
                                qPrintable(followed[i].left(200)), qPrintable(bySql[i].left(200)));
                    break;
                }
        Reader fresh(conn);
        check(test::figuresByRules(fresh.sources(), from, to, asOf, ranges) == bySql,
              QStringLiteral("a reader reading everything afresh equals plain SQL"));
    }
    std::printf("\n%s (%.0f s in all)\n", failures ? "CHECKS FAILED" : "all checks passed",
                double(wall.elapsed()) / 1000);
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QLatin1String("--clerk")))
        return Clerk(args).run();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return runAll(readOptions(args), app.applicationFilePath());
}
