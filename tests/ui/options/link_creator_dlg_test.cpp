/*
 * Tests CLinkCreatorDlg, which writes a .desktop launcher for a backup job onto the user's XDG
 * desktop. The fixture gives each test its own HOME and XDG_CONFIG_HOME and writes a
 * user-dirs.dirs that names the desktop. It also sends every message box into boxes_, so errors
 * can be checked without a modal window. Each test reads the written launcher back, splits its
 * Exec line into arguments and compares them with the ticked options. Other tests run the launcher
 * to see that quoting survives, or reach the dialog through the main window's createLinkAction.
 */
#include "ui/options/link_creator_dlg.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "job/backup_job.h"
#include "platform/program_paths.h"
#include "presentation/program/app_context.h"
#include "support/desktop_entry_reader.h"
#include "support/temp_dir.h"
#include "ui/action_dialog_test_support.h"
#include "ui/main_window/vaultmoor_dlg.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::Find;
using test::Press;

// HOME and XDG_CONFIG_HOME in a temporary directory; the desktop is the
// one user-dirs.dirs names there.
class LinkCreatorDlgTest : public ::testing::Test {
protected:
    // The environment is set before any dialog exists, so the desktop lookup sees this temporary
    // home; the final 1 makes setenv overwrite values already set.
    void SetUp() override {
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", temp_.PathOf("config").c_str(), 1);
        // $HOME is left for the desktop lookup to expand, and the non-ASCII name checks that the
        // path survives unchanged; Desktop() must name the same directory.
        SetDesktop("$HOME/Arbeitsfläche");
        // Every box is recorded and answered with Ok, so no test blocks on a modal window;
        // TearDown installs an empty hook so that this lambda, which captures this, is not called
        // after the fixture is gone.
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes_.push_back(request);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    // Rewrites the whole file, so a later call replaces the desktop that SetUp chose.
    void SetDesktop(const std::string& value) {
        temp_.Write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + value + "\"\n");
    }
    // The trailing slash lets a launcher file name be appended directly.
    std::string Desktop() const { return home_ + "/Arbeitsfläche/"; }

    // The keys of a launcher and the arguments of its command.
    struct Launcher {
        std::map<std::string, std::string> keys;
        std::vector<std::string> arguments;
    };
    // A malformed Exec line records a test failure and yields an empty argument list instead of
    // stopping the test; operator[] inserts an empty Exec key if there is none.
    static Launcher ReadLauncher(const std::string& path) {
        Launcher launcher;
        launcher.keys = test::ReadDesktopEntry(TempDir::Read(path));
        const auto arguments = test::SplitDesktopExec(launcher.keys["Exec"]);
        EXPECT_TRUE(arguments.has_value()) << launcher.keys["Exec"];
        launcher.arguments = arguments.value_or(std::vector<std::string>{});
        return launcher;
    }
    // Does nothing when no box has that name.
    static void Tick(const QWidget& dialog, const char* name, bool ticked) {
        if (auto* box = Find<QCheckBox>(&dialog, name))
            box->setChecked(ticked);
    }
    // Counts only the top-level entries, which is enough to show that a second launcher replaced
    // the first instead of appearing beside it.
    static int DirectoryEntries(const std::string& directory) {
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory))
            ++entries;
        return entries;
    }

    TempDir temp_{"vm_link_"};
    // temp_ is declared first, so it exists here; MakeDir returns the path with a trailing slash,
    // so parent_path drops only that slash and leaves .../home, the directory the tests write
    // below as "home/".
    const std::string home_ = fs::path(temp_.MakeDir("home")).parent_path().string();
    std::vector<MessageBoxRequest> boxes_;
};

TEST_F(LinkCreatorDlgTest, ChecksAndThePowerStateList) {
    CLinkCreatorDlg dialog("/jobs/Weekly.vmj");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create Desktop Link"));
    EXPECT_EQ(Find<QLabel>(&dialog, "introductionText")->text(), UiText(TextId::kLinkIntroduction));
    const std::pair<const char*, TextId> checks[] = {
        {"backupCheck", TextId::kLinkBackup},
        {"cleanupCheck", TextId::kLinkCleanup},
        {"quietCheck", TextId::kLinkQuiet},
        {"minimizeCheck", TextId::kLinkMinimize},
        {"exitWhenDoneCheck", TextId::kLinkExitWhenDone},
        {"powerStateCheck", TextId::kLinkSetPowerState}};
    for (const auto& [name, text] : checks) {
        const auto* box = Find<QCheckBox>(&dialog, name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), UiText(text)) << name;
        // Only the backup run starts ticked.
        EXPECT_EQ(box->isChecked(), name == std::string("backupCheck")) << name;
    }
    auto* power = Find<QComboBox>(&dialog, "powerStateCombo");
    ASSERT_NE(power, nullptr);
    ASSERT_EQ(power->count(), 3);
    EXPECT_EQ(power->itemText(0), QStringLiteral("Standby"));
    EXPECT_EQ(power->itemText(2), QStringLiteral("Off"));
    EXPECT_EQ(power->currentIndex(), 0);
    // The combo is disabled until powerStateCheck is ticked, and it starts at Standby.
    EXPECT_FALSE(power->isEnabled());

    Tick(dialog, "powerStateCheck", true);
    EXPECT_TRUE(power->isEnabled());
    // Index 1 sits between Standby at 0 and Off at 2 and is expected to give kHibernate.
    power->setCurrentIndex(1);
    EXPECT_TRUE(dialog.Options().setPowerState);
    EXPECT_EQ(dialog.Options().powerState, DesktopLinkOptions::kHibernate);
    Tick(dialog, "powerStateCheck", false);
    EXPECT_FALSE(power->isEnabled());
    EXPECT_FALSE(dialog.Options().setPowerState);
}

TEST_F(LinkCreatorDlgTest, CreateWritesTheLauncherAndASecondOneReplacesIt) {
    const std::string job = temp_.PathOf("jobs/Weekly.vmj");
    {
        // The inner block destroys this dialog before the second one below is created.
        CLinkCreatorDlg dialog(job);
        dialog.show();
        Press(&dialog, "createButton");
        // show() was called first, so the isVisible check means the dialog really closed after
        // Create accepted it.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_TRUE(boxes_.empty());
    const std::string path = Desktop() + "Weekly.desktop";
    Launcher launcher = ReadLauncher(path);
    // With the default options the command is the program, -b and then the job path.
    EXPECT_EQ(launcher.arguments, (std::vector<std::string>{ProgramPath(), "-b", job}));
    EXPECT_EQ(launcher.keys["Name"], "Weekly");
    EXPECT_EQ(launcher.keys["Comment"],
              UiFormat(TextId::kLinkDescriptionRun, "Weekly").toStdString());
    // Mode 0755 lets everyone read and execute the launcher and only the owner write it.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0755));

    CLinkCreatorDlg again(job);
    Tick(again, "backupCheck", false);
    Tick(again, "cleanupCheck", true);
    Tick(again, "powerStateCheck", true);
    Find<QComboBox>(&again, "powerStateCombo")->setCurrentIndex(2);
    Press(&again, "createButton");
    launcher = ReadLauncher(path);
    // Backup off and cleanup on give -c, the power state at index 2 (Off) adds -po, and the job
    // path stays last.
    EXPECT_EQ(launcher.arguments, (std::vector<std::string>{ProgramPath(), "-c", "-po", job}));
    // The power-down text is appended to the run description.
    EXPECT_EQ(launcher.keys["Comment"],
              UiFormat(TextId::kLinkDescriptionRun, "Weekly").toStdString() +
                  std::string(LoadText(TextId::kLinkDescriptionPowerDown)));
    // A single entry shows that Weekly.desktop was overwritten; the first Create had already made
    // the desktop directory.
    EXPECT_EQ(DirectoryEntries(Desktop()), 1);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LinkCreatorDlgTest, CancelWritesNothing) {
    CLinkCreatorDlg dialog(temp_.PathOf("Weekly.vmj"));
    Press(&dialog, "cancelButton");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel creates nothing, not even the desktop directory.
    EXPECT_FALSE(fs::exists(Desktop()));
}

TEST_F(LinkCreatorDlgTest, DesktopThatCannotBeMadeIsReportedAndTheDialogCloses) {
    // Even root cannot make a directory below a regular file.
    temp_.Write("home/file", "x");
    SetDesktop("$HOME/file/Desktop");
    CLinkCreatorDlg dialog(temp_.PathOf("Weekly.vmj"));
    dialog.show();
    Press(&dialog, "createButton");
    ASSERT_EQ(boxes_.size(), 1U);
    // Exactly one critical box appears, and the dialog closes anyway.
    EXPECT_EQ(boxes_[0].text, QStringLiteral("Link creation to backup job failed!"));
    EXPECT_EQ(boxes_[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LinkCreatorDlgTest, TheLauncherStartsTheProgramWithTheJobAndOptions) {
    // A stand-in program that writes its arguments, one a line, beside
    // itself.
    const std::string program = temp_.WriteScript("bin dir/stand in",
                                                  "cd \"$(dirname \"$0\")\" && "
                                                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done "
                                                  "> arguments.txt");
    // The job path holds double quotes, $HOME, a backslash, a percent sign and backticks, and the
    // program's directory holds a space; the Exec quoting must keep every one of them literal.
    const std::string job = temp_.PathOf("jobs/My \"Jobs\" $HOME \\ 100%/`Week`ly.vmj");
    CLinkCreatorDlg dialog(job);
    // The launcher then names this script instead of ProgramPath().
    dialog.SetProgramPath(program);
    Tick(dialog, "quietCheck", true);
    Tick(dialog, "exitWhenDoneCheck", true);
    Press(&dialog, "createButton");
    ASSERT_TRUE(boxes_.empty());

    // The launcher takes the job's file name without .vmj, backticks included.
    const Launcher launcher = ReadLauncher(Desktop() + "`Week`ly.desktop");
    ASSERT_FALSE(launcher.arguments.empty());
    // Path is the program's directory with a trailing slash; it is used below as the working
    // directory, as a launcher would use it.
    EXPECT_EQ(launcher.keys.at("Path"), temp_.PathOf("bin dir/"));
    QStringList arguments;
    // Element 0 is the program and the rest are its arguments; QProcess starts it without a shell,
    // so only the split Exec line is under test.
    for (std::size_t i = 1; i < launcher.arguments.size(); ++i)
        arguments.push_back(QString::fromStdString(launcher.arguments[i]));
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(launcher.keys.at("Path")));
    process.start(QString::fromStdString(launcher.arguments[0]), arguments);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    // Quiet adds -q and exit-when-done adds -x after the default -b, and the job path arrives byte
    // for byte.
    EXPECT_EQ(TempDir::Read(temp_.PathOf("bin dir/arguments.txt")), "-b\n-q\n-x\n" + job + "\n");
}

TEST_F(LinkCreatorDlgTest, MainWindowOffersTheDialogForTheSavedJob) {
    CBackupJob job;
    job.logTarget = CBackupJob::kLogNone;
    const std::string path = temp_.PathOf("Daily.vmj");
    ASSERT_TRUE(job.Save(path, false));
    CAppContext app;
    app.startup.programDirectory = temp_.MakeDir("program");
    app.startup.userSettingsDirectory = temp_.MakeDir("config/Vaultmoor");
    app.startup.settingsInUserDirectory = true;
    app.startup.settingsPath = app.startup.userSettingsDirectory + "Vaultmoor.ini";
    app.settings = CSettings(ScreenSize{1920, 1080});
    // The window is started with the saved job, which the link is then made for.
    CVaultmoorDlg window(app, {path});

    bool offered = false;
    // The handler runs when the modal dialog named linkCreatorDlg opens, and pressing Create there
    // lets trigger() return.
    test::OnModal(QStringLiteral("linkCreatorDlg"), [&offered](QWidget* modal) {
        offered = true;
        Press(modal, "createButton");
    });
    window.findChild<QAction*>(QStringLiteral("createLinkAction"))->trigger();
    EXPECT_TRUE(offered);
    // The job path is the last argument of the launcher.
    EXPECT_EQ(ReadLauncher(Desktop() + "Daily.desktop").arguments.back(), path);
}

}  // namespace
}  // namespace vm
