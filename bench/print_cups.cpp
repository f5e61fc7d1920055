// Prints reports of a data file from the preview through the system's print path to a
// named printer queue, as the user does with 打印 and the print dialog's OK: the
// shipment with the most lines and the unsettled detail list over every year.
// Usage: print_cups DIR PRINTER  (DIR holds KVL.DTA with its templates). For each
// report prints one line: name, pages, seconds until the job was handed to the queue.
#include "ReportCases.h"

#include "ReportLinks.h"
#include "ReportLookup.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>

using namespace kvl;
using namespace kvl::bench;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: print_cups DIR PRINTER\n");
        return 2;
    }
    session().setAppDir(QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/'));
    const QString queue = QString::fromLocal8Bit(argv[2]);
    TDataModKvl dm;
    if (!session().connected())
        return 1;
    dm.DataReport.open();
    for (const char *wanted : {"出货（应收款）单", "未结帐明细表"}) {
        const QString name = QString::fromUtf8(wanted);
        const Case &c = *std::find_if(std::begin(kCases), std::end(kCases), [&](const Case &k) { return name == QString::fromUtf8(k.name); });
        ReportVariables variables;
        load(dm, c.source, variables);
        variables.insert(QStringLiteral("公司名称"), Value(session().companyName()));
        if (!LocateReport(dm.DataReport, name))
            return 1;
        const ReportTemplate tpl = ReportTemplate::fromJson(dm.DataReport.value(QStringLiteral("Template")).toBytes(), name);
        const ReportLinks links(dm);
        ReportPreviewHooks hooks;
        // The print dialog is answered as a user answers it: the queue chosen, OK.
        hooks.runDialog = [&](QDialog *d) {
            auto *pd = qobject_cast<QPrintDialog *>(d);
            if (!pd)
                return int(QDialog::Rejected);
            pd->printer()->setOutputFormat(QPrinter::NativeFormat);
            pd->printer()->setPrinterName(queue);
            return int(QDialog::Accepted);
        };
        ReportPreview preview(tpl, links.registry(), variables, hooks, nullptr, ReportPreview::Layout::WhileShown);
        preview.show();
        while (!preview.document().complete)
            QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        preview.print();
        std::printf("%s\t%d\t%.1f\n", qPrintable(name), int(preview.document().pages.size()), double(t.elapsed()) / 1e3);
        std::fflush(stdout);
    }
    return 0;
}
