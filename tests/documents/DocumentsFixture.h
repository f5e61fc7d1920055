// A data file with the small sample and the data module on it, standing as the
// business window leaves it before an editor opens: one partner's document list
// loaded, the goods list open for the line lookups. Helpers start new documents
// as the 添加 commands do, type lines, and read the data file with plain SQL.
#pragma once

#include "BaseQueries.h"
#include "Connection.h"
#include "Dataset.h"
#include "DocumentNumber.h"
#include "DocumentStart.h"
#include "OneValue.h"
#include "ProgramSession.h"
#include "SampleData.h"
#include "Schema.h"
#include "Statement.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "yw.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace kvl::test {

class DocumentsData
{
public:
    DocumentsData()
    {
        session().setAppDir(m_dir.path() + u'/');
        Schema::createDataFile(session().appDir() + "KVL.DTA", QStringLiteral("示例商贸"));
        {
            Connection c;
            c.connect(session().appDir() + "KVL.DTA", Schema::databasePassword());
            SampleData::write(c, SampleData::small());
        }
        m_dm = std::make_unique<TDataModKvl>();
        dm().DataKcsp.close();
        dm().DataKcsp.setSql(QStringLiteral("select * from 商品资料 order by id"));
        dm().DataKcsp.open();
        openPartner(partner);
    }

    TDataModKvl &dm() { return *m_dm; }
    Connection &conn() { return m_dm->ConKVL; }

    void openPartner(qint64 id)
    {
        Dataset &s = dm().DataSfk;
        s.close();
        s.setSql(BaseQueries::dataSfk() + QStringLiteral(" where sfk.dw_id=:Vdw_id order by sfk.id"));
        s.setParam(QStringLiteral("Vdw_id"), Value::integer(id));
        s.open();
    }

    // As 添加 › 出货 or 进货 does, and as 修改 opens the current document.
    void startNew(DocumentKind kind) { StartNewDocument(kind, partner); }
    void startEdit(qint64 id)
    {
        QVERIFY(dm().DataSfk.locate(QStringLiteral("id"), Value::integer(id)));
        StartEditDocument(partner);
    }

    // Types one line into the line being edited, then starts the next one.
    void typeLine(qint64 goodsId, qint64 sl, qint64 dj, qint64 je, bool next = true)
    {
        Dataset &l = dm().DataKcmx;
        if (l.state() == Dataset::State::Browse)
            l.append();
        if (goodsId)
            l.setValue(QStringLiteral("kcsp_id"), Value::integer(goodsId));
        if (sl >= 0)
            l.setValue(QStringLiteral("sl"), Value::money(sl));
        if (dj >= 0)
            l.setValue(QStringLiteral("dj"), Value::money(dj));
        if (je >= 0)
            l.setValue(QStringLiteral("je"), Value::money(je));
        l.post();
        if (next)
            l.append();
    }

    qint64 scalar(const QString &sql) { return test::scalar(conn(), sql); }
    QString text(const QString &sql) { return textOf(conn(), sql); }

    qint64 partner = 1;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDataModKvl> m_dm;
};

// 办理业务 as the side bar opens it, filling `panel` (1000 x 700), freed when it closes.
inline TFMyw *openBusinessWindow(QWidget &panel)
{
    panel.resize(1000, 700);
    auto *w = new TFMyw(&panel);
    w->setAttribute(Qt::WA_DeleteOnClose);
    WorkingWindows::placeIn(w, &panel);
    w->openWithDefaults(QDate::currentDate());
    return w;
}

} // namespace kvl::test
