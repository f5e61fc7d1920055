// What is open of every document (单据未结), in the shapes its readers need. One
// definition of the amounts behind every shape: a document's amount and direction
// from its own money, what its links take of it, and for a settlement what its own
// links take of others (its advance is the rest).
#pragma once

#include <QString>

namespace kvl::OpenAmountsSql {

// The view as the data file holds it. Each sum is a correlated subquery, so the file's
// engine looks up only the documents a statement joins.
QString fileView();

// The same view on the server. Its planner would run a correlated subquery once for every
// place the view's columns name it (an open amount names both sums twice); as LATERAL
// joins each sum is read once per document, and a statement on a few documents still
// looks up only those.
QString serverView();

// The open amounts of every document at once, for a statement that reads the whole books:
// the same columns as the view but 结帐单号, each sum grouped in one pass over the links.
// A derived table to join in place of the view (name it by the view's name).
QString wholeBooks();

// The direction of the document `alias` names: 1 for what the partner owes (a shipment, money
// paid ahead), -1 for what is owed to him, 0 for a document of no amount.
QString direction(const QString &alias);
// A document's net: what the partner owes (a shipment's amount) less what is owed to him.
QString net(const QString &alias);

// What the own links of a settlement take, each with the direction of the document it
// takes from (the settlement's advance is its money less this): for the one settlement
// `alias` names (0 for none), and for every settlement at once as a derived table of
// (id, v), the settlement's id and its sum.
QString ownLinksOf(const QString &alias);
QString everyOwnLinks();

} // namespace kvl::OpenAmountsSql
