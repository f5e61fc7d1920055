// The data file of a business after ten years, shared by the benchmarks: the
// given path, or a file written once with kvl-mkdata's large sample.
#pragma once

#include "DocumentDraft.h"

#include <QList>
#include <QString>

#include <functional>

namespace kvl {
class Connection;
}

namespace kvl::bench {

// Returns the path of a large sample data file: `path` when it exists, else a
// new one written there (or in a temporary folder kept for the run).
QString largeSample(const QString &path);

// The large sample with a `divisor`-th of its documents and lines (its master data
// whole), at `path` when it exists, else written there.
QString scaledSample(const QString &path, int divisor);

// Saves a new shipment of three lines through the rules, as 保存 in its editor does;
// returns its id (0: refused, with the reason printed).
qint64 saveShipment(Connection &conn);

// `count` lines of the sample's goods from the `offset`th on, each `quantity` at `price` (whole units).
QList<DraftLine> goodsLines(Connection &conn, int count, int offset, int quantity, int price);

double elapsedMs(const std::function<void()> &fn);

} // namespace kvl::bench
