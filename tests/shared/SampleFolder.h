// A temporary folder serving as the program's folder (session().appDir()), with a data file KVL.DTA
// of the small sample business written as kvl-mkdata writes it, and the data module
// opened on it as the program opens it.
#pragma once

#include "Connection.h"
#include "ProgramSession.h"
#include "SampleData.h"
#include "Schema.h"
#include "datakvl.h"

#include <QTemporaryDir>

#include <memory>

namespace kvl::test {

struct SampleFolder
{
    QTemporaryDir dir;
    std::unique_ptr<TDataModKvl> dm;

    SampleFolder()
    {
        session().setAppDir(dir.path() + QLatin1Char('/'));
        Schema::createDataFile(session().appDir() + QStringLiteral("KVL.DTA"), QStringLiteral("公司"));
        {
            Connection c;
            c.connect(session().appDir() + QStringLiteral("KVL.DTA"), Schema::databasePassword());
            SampleData::write(c, SampleData::small());
        }
        dm = std::make_unique<TDataModKvl>();
    }

    // The program ends and starts again on the same file.
    void restart()
    {
        dm.reset();
        dm = std::make_unique<TDataModKvl>();
    }
};

} // namespace kvl::test
