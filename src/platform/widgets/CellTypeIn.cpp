// The line over a grid cell that collects typed text.
#include "CellTypeIn.h"

#include "ActionShortcut.h"
#include "DataGrid.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kvl {

CellTypeIn::CellTypeIn(DataGrid *grid, std::function<bool(int)> accepts)
    : QObject(grid)
    , m_grid(grid)
    , m_accepts(std::move(accepts))
{
    // This filter sees the grid's keys and input-method events before the grid does. That is how a
    // first key or composition opens the line instead of reaching the grid.
    grid->installEventFilter(this);
}

void CellTypeIn::open(const QString &text, bool focus)
{
    // With no current cell there is nowhere to put the line, and nothing opens.
    const QModelIndex cell = m_grid->currentIndex();
    if (!cell.isValid())
        return;
    // A child of the viewport, sized to the current cell's visual rectangle at the moment it
    // opens.
    auto *line = new QLineEdit(m_grid->viewport());
    line->setObjectName(QStringLiteral("CellTypeIn"));
    line->setFrame(false);
    line->setGeometry(m_grid->visualRect(cell));
    line->setText(text);
    // Filtering the line lets Return, Enter, Tab, Esc and focus loss end it before the QLineEdit
    // handles them.
    line->installEventFilter(this);
    m_line = line;
    line->show();
    // A false focus leaves the focus on the grid, which a composition in progress needs.
    if (focus)
        line->setFocus(Qt::OtherFocusReason);
}

bool CellTypeIn::compose(QInputMethodEvent *event)
{
    const bool committed = !event->commitString().isEmpty();
    const bool preediting = !event->preeditString().isEmpty();
    // Nothing is open yet. An event that neither commits nor previews text is left to the grid;
    // any other opens the line without the focus and marks the composition as held by the grid.
    if (!m_line) {
        if (!committed && !preediting)
            return false;
        open(QString(), false);
        if (!m_line)
            return false;
        m_composing = true;
    }
    // The line shows the preedit or takes the committed text.
    QCoreApplication::sendEvent(m_line, event);
    // Still composing: the event is consumed and the grid keeps the focus.
    if (preediting)
        return true;
    // The composition is over: committed, the line takes the focus for what follows; given
    // up (Esc to the input method) on an empty line, there is nothing to type into.
    m_composing = false;
    if (m_line->text().isEmpty())
        finish(false, 0);
    else
        m_line->setFocus(Qt::OtherFocusReason);
    return true;
}

void CellTypeIn::answerForGrid(QInputMethodQueryEvent *query) const
{
    // A fresh query with the same flags is put to the line. Its answers are then copied into the
    // grid's query one flag at a time, as setValue takes a single query.
    QInputMethodQueryEvent asked(query->queries());
    QCoreApplication::sendEvent(m_line, &asked);
    for (int bit = 0; bit < 32; ++bit) {
        const auto q = Qt::InputMethodQuery(int(query->queries() & (1u << bit)));
        if (!q)
            continue;
        QVariant v = asked.value(q);
        // Places are the line's; the input method asked the grid.
        const QPoint offset = m_line->mapTo(m_grid, QPoint(0, 0));
        // For example, a cursor rectangle at (3, 2) in a line that sits at (120, 40) in the grid
        // becomes (123, 42).
        if (v.typeId() == QMetaType::QRect)
            v = v.toRect().translated(offset);
        else if (v.typeId() == QMetaType::QRectF)
            v = v.toRectF().translated(offset);
        query->setValue(q, v);
    }
    // Accepted so the grid's own handling of the query does not replace the line's answers.
    query->accept();
}

void CellTypeIn::finish(bool handOver, int key)
{
    if (!m_line)
        return;
    // State is cleared, and the filter removed, before the line is hidden and the grid focused.
    // The focus-out this causes then no longer reaches eventFilter, and a queued finish finds no
    // line and returns.
    QLineEdit *line = m_line;
    const QString text = line->text().trimmed();
    m_line = nullptr;
    m_composing = false;
    line->removeEventFilter(this);
    line->setObjectName(QString());
    line->hide();
    // Deleted later, not at once: finish is reached from inside the line's own event filter while
    // the line is still handling that event.
    line->deleteLater();
    // The grid takes the focus back so its arrow keys and shortcuts work again.
    m_grid->setFocus(Qt::OtherFocusReason);
    // What the window does with the text (a picker, a message) runs after the key, not inside
    // this filter.
    if (handOver && !text.isEmpty())
        QMetaObject::invokeMethod(this, [this, text, key] { emit typed(text, key); }, Qt::QueuedConnection);
}

bool CellTypeIn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_line) {
        // A key bound to one of the grid's enabled actions is left unclaimed in ShortcutOverride,
        // so the window's action fires instead of the line using the key.
        if (event->type() == QEvent::ShortcutOverride
            && IsActionShortcut(m_grid, static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        // On FocusOut, finish is queued, not called, so the line is not torn down while Qt is
        // still delivering the focus change. If the line was already finished by then, the queued
        // call finds m_line null and does nothing.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // The key is consumed, so it does not also reach the line or the grid.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
                finish(true, key);
                return true;
            }
            if (key == Qt::Key_Escape) {
                finish(false, key);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Whatever was typed is dropped: nothing but a choice names the cell's value.
            QMetaObject::invokeMethod(this, [this] { finish(false, 0); }, Qt::QueuedConnection);
        }
        return false;
    }
    // While a composition is held, the grid's input-method events go to the line, and its cursor
    // questions are answered from the line; other grid events pass on.
    if (watched == m_grid && m_composing && m_line) {
        if (event->type() == QEvent::InputMethod)
            return compose(static_cast<QInputMethodEvent *>(event));
        if (event->type() == QEvent::InputMethodQuery) {
            answerForGrid(static_cast<QInputMethodQueryEvent *>(event));
            return true;
        }
        return false;
    }
    // Typing opens the line only with no line open, no cell editor, a grid that is not read-only,
    // and a column the accepts function takes.
    if (watched != m_grid || m_line || m_grid->isEditing() || m_grid->isReadOnly()
        || !m_accepts(m_grid->currentColumn()))
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Shift and keypad are ignored, so capitals and shifted symbols open the line. Ctrl or Alt
        // combinations, spaces and keys with no printable text stay with the grid: "a" opens a
        // line holding "a", Ctrl+C passes.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const QString text = key->text();
        if (mods != Qt::NoModifier || text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
            return false;
        // The first character becomes the line's text; the key is consumed so the grid does not
        // act on it too.
        open(text, true);
        return true;
    }
    // A first composition on the grid opens the line without moving the focus; see compose.
    if (event->type() == QEvent::InputMethod)
        return compose(static_cast<QInputMethodEvent *>(event));
    return false;
}

} // namespace kvl
