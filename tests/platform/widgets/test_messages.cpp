// The message helper: what a box shows (title, icon, buttons, line breaks) and the answers.
#include "MessageRecorder.h"
#include "Messages.h"
#include "ModalHandlers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTimer>

using namespace kvl;

// These declarations let the two enums serve as data-table columns and be read back with QFETCH.
Q_DECLARE_METATYPE(kvl::MessageKind)
Q_DECLARE_METATYPE(kvl::MessageButtons)

class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    void lineBreaks_data();
    void lineBreaks();
    void transcriptRecordsWhatIsShown();
    void queuedAnswersInOrder();
    void unqueuedQuestionTakesEscapeAnswer();
    void answerNotOfferedIsRefused();
    void recordersNest();
    void realBox_data();
    void realBox();
    void markupStaysText();
    void shortBoxShowsItsTitleWhole_data();
    void shortBoxShowsItsTitleWhole();
};

// Each lone CR becomes a line break, CR LF together becomes one break, and a trailing CR still
// becomes one. For example, "a\r\nb" is shown as "a\nb".
void TestMessages::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << "现在退出系统吗?" << "现在退出系统吗?";
    QTest::newRow("two CRs")
        << "找不到帮助文件，下载最新的帮助文件？\r\r下载的文件请直接拷贝到本系统的运行目录即可。"
        << "找不到帮助文件，下载最新的帮助文件？\n\n下载的文件请直接拷贝到本系统的运行目录即可。";
    QTest::newRow("CRLF is one break") << "a\r\nb" << "a\nb";
    QTest::newRow("trailing") << "a\r" << "a\n";
}

void TestMessages::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // With a recorder active, the warning is recorded with the text as it would be shown, so the
    // test can compare the converted text.
    MessageRecorder rec;
    Messages::warning(text);
    QCOMPARE(rec.texts(), QStringList{shown});
}

void TestMessages::transcriptRecordsWhatIsShown()
{
    MessageRecorder rec;
    Messages::warning(QStringLiteral("此单已经结帐，不能删除！"));
    Messages::information(QStringLiteral("完成"));
    // An answer is queued before the question it answers. Each question takes the next answer in
    // the queue.
    rec.queueAnswer(QMessageBox::Yes);
    QCOMPARE(Messages::question(QStringLiteral("现在退出系统吗?")), QMessageBox::Yes);
    rec.queueAnswer(QMessageBox::Cancel);
    QCOMPARE(Messages::questionWithCancel(QStringLiteral("当前数据已经更改，保存吗？")),
             QMessageBox::Cancel);

    const auto &t = rec.transcript();
    // There is one transcript entry per call: two boxes with only OK, then a YesNo question and a
    // YesNoCancel question.
    QCOMPARE(t.size(), 4);
    for (const ShownMessage &m : t)
        QCOMPARE(m.title, QStringLiteral("《Kavelo》应收应付款管理系统 3.6"));
    QCOMPARE(t[0].kind, MessageKind::Warning);
    QCOMPARE(t[0].buttons, MessageButtons::Ok);
    QCOMPARE(t[1].kind, MessageKind::Information);
    QCOMPARE(t[2].kind, MessageKind::Question);
    QCOMPARE(t[2].buttons, MessageButtons::YesNo);
    QCOMPARE(t[3].buttons, MessageButtons::YesNoCancel);
    QCOMPARE(t[3].answer, QMessageBox::Cancel);
    QVERIFY(t[3].queued);
    // Both queued answers were used up by the two questions, so nothing is left pending.
    QCOMPARE(rec.pendingAnswers(), 0);
}

void TestMessages::queuedAnswersInOrder()
{
    MessageRecorder rec;
    rec.queueAnswer(QMessageBox::No);
    rec.queueAnswer(QMessageBox::Yes);
    // An OK box takes no decision and leaves the queued answers to the questions.
    Messages::warning(QStringLiteral("w"));
    // The first question takes the first queued answer, No, so confirm is false. The second takes
    // Yes.
    QVERIFY(!Messages::confirm(QStringLiteral("q1")));
    QVERIFY(Messages::confirm(QStringLiteral("q2")));
    QCOMPARE(rec.texts(), (QStringList{"w", "q1", "q2"}));
}

void TestMessages::unqueuedQuestionTakesEscapeAnswer()
{
    MessageRecorder rec;
    // With nothing queued, each question returns its escape answer: No when only Yes and No are
    // offered, Cancel when Cancel is offered. Neither is marked as queued.
    QCOMPARE(Messages::question(QStringLiteral("q")), QMessageBox::No);
    QCOMPARE(Messages::questionWithCancel(QStringLiteral("q")), QMessageBox::Cancel);
    QVERIFY(!rec.transcript()[0].queued);
    QVERIFY(!rec.transcript()[1].queued);
}

void TestMessages::answerNotOfferedIsRefused()
{
    MessageRecorder rec;
    rec.queueAnswer(QMessageBox::Cancel);
    // Cancel is not a button of a YesNo question. The recorder must warn with a text matching "not
    // a button", and the test fails if that warning is missing. The question then falls back to
    // its escape answer, No.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a button"));
    QCOMPARE(Messages::question(QStringLiteral("q")), QMessageBox::No);
    QVERIFY(!rec.transcript()[0].queued);
}

void TestMessages::recordersNest()
{
    MessageRecorder outer;
    {
        // The inner recorder takes the messages while it lives. The outer one sees none of them.
        MessageRecorder inner;
        Messages::warning(QStringLiteral("inner"));
        QCOMPARE(inner.texts(), QStringList{"inner"});
    }
    Messages::warning(QStringLiteral("outer"));
    QCOMPARE(outer.texts(), QStringList{"outer"});
    // Once the inner recorder is gone, the outer one is the active recorder again and receives the
    // next message.
    QCOMPARE(MessageRecorder::active(), &outer);
}

// Without a recorder the real QMessageBox runs through the modal runner; a handler clicks it.
void TestMessages::realBox_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<MessageButtons>("buttons");
    // The icon is held as an int so it can be compared with QMessageBox::icon().
    QTest::addColumn<int>("icon");
    // Both caption lists are sorted before comparing, so the order of the buttons does not matter.
    // Only which buttons are offered does.
    QTest::addColumn<QStringList>("captions");
    // click is the standard button the handler presses. show must return the same value.
    QTest::addColumn<int>("click");
    QTest::newRow("warning") << MessageKind::Warning << MessageButtons::Ok
                             << int(QMessageBox::Warning) << QStringList{"确定"}
                             << int(QMessageBox::Ok);
    QTest::newRow("question") << MessageKind::Question << MessageButtons::YesNo
                              << int(QMessageBox::Question) << QStringList{"是(&Y)", "否(&N)"}
                              << int(QMessageBox::No);
    QTest::newRow("three") << MessageKind::Question << MessageButtons::YesNoCancel
                           << int(QMessageBox::Question)
                           << QStringList{"是(&Y)", "否(&N)", "取消"} << int(QMessageBox::Yes);
    QTest::newRow("information") << MessageKind::Information << MessageButtons::Ok
                                 << int(QMessageBox::Information) << QStringList{"确定"}
                                 << int(QMessageBox::Ok);
}

void TestMessages::realBox()
{
    QFETCH(MessageKind, kind);
    QFETCH(MessageButtons, buttons);
    QFETCH(int, icon);
    QFETCH(QStringList, captions);
    QFETCH(int, click);
    ModalHandlers handlers;
    QString title, text;
    QStringList shownCaptions;
    int shownIcon = -1;
    // The handler runs while the box is up. It copies what the box shows into the captured locals
    // before clicking, and the click closes the box so show can return.
    handlers.enqueue([&](QDialog &d) {
        auto &box = static_cast<QMessageBox &>(d);
        title = box.windowTitle();
        text = box.text();
        shownIcon = box.icon();
        for (QAbstractButton *b : box.buttons())
            shownCaptions.append(b->text());
        // button returns null for a standard button the box does not have. Every row therefore
        // clicks one of the buttons it offers.
        box.button(QMessageBox::StandardButton(click))->click();
    });
    // The lone CR in the text must reach the real box as a line break, just as it does in
    // lineBreaks.
    const auto answer = Messages::show(kind, QStringLiteral("第一行\r第二行"), buttons);
    QCOMPARE(int(answer), click);
    QCOMPARE(title, Messages::title());
    QCOMPARE(text, QStringLiteral("第一行\n第二行"));
    QCOMPARE(shownIcon, icon);
    shownCaptions.sort();
    captions.sort();
    QCOMPARE(shownCaptions, captions);
    // The handler was used up, which shows that exactly one modal dialog came up.
    QCOMPARE(handlers.pending(), 0);
}

void TestMessages::markupStaysText()
{
    ModalHandlers handlers;
    // format starts as RichText, so the check also fails if the handler never ran.
    Qt::TextFormat format = Qt::RichText;
    handlers.enqueue([&](QDialog &d) {
        format = static_cast<QMessageBox &>(d).textFormat();
        // Rejecting closes the box so that warning returns.
        d.reject();
    });
    Messages::warning(QStringLiteral("<b>名称</b>"));
    // Markup in the text must be shown as literal characters, not rendered.
    QCOMPARE(format, Qt::PlainText);
}

// The window manager writes the title in bold beside the window's icon and its three buttons
// and cuts it where the box is narrower: a box with a short text is still as wide as that.
void TestMessages::shortBoxShowsItsTitleWhole_data()
{
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<QString>("text");
    QTest::newRow("warning") << MessageButtons::Ok << QStringLiteral("好");
    QTest::newRow("question") << MessageButtons::YesNo << QStringLiteral("删除吗？");
    QTest::newRow("three buttons") << MessageButtons::YesNoCancel << QStringLiteral("保存吗？");
}

void TestMessages::shortBoxShowsItsTitleWhole()
{
    QFETCH(MessageButtons, buttons);
    QFETCH(QString, text);
    int width = 0;
    int needed = 0;
    // show blocks while the box is up, so a timer ticking every 20 ms inside the box's event loop
    // reads it. Ticks that find no visible modal box do nothing.
    QTimer reader;
    reader.setInterval(20);
    connect(&reader, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        QFont bold = box->font();
        bold.setBold(true);
        // The width needed is the bold title plus three title-bar heights. For example, a 300 px
        // title with a 30 px title bar needs 390 px.
        needed = QFontMetrics(bold).horizontalAdvance(box->windowTitle())
                 + 3 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        width = box->width();
        // Rejecting closes the box, ending show, after one reading.
        box->reject();
    });
    reader.start();
    Messages::show(MessageKind::Question, text, buttons);
    // needed stays 0 unless the timer actually saw the box. This check keeps the width comparison
    // from passing vacuously.
    QVERIFY(needed > 0);
    // On failure the message prints the box's width and the width it needed.
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

QTEST_MAIN(TestMessages)
#include "test_messages.moc"
