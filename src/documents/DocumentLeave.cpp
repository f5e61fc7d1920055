// The questions asked when a document editor closes without saving.
#include "DocumentLeave.h"

#include "Dataset.h"
#include "Messages.h"
#include "Tables.h"

namespace kvl {

namespace {

// A line typed but not yet posted counts as a change of the document.
bool linesChanged(Dataset &lines)
{
    // Inactive lines never count. A line still being typed counts only when it is modified, and
    // posted lines count through pending batch changes.
    return lines.isActive() && (lines.hasPendingChanges() || (lines.state() != Dataset::State::Browse && lines.modified()));
}

} // namespace

bool CanLeaveDocument(Dataset &header, Dataset &lines, bool settled,
                      const std::function<DocumentSaveResult()> &save, QWidget *parent, bool unreadTyping)
{
    const bool changed = unreadTyping || header.modified() || linesChanged(lines);
    // A new document is only ever discarded or kept open; its changes are not asked about.
    if (header.state() == Dataset::State::Insert) {
        if (Messages::question(QStringLiteral("正在添加记录，确定放弃吗？"), parent) != QMessageBox::Yes)
            return false;
        header.cancel();
    } else if (changed && !settled) {
        switch (Messages::questionWithCancel(QStringLiteral("当前数据已经更改，保存吗？"), parent)) {
        case QMessageBox::Yes:
            // When the changes are only in the lines, rewriting the number marks the header
            // modified, so the save does not stop early as unchanged.
            if (!header.modified() && header.state() != Dataset::State::Browse)
                header.setValue(Sfk::number, header.value(Sfk::number));
            if (!save().closes())
                return false;
            break;
        case QMessageBox::No:
            header.cancel();
            break;
        default:
            return false;
        }
    } else {
        // Unchanged or settled: the edits are dropped without a question.
        header.cancel();
    }
    // Every path that lets the editor close also closes the lines, dropping any that were not
    // posted.
    lines.close();
    return true;
}

bool CanLeaveSettlement(Dataset &header, Dataset &links, const std::function<DocumentSaveResult()> &save,
                        QWidget *parent, bool unreadTyping)
{
    return CanLeaveDocument(header, links, false, save, parent, unreadTyping);
}

} // namespace kvl
