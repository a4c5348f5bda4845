/*
 * Checks that ShowMessageBox passes its request to a hook when one is set, and otherwise shows a
 * real Qt message box with its buttons in the program's language. It also checks how menu texts
 * are formatted. Every call passes a TextId for the caption, and the test shows that it comes back
 * resolved to its text.
 */
#include "ui/widgets/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

TEST(MessageBoxTest, HookAnswersWithCaptionAndTextOfTheRequest) {
    MessageBoxRequest seen;
    // The hook stands in for the real box. Its return value becomes ShowMessageBox's answer, and
    // the copy in `seen` holds the resolved caption and the formatted text.
    SetMessageBoxHook([&](const MessageBoxRequest& request) {
        seen = request;
        return QMessageBox::No;
    });
    EXPECT_EQ(ShowMessageBox(nullptr, UiFormat(TextId::kJobSaveError, "/x/job.vmj"),
                             TextId::kCaptionQuestion, QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No),
              QMessageBox::No);
    // Reset before the checks, because the next test needs the real box and not this hook.
    SetMessageBoxHook({});
    EXPECT_EQ(seen.caption, QStringLiteral("Question"));
    // kJobSaveError formats to its message, a newline, and then the argument: "Unable to save job
    // file" + "\n" + "/x/job.vmj".
    EXPECT_EQ(seen.text, QStringLiteral("Unable to save job file\n/x/job.vmj"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
}

TEST(MessageBoxTest, RealBoxShowsButtonsInTheProgramsLanguage) {
    QString yesText;
    // ShowMessageBox blocks in the box's own event loop, so a zero timer runs this lambda once the
    // modal box is up. Clicking No closes the box and returns No. A failed ASSERT here only leaves
    // the lambda.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        yesText = box->button(QMessageBox::Yes)->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("text"), TextId::kCaptionQuestion,
                             QMessageBox::Question, QMessageBox::Yes | QMessageBox::No),
              QMessageBox::No);
    EXPECT_EQ(yesText, QStringLiteral("Yes"));
}

TEST(UiTextTest, MenuTextDropsTheShortcutAfterTheTab) {
    // The text after the tab is dropped, and the "&" accelerator mark stays in place.
    EXPECT_EQ(UiMenuText(TextId::kMenuNewJob), QStringLiteral("&New Job"));
    EXPECT_EQ(UiMenuText(TextId::kMenuSaveJobAs), QStringLiteral("Save Job &As..."));
}

}  // namespace
}  // namespace vm
