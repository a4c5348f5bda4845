// The small pieces of the program's shell: the about box, the application
// icon, the manual and home-page commands and the launcher progress.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "presentation/program/program_version.h"
#include "support/temp_dir.h"
#include "ui/main_window/launcher_progress.h"
#include "ui/program/about_box.h"
#include "ui/program/application_icon.h"
#include "ui/program/help_commands.h"
#include "ui/widgets/desktop_open.h"

namespace vm {
namespace {

TEST(ApplicationIconTest, HasTheCommonSizes) {
    // availableSizes lists the sizes stored in the icon, so each common size must be present as an
    // image of its own. The pixmap width check confirms it is delivered at that size.
    const QIcon icon = ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        EXPECT_EQ(icon.pixmap(size, size).width(), size);
    }
}

TEST(AboutBoxTest, ShowsNameVersionTextAndIconAndOkCloses) {
    // The zero-delay timer is queued before ShowAboutBox and fires inside the modal loop that call
    // starts, so the box is the active modal widget when it is inspected. Clicking OK ends that
    // loop. A failed ASSERT only leaves the lambda.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<CAboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("About Vaultmoor"));
        EXPECT_EQ(box->findChild<QLabel*>("aboutName")->text(),
                  QString::fromStdString("Vaultmoor " + VersionText(ProgramVersion())));
        EXPECT_TRUE(box->findChild<QLabel*>("aboutText")->text().startsWith("A backup program"));
        EXPECT_FALSE(box->findChild<QLabel*>("aboutIcon")->pixmap().isNull());
        box->findChild<QPushButton*>("okButton")->click();
    });
    ShowAboutBox(nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

class HelpCommandsTest : public ::testing::Test {
protected:
    HelpCommandsTest() {
        // The hook replaces the real desktop opener: it records each target and reports success
        // with 0. The destructor clears it again so that later tests do not inherit it.
        SetDesktopOpenHook([this](const std::string& what) {
            opened_.push_back(what);
            return 0;
        });
    }
    ~HelpCommandsTest() override { SetDesktopOpenHook({}); }

    std::vector<std::string> opened_;
};

TEST_F(HelpCommandsTest, ManualOfTheLanguageElseTheEnglishOne) {
    TempDir program("vm_help_");
    program.Write("doc/english/index.html", "<html></html>");
    program.Write("doc/german/index.html", "<html></html>");
    EXPECT_EQ(OpenManual("german", program.Path()), 0);
    // There is no doc/french folder, so the English manual is opened instead, as the second
    // recorded path shows.
    EXPECT_EQ(OpenManual("french", program.Path()), 0);
    EXPECT_EQ(opened_, (std::vector<std::string>{program.Path() + "doc/german/index.html",
                                                 program.Path() + "doc/english/index.html"}));
}

TEST_F(HelpCommandsTest, HomepageIsTheHostOverHttp) {
    EXPECT_EQ(VisitHomepage("www.vaultmoor.org"), 0);
    EXPECT_EQ(VisitHomepage("127.0.0.1:8080"), 0);
    EXPECT_EQ(opened_,
              (std::vector<std::string>{"http://www.vaultmoor.org", "http://127.0.0.1:8080"}));
}

TEST(LauncherProgressTest, WorksWithoutADesktopBus) {
    // The test machine has no session bus (or one without a launcher): the
    // calls must neither fail nor block.
    CLauncherProgress progress;
    progress.SetState(CLauncherProgress::State::kNormal);
    progress.SetProgress(40);
    // 150 lies outside the usual percentage range, and the test only requires that the call
    // neither fails nor blocks.
    progress.SetProgress(150);
    progress.SetState(CLauncherProgress::State::kError);
    progress.SetState(CLauncherProgress::State::kNone);
    SUCCEED();
}

}  // namespace
}  // namespace vm
