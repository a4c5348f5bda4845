/*
 * Tests PrepareSettings, which loads an existing settings file or asks through the
 * settings-not-found dialog where to create a new one. Each dialog answer is queued on a
 * zero-delay timer that fires inside the modal loop PrepareSettings starts, and a hook captures
 * message boxes instead of showing them. The fixture's program directory exists while the user
 * settings directory under the temporary home does not. The parameterized cases cover saving in
 * the user directory, saving in the program directory, and a user directory that cannot be
 * created.
 */
#include "ui/program/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "presentation/program/app_context.h"
#include "presentation/program/startup_settings.h"
#include "support/temp_dir.h"
#include "ui/program/settings_not_found_dlg.h"
#include "ui/widgets/message_box.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

constexpr ScreenSize kScreen{1280, 800};

enum class Answer { kCancel, kUserDirectory, kProgramDirectory };

// Answers the settings-not-found dialog once it is up; records whether it
// was asked at all.
void AnswerSettingsDialog(Answer answer, bool& asked) {
    // This must be called before PrepareSettings, which blocks in the dialog's loop where the
    // timer fires. `asked` is captured by reference, so the caller's flag must live until then;
    // the blocking call guarantees that.
    QTimer::singleShot(0, [answer, &asked] {
        auto* dialog = qobject_cast<CSettingsNotFoundDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = true;
        // The user directory is expected as the preselected choice whenever the dialog opens.
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("userDirectoryRadio")->isChecked());
        if (answer == Answer::kCancel) {
            dialog->findChild<QPushButton*>("cancelButton")->click();
            return;
        }
        if (answer == Answer::kProgramDirectory)
            dialog->findChild<QRadioButton*>("programDirectoryRadio")->click();
        dialog->findChild<QPushButton*>("okButton")->click();
    });
}

// A program directory and a user settings directory whose levels do not
// exist yet.
class StartupTest : public ::testing::Test {
protected:
    StartupTest() {
        app_.startup.programDirectory = temp_.MakeDir("program");
        app_.startup.userSettingsDirectory = temp_.PathOf("home/.config/Vaultmoor/");
    }
    // Clearing the hook keeps a later test from inheriting this fixture's recorder.
    ~StartupTest() override { SetMessageBoxHook({}); }

    // Records the message boxes instead of showing them.
    void RecordMessages() {
        // Every box is answered with Ok, so the code under test always continues past it.
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            messages_.push_back(request);
            return QMessageBox::Ok;
        });
    }

    TempDir temp_{"vm_ui_startup_"};
    CAppContext app_;
    std::vector<MessageBoxRequest> messages_;
};

TEST_F(StartupTest, ExistingSettingsAreLoadedWithoutAsking) {
    CSettings stored(kScreen);
    // A non-default value of 2 shows that the stored file was really read back rather than
    // defaults being used.
    stored.SetMaxRecentJobs(2);
    ASSERT_TRUE(stored.Save(app_.startup.programDirectory + "Vaultmoor.ini"));
    app_.startup.settingsPath = app_.startup.programDirectory + "Vaultmoor.ini";

    // Any dialog would be closed (and noted) once events are processed.
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            asked = true;
            dialog->close();
        }
    });
    EXPECT_TRUE(PrepareSettings(app_, kScreen));
    // If no dialog opened, the pending timer only runs here, after PrepareSettings has returned,
    // and then finds no modal widget.
    QApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_EQ(app_.settings.MaxRecentJobs(), 2);
}

TEST_F(StartupTest, CancelEndsTheProgramAndCreatesNothing) {
    bool asked = false;
    AnswerSettingsDialog(Answer::kCancel, asked);
    EXPECT_FALSE(PrepareSettings(app_, kScreen));
    EXPECT_TRUE(asked);
    // Cancelling must not create even the missing directory levels of the user location.
    EXPECT_FALSE(fs::exists(temp_.PathOf("home")));
    EXPECT_TRUE(fs::is_empty(app_.startup.programDirectory));
}

struct NewSettingsCase {
    const char* name;
    Answer answer;
    bool blockUserDirectory;  // a regular file where the configuration directory belongs
    bool expectInUserDirectory;
    // When expectSaved is false, exactly one error box must explain why the file could not be
    // written.
    bool expectSaved;
};

class StartupNewSettingsTest : public StartupTest,
                               public ::testing::WithParamInterface<NewSettingsCase> {};

TEST_P(StartupNewSettingsTest, MakesTheFileWhereChosenOrSaysItCannot) {
    const NewSettingsCase& c = GetParam();
    // A regular file named "home" makes it impossible to create home/.config/Vaultmoor/.
    if (c.blockUserDirectory)
        temp_.Write("home", "a file, not a directory");
    RecordMessages();
    bool asked = false;
    AnswerSettingsDialog(c.answer, asked);

    // PrepareSettings still returns true when saving fails, and it keeps the chosen path and
    // location in the startup settings.
    EXPECT_TRUE(PrepareSettings(app_, kScreen));
    EXPECT_TRUE(asked);
    const std::string expected = (c.expectInUserDirectory ? app_.startup.userSettingsDirectory
                                                          : app_.startup.programDirectory) +
                                 "Vaultmoor.ini";
    EXPECT_EQ(app_.startup.settingsInUserDirectory, c.expectInUserDirectory);
    EXPECT_EQ(app_.startup.settingsPath, expected);
    EXPECT_EQ(fs::is_regular_file(expected), c.expectSaved);
    if (c.expectSaved) {
        EXPECT_TRUE(messages_.empty());
    } else {
        ASSERT_EQ(messages_.size(), 1U);
        EXPECT_EQ(messages_[0].parent, nullptr);
        EXPECT_EQ(messages_[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(messages_[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(messages_[0].text.startsWith(QStringLiteral("Can't save settings.")));
    }
}

// The lambda turns each case's name into the test name, so every name must be a valid test
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Choices, StartupNewSettingsTest,
    ::testing::Values(
        NewSettingsCase{"UserDirectoryWithMissingLevels", Answer::kUserDirectory, false, true,
                        true},
        NewSettingsCase{"ProgramDirectory", Answer::kProgramDirectory, false, false, true},
        NewSettingsCase{"UserDirectoryUnderAFile", Answer::kUserDirectory, true, true, false}),
    [](const ::testing::TestParamInfo<NewSettingsCase>& param) { return param.param.name; });

TEST(PrimaryScreenSizeTest, IsTheScreensSize) {
    const ScreenSize size = PrimaryScreenSize();
    // Only checks that both sides are positive, without comparing them to any expected size.
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
}

}  // namespace
}  // namespace vm
