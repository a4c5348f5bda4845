/*
 * Tests CShutdownDlg, the countdown shown before the computer is shut down. Tick lowers
 * SecondsLeft and rewrites the title, and reaching zero accepts. SetTickInterval shortens the
 * timer so exec runs out quickly, while Cancel or the close box reject. ShowShutdownCountdown
 * gives false when the dialog is cancelled, and the hook's answer when a hook is set.
 */
#include "ui/run/shutdown_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vm {
namespace {

TEST(ShutdownDlgTest, OpensWithFifteenSecondsAndItsTexts) {
    CShutdownDlg dialog;
    EXPECT_EQ(dialog.SecondsLeft(), 15);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Shutting down Computer in 15 seconds"));
    EXPECT_EQ(dialog.findChild<QLabel*>("shutdownText")->text(),
              QStringLiteral("Vaultmoor was instructed to shutdown the computer after backup "
                             "has finished."));
    EXPECT_EQ(dialog.findChild<QLabel*>("cancelHint")->text(),
              QStringLiteral("Press Cancel to stop the shutdown sequence."));
    auto* cancel = dialog.findChild<QPushButton*>("cancelButton");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(cancel->isDefault());
}

// Starting at 15, one Tick gives 14; thirteen more reach 1 with the result still Rejected, the
// value before the dialog ends; the fifteenth reaches 0 and accepts.
TEST(ShutdownDlgTest, EachTickCountsTheCaptionDownAndZeroAccepts) {
    CShutdownDlg dialog;
    dialog.Tick();
    EXPECT_EQ(dialog.SecondsLeft(), 14);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Shutting down Computer in 14 seconds"));
    for (int i = 0; i < 13; ++i)
        dialog.Tick();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);  // not yet ended
    dialog.Tick();
    EXPECT_EQ(dialog.SecondsLeft(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ShutdownDlgTest, WithoutInputTheCountdownRunsOutAndAccepts) {
    CShutdownDlg dialog;
    // A short interval lets all fifteen ticks fire inside exec, so the dialog ends by itself.
    dialog.SetTickInterval(1);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.SecondsLeft(), 0);
}

// Cancel and the close box both stop the countdown.
class ShutdownDlgEndTest : public ::testing::TestWithParam<bool> {};

TEST_P(ShutdownDlgEndTest, CancelOrCloseRejects) {
    const bool useCancelButton = GetParam();
    CShutdownDlg dialog;
    int secondsWhenEnded = -1;
    // The timer fires once exec's loop runs; one Tick first shows the countdown was still live
    // when it was stopped, at 14.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Tick();
        secondsWhenEnded = dialog.SecondsLeft();
        if (useCancelButton)
            QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        else
            dialog.close();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(secondsWhenEnded, 14);
}

// true ends the dialog with the Cancel button, false with close().
INSTANTIATE_TEST_SUITE_P(Ends, ShutdownDlgEndTest, ::testing::Values(true, false));

TEST(ShutdownDlgTest, CountdownRunsTheRealDialogUnlessHooked) {
    // ShowShutdownCountdown opens the dialog modally and blocks, so this zero timer finds it as
    // the active modal widget and cancels it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CShutdownDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>("cancelButton")->click();
    });
    EXPECT_FALSE(ShowShutdownCountdown(nullptr));

    SetShutdownCountdownHook([] { return true; });
    EXPECT_TRUE(ShowShutdownCountdown(nullptr));
    // Clearing the hook restores the real dialog for later tests in this program.
    SetShutdownCountdownHook({});
}

}  // namespace
}  // namespace vm
