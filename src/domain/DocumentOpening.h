// What a document's editor opens on: a new document's proposed number and date,
// the queries of a document's goods lines or settlement links, and the documents
// a settlement may take (the partner's open shipments and purchases) with the sum
// of those picked.
#pragma once

#include "DocumentKind.h"
#include "Money.h"
#include "SettlementNet.h"
#include "Value.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kvl {

class Connection;

// A statement for a dataset: its text, its named parameters, and the filter text
// of the view the picker shows (empty: none).
struct DatasetQuery
{
    QString sql;
    QList<std::pair<QString, Value>> params;
    QString filter;
};

struct DocumentStartValues
{
    QString number; // the number the kind's counter proposes; the counter does not move
    QDate date;     // the day the document is made
};

DocumentStartValues StartDocument(Connection &conn, DocumentKind kind, const QDate &today = QDate::currentDate());

// The stored goods lines of document `id`; its settlement links. Id 0 finds none
// (a new document's empty details).
DatasetQuery DocumentLinesQuery(qint64 id);
DatasetQuery SettlementLinksQuery(qint64 id);
DatasetQuery NoDocumentLinesQuery();
DatasetQuery NoSettlementLinksQuery();

// The base statement of the business window's list: each document with its partner's
// and staff member's names, its open balance and the number of its settlement.
QString DocumentListBaseSql();

// The condition of an open document over sfk joined to 单据未结 by its own name: something
// of it is open (a settlement: its advance), or no settlement took anything of it yet.
QString OpenDocumentCondition();

// The business window's list for a partner: his open shipments and purchases, or
// with `settledToo` every document of his, settlements too; from the day `from`
// when it is valid.
DatasetQuery PartnerDocumentsQuery(qint64 partnerId, bool settledToo, const QDate &from = QDate());

// The base statement of the settlement candidates: each document with what is open of
// it to the settlement :Vsfkid (未结金额, and with its direction 应收款余额), what that
// settlement takes of it (本次结帐金额, with its direction; NULL for nothing), its staff
// member's name and the number of the settlement that holds or closed it.
QString SettlementCandidatesBaseSql();

// The partner's shipments, purchases and advances with something open to the settlement
// (settlementId 0: a new one), what it already takes of them counting as open. The filter
// is the picker's view: the documents not picked, nor held by this settlement.
DatasetQuery SettlementCandidatesQuery(qint64 partnerId, qint64 settlementId = 0);

struct SettlementCandidate
{
    qint64 id = 0;
    QDateTime date;
    QString kind;
    QString number;
    qint64 receivable = 0;    // 应收款金额（出货）
    qint64 payable = 0;       // 结帐、应付款金额（进货）
    QString settlementNumber; // 结帐单号: the settlement that holds it; empty for none
    bool settled = false;     // 结帐
    qint64 open = 0;          // what is open of it to this settlement, in its own direction
    int direction = 0;        // 1: the partner owes it (a shipment, money paid ahead); -1: owed to him

    // What the picker offers: neither marked settled nor held by a settlement.
    bool offered() const { return !settled && settlementNumber.isEmpty(); }
};

// The rows of SettlementCandidatesQuery, in id order.
QList<SettlementCandidate> SettlementCandidates(Connection &conn, qint64 partnerId, qint64 settlementId = 0);

// What the settlement takes of candidate `c`: the part `amount` names, or all that is open
// of it.
SettlementPart PartOf(const SettlementCandidate &c, std::optional<Money> amount = std::nullopt);

// The net amount of the documents picked among `candidates`, each for the part `parts`
// names or, where it names none, all that is open of it: shipments count positive,
// purchases and advances received negative; nullopt when it leaves the range.
std::optional<Money> SettlementCandidatesTotal(const QList<SettlementCandidate> &candidates,
                                               const QList<qint64> &picked, const QHash<qint64, Money> &parts = {});

} // namespace kvl
