// A clerk at the keyboard for tests that must see the program's real, blocking
// message boxes: a timer presses one key at a time into whatever has the focus
// (the box on screen, or the control under the cursor) and clicks the answer
// asked for when a box waits for one. It notes each box's text as it comes up
// and how many boxes were on screen at once, so a box opened inside another's
// event shows up as two.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <variant>

namespace kvl::test {

class ClerkAtKeyboard : public QObject
{
public:
    struct Key
    {
        int key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    struct Answer
    {
        QMessageBox::StandardButton button;
    };
    // Waits for a box, as an answer does, then presses a key in it (Esc: the box's own escape).
    struct KeyInBox
    {
        int key;
    };
    // Waits for a dialog other than a message box to be on top, then acts on it; boxes it
    // opens are answered by the steps that follow.
    struct Act
    {
        std::function<void(QDialog &)> act;
    };
    using Step = std::variant<Key, Answer, KeyInBox, Act>;

    explicit ClerkAtKeyboard(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(40);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

    // Every step taken and, for a few ticks since, no box on screen (a box posted by
    // the last step comes up a moment after it).
    bool done() const { return m_steps.isEmpty() && boxesShown() == 0 && m_quietTicks >= 3; }

    const QStringList &texts() const { return m_texts; }
    int mostAtOnce() const { return m_mostAtOnce; }

    static int boxesShown()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(w) && w->isVisible())
                ++n;
        return n;
    }

private:
    void tick()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && !m_seen.contains(box)) {
            m_seen << box;
            m_texts << box->text();
        }
        m_mostAtOnce = qMax(m_mostAtOnce, boxesShown());
        m_quietTicks = m_steps.isEmpty() && boxesShown() == 0 ? m_quietTicks + 1 : 0;
        if (m_steps.isEmpty()) {
            // Left over boxes get Enter, their default answer.
            if (box && box->isVisible())
                QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        const Step step = m_steps.first();
        if (const auto *answer = std::get_if<Answer>(&step)) {
            if (!box || !box->isVisible())
                return; // waits for the box
            m_steps.removeFirst();
            if (QAbstractButton *b = box->button(answer->button))
                b->click();
            return;
        }
        if (const auto *press = std::get_if<KeyInBox>(&step)) {
            if (!box || !box->isVisible())
                return;
            m_steps.removeFirst();
            QMetaObject::invokeMethod(
                this,
                [key = press->key, target = QPointer<QMessageBox>(box)] {
                    if (target)
                        QTest::keyClick(target, Qt::Key(key));
                },
                Qt::QueuedConnection);
            return;
        }
        if (const auto *act = std::get_if<Act>(&step)) {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || box)
                return;
            m_steps.removeFirst();
            // Outside the timer's own call, so it ticks on in the boxes the act opens.
            QMetaObject::invokeMethod(
                this,
                [run = act->act, d = QPointer<QDialog>(dialog)] {
                    if (d)
                        run(*d);
                },
                Qt::QueuedConnection);
            return;
        }
        if (!box && !QApplication::activeWindow()) {
            // As the window system does once a box has closed: its window is active again.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && !qobject_cast<QMessageBox *>(w) && !w->testAttribute(Qt::WA_DontShowOnScreen))
                    w->activateWindow();
            return;
        }
        m_steps.removeFirst();
        const Key key = std::get<Key>(step);
        QWidget *to = box && box->isVisible() ? box : QApplication::focusWidget();
        if (!to && QApplication::activeWindow())
            to = QApplication::activeWindow()->focusWidget();
        // Keys are pressed outside the timer's own call too: a box opened while one is
        // handled must not stop the clerk.
        if (to)
            QMetaObject::invokeMethod(
                this,
                [key, target = QPointer<QWidget>(to)] {
                    if (target)
                        QTest::keyClick(target, Qt::Key(key.key), key.modifiers);
                },
                Qt::QueuedConnection);
    }

    QList<Step> m_steps;
    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_seen;
    QStringList m_texts;
    int m_mostAtOnce = 0;
    int m_quietTicks = 0;
};

} // namespace kvl::test
