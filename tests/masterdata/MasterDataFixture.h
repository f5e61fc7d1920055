// What the master-data tests share: a sample folder made afresh for each test function,
// the data module on it, and plain SQL on its file to check what a window stored.
#pragma once

#include "OneValue.h"
#include "ProgramSession.h"
#include "SampleFolder.h"
#include "datakvl.h"

#include <QObject>

#include <memory>

namespace kvl::test {

class MasterDataFixture : public QObject
{
protected:
    std::unique_ptr<SampleFolder> m_folder;
    TDataModKvl *m_dm = nullptr;

    // For init(): whether the data module connected to the new folder's file.
    bool openFolder()
    {
        m_folder = std::make_unique<SampleFolder>();
        m_dm = m_folder->dm.get();
        return session().connected();
    }
    // For cleanup().
    void closeFolder()
    {
        m_dm = nullptr;
        m_folder.reset();
    }

    qint64 scalar(const QString &sql) { return test::scalar(m_dm->ConKVL, sql); }
    QString text(const QString &sql) { return textOf(m_dm->ConKVL, sql); }
    void exec(const QString &sql) { m_dm->ConKVL.exec(sql); }
    // The counter in PH a master table's new ids come from, and the table's row count: the
    // same before and after a dialog that wrote nothing.
    QList<qint64> counterAndRows(const QString &counter, const QString &table)
    {
        return {scalar("SELECT " + counter + " FROM PH"), scalar("SELECT count(*) FROM " + table)};
    }
};

} // namespace kvl::test
