// The program's main window on a fresh data file with its report templates, as the
// start-up leaves it, for tests of what the main window and its working windows show.
#pragma once

#include "CoreTestData.h"
#include "ReportTemplates.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "main.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <memory>

namespace kvl::test {

struct MainWindowOnFile
{
    std::unique_ptr<CoreTestData> data;
    std::unique_ptr<TDataModKvl> module;
    QPointer<TFMmain> main;

    // False when the data module did not connect; nothing is shown then.
    bool start()
    {
        data = std::make_unique<CoreTestData>();
        data->create(QStringLiteral("测试商贸公司"), {}, true);
        module = std::make_unique<TDataModKvl>();
        if (!session().connected())
            return false;
        ReportTemplates::store(module->ConKVL);
        main = new TFMmain;
        main->resize(1100, 760);
        main->show();
        return true;
    }

    void stop()
    {
        WorkingWindows::closeAll();
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        module.reset();
        data.reset();
    }
};

} // namespace kvl::test
