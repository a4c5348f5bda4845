/*
 * Tests CAutoCloseMsgBox, a message dialog whose OK button shows the seconds left and which
 * accepts itself when they run out. Tick counts one second down and relabels the button. A count
 * of 0 gives a plain OK that waits for a click. The last test checks the layout: text wider than
 * two thirds of the screen wraps, and the button sits centred below it.
 */
#include "ui/widgets/auto_close_msg_box.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace vm {
namespace {

QPushButton* OkButton(const QDialog& box) {
    return box.findChild<QPushButton*>("okButton");
}

TEST(AutoCloseMsgBoxTest, ShowsCaptionTextIconAndCountdownOnTheButton) {
    CAutoCloseMsgBox box(QStringLiteral("Error"), QStringLiteral("Unable to load job file"),
                         QMessageBox::Critical, 3);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(box.findChild<QLabel*>("messageText")->text(),
              QStringLiteral("Unable to load job file"));
    EXPECT_FALSE(box.findChild<QLabel*>("messageIcon")->pixmap().isNull());
    // With 3 seconds the button reads OK (3); one Tick gives OK (2), and two more reach 0 and
    // accept.
    EXPECT_EQ(OkButton(box)->text(), QStringLiteral("OK (3)"));
    box.Tick();
    EXPECT_EQ(box.SecondsLeft(), 2);
    EXPECT_EQ(OkButton(box)->text(), QStringLiteral("OK (2)"));
    box.Tick();
    box.Tick();
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(AutoCloseMsgBoxTest, CountdownClosesTheBoxByItself) {
    CAutoCloseMsgBox box(QStringLiteral("Error"), QStringLiteral("text"), QMessageBox::Warning, 5);
    // A short interval lets the five ticks pass inside exec quickly.
    box.SetTickInterval(1);
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_EQ(box.SecondsLeft(), 0);
}

TEST(AutoCloseMsgBoxTest, WithoutCountdownItWaitsForOk) {
    CAutoCloseMsgBox box(QStringLiteral("Error"), QStringLiteral("text"), QMessageBox::Critical, 0);
    EXPECT_EQ(OkButton(box)->text(), QStringLiteral("OK"));
    box.Tick();  // no countdown: nothing happens
    EXPECT_EQ(box.result(), QDialog::Rejected);
    // The click is queued to run once exec's loop starts, since exec blocks until the box closes.
    QTimer::singleShot(0, &box, [&] { QTest::mouseClick(OkButton(box), Qt::LeftButton); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

TEST(AutoCloseMsgBoxTest, LongTextIsWrappedToTwoThirdsOfTheScreen) {
    // The wrapping limit is two thirds of the primary screen's width; for example, 1920 pixels
    // give 1280.
    const int limit = QGuiApplication::primaryScreen()->geometry().width() * 2 / 3;
    const QString shortText = QStringLiteral("Job file not specified.");
    QString longText;
    // The sentence repeats until the text measures at least three limits in the application font,
    // so it could never fit unwrapped.
    while (QFontMetrics(QApplication::font()).horizontalAdvance(longText) < limit * 3)
        longText += QStringLiteral("The target directory /media/backup is not available. ");

    struct Case {
        QString text;
        bool wrapped;
    };
    for (const Case& c : {Case{shortText, false}, Case{longText, true}}) {
        CAutoCloseMsgBox box(QStringLiteral("Error"), c.text, QMessageBox::Critical, 0);
        // show() runs the layout, so the label and box geometries below are real.
        box.show();
        const auto* label = box.findChild<QLabel*>("messageText");
        EXPECT_EQ(label->wordWrap(), c.wrapped);
        EXPECT_LE(label->width(), limit);
        EXPECT_LT(box.width(), QGuiApplication::primaryScreen()->geometry().width());
        // The whole text is visible: the label has at least the height its
        // text needs at its width.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // The button stands centred below the text.
        const QPushButton* ok = OkButton(box);
        EXPECT_NEAR(ok->geometry().center().x(), box.rect().center().x(), 1);
        EXPECT_GT(ok->geometry().top(), label->geometry().bottom());
    }
}

}  // namespace
}  // namespace vm
