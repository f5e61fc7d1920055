// The code-table picker the goods dialog reaches through its hook.
#include "Dm_qt.h"

#include "Dataset.h"
#include "HelpTopic.h"
#include "PickMode.h"

namespace kvl {

TFMdm_qt::TFMdm_qt(const QString &table, QWidget *parent)
    : MasterListWindow(ListWindowKind::codeTable(table), parent), m_table(table)
{
    HelpTopic::set(this, QStringLiteral("codetables.html"));
}

std::optional<QString> PickCodeTable(const QString &table, const QString &text, QWidget *caller)
{
    std::optional<QString> chosen;
    // `chosen` is filled only through the callback. It reads the value under the table's own name,
    // which is also the field ListWindowKind::codeTable uses as nameField. If the callback never
    // runs, the optional stays empty and nothing comes back.
    RunPicker([&] { return std::make_unique<TFMdm_qt>(table, caller); }, text, true,
              [&](const Dataset &ds) { chosen = ds.value(table).toString(); });
    return chosen;
}

} // namespace kvl
