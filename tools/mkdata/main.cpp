// kvl-mkdata DIR [--company NAME] [--login-password TEXT] [--sample small|large]: writes
// DIR/KVL.DTA with the report templates. kvl-mkdata DIR --add-templates: gives an existing DIR/KVL.DTA the
// templates it lacks.
#include "Connection.h"
#include "FreshDataFile.h"
#include "OwnerOnly.h"
#include "PasswordHash.h"
#include "ReportTemplates.h"
#include "SampleData.h"
#include "Schema.h"
#include "Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

using namespace kvl;

// Exits with code 2 for bad arguments, apart from code 1, which means a file or database failure.
static int usage()
{
    fputs("usage: kvl-mkdata DIR [--company NAME] [--login-password TEXT] [--sample small|large]\n"
          "       kvl-mkdata DIR --add-templates\n", stderr);
    return 2;
}

// A data file made before the templates were part of every fresh file, or before
// some of them were: it gets the templates it lacks by name, and keeps the others.
static int addTemplates(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        fprintf(stderr, "kvl-mkdata: %s does not exist\n", qPrintable(path));
        return 1;
    }
    qint64 before = 0, after = 0;
    try {
        Connection conn;
        conn.connect(path, Schema::databasePassword());
        // Gives 0 if the query yields no row, so the before/after difference still works out.
        auto count = [&conn] {
            Statement st(conn, QStringLiteral("SELECT count(*) FROM report"));
            return st.next() ? st.int64(0) : 0;
        };
        before = count();
        ReportTemplates::store(conn);
        after = count();
    } catch (const DbError &e) {
        fprintf(stderr, "kvl-mkdata: %s\n", qPrintable(e.message()));
        return 1;
    }
    // Equal counts mean the store call added no row; otherwise the difference is the number newly
    // stored, e.g. 3 before and 7 after prints 4.
    if (after == before)
        printf("%s already holds the report templates; left as it is\n", qPrintable(path));
    else
        printf("%lld report templates stored into %s\n", after - before, qPrintable(path));
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString dir, company = FreshDataFile::defaultCompanyName(), sample, loginPassword;
    bool templatesOnly = false;
    // An option that takes a value consumes the next argument only when one exists. A trailing
    // "--company" with nothing after it falls to the "--" branch and prints usage, and so does a
    // second plain argument after DIR.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--add-templates"))
            templatesOnly = true;
        else if (args[i] == QLatin1String("--company") && i + 1 < args.size())
            company = args[++i];
        else if (args[i] == QLatin1String("--login-password") && i + 1 < args.size())
            loginPassword = args[++i];
        else if (args[i] == QLatin1String("--sample") && i + 1 < args.size())
            sample = args[++i];
        else if (args[i].startsWith(QLatin1String("--")) || !dir.isEmpty())
            return usage();
        else
            dir = args[i];
    }
    if (dir.isEmpty() || (!sample.isEmpty() && sample != QLatin1String("small") && sample != QLatin1String("large")))
        return usage();
    // With --add-templates, only --sample is rejected. --company and --login-password are accepted
    // but not used.
    if (templatesOnly)
        return sample.isEmpty() ? addTemplates(QDir(dir).filePath(QStringLiteral("KVL.DTA"))) : usage();
    // The folder is created before the existence check, so an existing KVL.DTA is never
    // overwritten, even if the folder was already there.
    if (!OwnerOnly::makePath(dir)) {
        fprintf(stderr, "kvl-mkdata: cannot create folder %s\n", qPrintable(dir));
        return 1;
    }
    const QString path = QDir(dir).filePath(QStringLiteral("KVL.DTA"));
    if (QFileInfo::exists(path)) {
        fprintf(stderr, "kvl-mkdata: %s already exists; it is left as it is\n", qPrintable(path));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    try {
        FreshDataFile::create(path, company);
        Connection conn;
        conn.connect(path, Schema::databasePassword());
        // An empty --login-password leaves the PH row as the fresh file wrote it.
        if (!loginPassword.isEmpty()) {
            // Kept as the login keeps it: as its hash, never as typed.
            Statement st(conn, QStringLiteral("UPDATE PH SET pass=?"));
            st.bind(1, Value(PasswordHash::hashed(loginPassword)));
            st.exec();
        }
        if (!sample.isEmpty())
            SampleData::write(conn, sample == QLatin1String("large") ? SampleData::large() : SampleData::small());
    } catch (const DbError &e) {
        fprintf(stderr, "kvl-mkdata: %s\n", qPrintable(e.message()));
        // Removing the partly written file lets a rerun pass the "already exists" check. Only
        // DbError is caught here; other exceptions leave the file in place.
        QFile::remove(path);
        return 1;
    }
    // The elapsed milliseconds are shown to one decimal second, e.g. 2345 ms prints "2.3 s".
    printf("%s written in %.1f s\n", qPrintable(path), t.elapsed() / 1000.0);
    return 0;
}
