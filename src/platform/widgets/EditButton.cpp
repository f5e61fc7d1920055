// The button is a trailing action of the line edit, drawn in code as three dots.
#include "EditButton.h"

#include "EnterAsTab.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace kvl {

namespace {

// Drawn at scales 1 and 2 so high-density screens get a sharp 32-pixel image; the dots sit at x
// 3.5, 8 and 12.5 on a 16-unit square.
QIcon dotsIcon(const QColor &color)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pm(16 * scale, 16 * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(3.5 + i * 4.5, 10.5), 1.4, 1.4);
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

// The button is a child of the edit, and its dots take the edit's text colour as it is at
// construction.
EditButton::EditButton(QLineEdit *edit)
    : QObject(edit)
    , m_edit(edit)
    , m_action(edit->addAction(dotsIcon(edit->palette().color(QPalette::Text)), QLineEdit::TrailingPosition))
{
    m_action->setText(QStringLiteral("选择"));
    m_action->setToolTip(QStringLiteral("选择 F4"));
    connect(m_action, &QAction::triggered, this, &EditButton::trigger);
    edit->installEventFilter(this);
}

void EditButton::setEnterTriggers(bool on)
{
    m_enter = on;
    // EnterAsTab is told the edit wants Enter, so the filter below gets the key instead of it
    // moving the focus.
    EnterAsTab::setWantsEnter(m_edit, on);
}

void EditButton::trigger()
{
    // Every way of pressing ends here, so a disabled edit or a pressable that says no blocks
    // clicks, F4, Enter and double clicks alike.
    if (m_edit->isEnabled() && (!m_pressable || m_pressable()))
        emit clicked();
}

bool EditButton::eventFilter(QObject *watched, QEvent *event)
{
    // Only the edit's own events are handled; anything else passes.
    if (watched != m_edit)
        return false;
    // The picker is a modal dialog: it opens after the key or click has been handled,
    // never inside this filter.
    const auto postTrigger = [this] { QMetaObject::invokeMethod(this, &EditButton::trigger, Qt::QueuedConnection); };
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The double click is consumed, so the edit does not also select a word.
        postTrigger();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is dropped so keypad Enter counts, while Shift, Ctrl or Alt with the
        // key leave it to the edit.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_F4 && mods == Qt::NoModifier) {
            postTrigger();
            return true;
        }
        if (m_enter && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            postTrigger();
            return true;
        }
    }
    // All other events reach the edit unchanged.
    return false;
}

} // namespace kvl
