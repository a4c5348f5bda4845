/*
 * Tests COptionsDlg, which shows the program settings and, on OK, puts the edited values into the
 * app context, saves them to the settings file and changes the job file association. The fixture
 * builds a CAppContext in an XdgHome with an empty settings file and records message boxes in
 * boxes_. It also replaces the association service with lambdas: one reports associated_, the
 * other records each requested change in changes_ and returns changeResult_ as an errno-style
 * code. Values are edited through real clicks and key presses, then checked both in app_.settings
 * and in a copy freshly loaded from the file.
 */
#include "ui/options/options_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/job_association.h"
#include "presentation/program/app_context.h"
#include "support/temp_dir.h"
#include "support/xdg_home.h"
#include "ui/find_widget.h"
#include "ui/main_window/vaultmoor_dlg.h"
#include "ui/widgets/color_select_button.h"
#include "ui/widgets/folder_browser.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// The same screen is given to every CSettings built or loaded here, so defaults and loaded values
// are comparable.
constexpr ScreenSize kScreen{1280, 800};

class OptionsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_.startup.programDirectory = home_.Dir().MakeDir("program");
        app_.startup.userSettingsDirectory = home_.ConfigHome() + "Vaultmoor/";
        app_.startup.settingsInUserDirectory = true;
        // Write creates the empty settings file in the Vaultmoor directory and returns its path;
        // CancelChangesNothing relies on the file still being empty.
        app_.startup.settingsPath = home_.Dir().Write("home/.config/Vaultmoor/Vaultmoor.ini", "");
        app_.settings = CSettings(kScreen);
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes_.push_back(request);
            return QMessageBox::Ok;
        });
        // The first lambda answers the query and the second the change; 0 means success, and the
        // failure test returns ECANCELED or EACCES.
        COptionsDlg::SetAssociationService({[this] { return associated_; },
                                            [this](bool on) {
                                                changes_.push_back(on);
                                                return changeResult_;
                                            }});
    }

    // The dialog is destroyed first, while the hooks it may still call are installed.
    void TearDown() override {
        dlg_.reset();
        SetMessageBoxHook({});
        SetFolderBrowseHook({});
        CColorSelectButton::SetColorDialogHook({});
        COptionsDlg::SetAssociationService({});
    }

    // Replaces any earlier dialog, so a test may call Open again to get fresh controls that show
    // the saved state.
    COptionsDlg& Open(std::vector<int> languageIds = {1033}) {
        dlg_ = std::make_unique<COptionsDlg>(app_, std::move(languageIds));
        dlg_->show();
        return *dlg_;
    }
    // Searches only the current dialog, so Open must come first.
    template <class W>
    W* Find(const char* name) {
        return test::Find<W>(*dlg_, name);
    }
    // A click on the button itself (a wide check box takes clicks only on
    // its box and text).
    void Click(const char* name) { Find<QAbstractButton>(name)->click(); }
    // Select-all and Delete followed by typing replace the text through key events instead of
    // setText.
    void SetText(const char* name, const QString& text) {
        auto* edit = Find<QLineEdit>(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Loads a fresh CSettings from the file, so checks see what was saved and not the in-memory
    // app_.settings.
    CSettings SettingsOnDisk() const {
        CSettings settings;
        settings.Load(app_.startup.settingsPath, kScreen);
        return settings;
    }

    XdgHome home_;
    CAppContext app_;
    std::unique_ptr<COptionsDlg> dlg_;
    std::vector<MessageBoxRequest> boxes_;
    bool associated_ = false;
    // The errno-style code the association setter returns; 0 means success.
    int changeResult_ = 0;
    // One entry for each requested association change, holding the state asked for.
    std::vector<bool> changes_;
};

TEST_F(OptionsDlgTest, ControlsShowTheSettings) {
    app_.settings.SetCheckJobConsistencyOnLoad(true);
    app_.settings.SetJobDirectoryMethod(1);
    app_.settings.SetDefaultJobDirectory("/home/anna/jobs/");
    // Drive types are bit flags, so two of them are combined with |.
    app_.settings.SetDriveTypesToShow(CSettings::kRemovable | CSettings::kRamDisk);
    app_.settings.SetShowReparsePoints(true);
    app_.settings.SetMaxRecentJobs(6);
    app_.settings.SetAutoCheckInterval(21);
    associated_ = true;
    Open();

    EXPECT_EQ(dlg_->windowTitle(), UiText(TextId::kOptionsCaption));
    EXPECT_TRUE(Find<QCheckBox>("associateCheck")->isChecked());
    EXPECT_EQ(Find<QCheckBox>("associateCheck")->text(),
              QStringLiteral("Associate backup jobs (*.vmj) with Vaultmoor"));
    EXPECT_TRUE(Find<QCheckBox>("checkConsistencyCheck")->isChecked());
    // Job directory method 1 selects the fixed directory radio.
    EXPECT_TRUE(Find<QRadioButton>("fixedDirectoryRadio")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("jobDirectoryEdit")->text(), QStringLiteral("/home/anna/jobs/"));
    const std::pair<const char*, bool> driveChecks[] = {
        {"floppyCheck", false},  {"removableCheck", true}, {"fixedCheck", false},
        {"networkCheck", false}, {"opticalCheck", false},  {"ramDiskCheck", true}};
    for (const auto& [name, checked] : driveChecks)
        EXPECT_EQ(Find<QCheckBox>(name)->isChecked(), checked) << name;
    EXPECT_TRUE(Find<QCheckBox>("reparsePointsCheck")->isChecked());
    auto* recent = Find<QComboBox>("recentJobsCombo");
    // The combo offers 1 to 10 recent jobs, and the current text shows the stored 6.
    ASSERT_EQ(recent->count(), 10);
    EXPECT_EQ(recent->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(recent->itemText(9), QStringLiteral("10"));
    EXPECT_EQ(recent->currentText(), QStringLiteral("6"));
    EXPECT_EQ(Find<QLineEdit>("checkIntervalEdit")->text(), QStringLiteral("21"));
    for (const auto& [name, text] : {std::pair{"jobFilesGroup", "Job Files"},
                                     {"sourceGroup", "Backup Source Selection"},
                                     {"recentGroup", "Recent Job List"},
                                     {"miscGroup", "Misc"}})
        EXPECT_EQ(Find<QGroupBox>(name)->title(), QString::fromLatin1(text));
}

TEST_F(OptionsDlgTest, OkStoresAndSavesTheEditedValues) {
    SetFolderBrowseHook([](const FolderBrowseRequest& request) -> std::optional<QString> {
        EXPECT_EQ(request.title, UiText(TextId::kBrowseJobDirectoryTitle));
        EXPECT_TRUE(request.root.isEmpty());
        return QStringLiteral("/srv/jobs");
    });
    Open();
    Click("fixedDirectoryRadio");
    Click("browseJobDirectoryButton");
    // The browse result had no trailing slash, and the dialog appended one.
    EXPECT_EQ(Find<QLineEdit>("jobDirectoryEdit")->text(), QStringLiteral("/srv/jobs/"));
    // Each click toggles a default value, so the checks below compare with the defaults by XOR and
    // inequality instead of fixed values.
    Click("opticalCheck");
    Click("floppyCheck");
    Click("hiddenDirCheck");
    Click("checkConsistencyCheck");
    // Index 2 is the third entry, meaning 3 recent jobs.
    Find<QComboBox>("recentJobsCombo")->setCurrentIndex(2);
    SetText("checkIntervalEdit", QStringLiteral("30"));
    // Mount points keep their case: they are compared exactly.
    SetText("drivesToIgnoreEdit", QStringLiteral("/media/Backup"));
    EXPECT_EQ(Find<QLineEdit>("drivesToIgnoreEdit")->text(), QStringLiteral("/media/Backup"));
    Click("okButton");

    EXPECT_EQ(dlg_->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes_.empty());
    const CSettings defaults(kScreen);
    const CSettings onDisk = SettingsOnDisk();
    // The same checks run against the in-memory settings and against the file.
    for (const CSettings* settings : {static_cast<const CSettings*>(&app_.settings), &onDisk}) {
        EXPECT_EQ(settings->JobDirectoryMethod(), 1);
        EXPECT_EQ(settings->DefaultJobDirectory(), "/srv/jobs/");
        EXPECT_EQ(settings->DriveTypesToShow(),
                  defaults.DriveTypesToShow() ^ CSettings::kOptical ^ CSettings::kFloppy);
        EXPECT_NE(settings->ShowHiddenDir(), defaults.ShowHiddenDir());
        EXPECT_NE(settings->CheckJobConsistencyOnLoad(), defaults.CheckJobConsistencyOnLoad());
        EXPECT_EQ(settings->MaxRecentJobs(), 3);
        EXPECT_EQ(settings->AutoCheckInterval(), 30);
        EXPECT_EQ(settings->DrivesToIgnore(), "/media/Backup");
    }
    // The association tick was never touched, so the service was not asked to change anything.
    EXPECT_TRUE(changes_.empty());
}

TEST_F(OptionsDlgTest, DaysOutsideTheRangeAreRefused) {
    Open();
    // 400 is above the allowed 0 to 365.
    SetText("checkIntervalEdit", QStringLiteral("400"));
    Click("okButton");
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("Please enter an integer between 0 and 365."));
    // The dialog stays open and the setting keeps its default.
    EXPECT_TRUE(dlg_->isVisible());
    EXPECT_EQ(app_.settings.AutoCheckInterval(), CSettings(kScreen).AutoCheckInterval());

    // 365, the upper limit, is accepted and the dialog closes.
    SetText("checkIntervalEdit", QStringLiteral("365"));
    Click("okButton");
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(app_.settings.AutoCheckInterval(), 365);
}

TEST_F(OptionsDlgTest, ChosenColourReachesTheSettingsAndCustomColoursStay) {
    std::vector<QColor> firstCustom;
    int calls = 0;
    CColorSelectButton::SetColorDialogHook(
        [&](const QColor& current, CColorSelectButton::CustomColors& custom) {
            ++calls;
            firstCustom.push_back(custom[0]);
            // The first call gets the default directory colour, and the second gets the colour the
            // first call chose.
            EXPECT_EQ(current, calls == 1 ? QColor(0x60, 0x60, 0x60) : QColor(10, 20, 30));
            custom[0] = QColor(1, 2, 3);
            return std::optional<QColor>(QColor(10, 20, 30));
        });
    Open();
    Click("colorButton");
    Click("colorButton");
    ASSERT_EQ(firstCustom.size(), 2U);
    EXPECT_EQ(firstCustom[1], QColor(1, 2, 3));  // kept by the button between the dialogs
    Click("okButton");
    // Red sits in the low byte, green in the next and blue in the third: 10 + 20·256 + 30·65536 =
    // 1971210.
    EXPECT_EQ(app_.settings.PartSelDirColor(), 10U | 20U << 8 | 30U << 16);
    EXPECT_EQ(SettingsOnDisk().PartSelDirColor(), 10U | 20U << 8 | 30U << 16);
}

TEST_F(OptionsDlgTest, CancelChangesNothing) {
    CColorSelectButton::SetColorDialogHook(
        [](const QColor&, CColorSelectButton::CustomColors&) { return QColor(Qt::red); });
    Open();
    Click("associateCheck");
    Click("colorButton");
    Click("networkCheck");
    Find<QComboBox>("recentJobsCombo")->setCurrentIndex(0);
    Click("cancelButton");
    EXPECT_EQ(dlg_->result(), QDialog::Rejected);
    EXPECT_TRUE(changes_.empty());
    const CSettings defaults(kScreen);
    EXPECT_EQ(app_.settings.PartSelDirColor(), defaults.PartSelDirColor());
    EXPECT_EQ(app_.settings.DriveTypesToShow(), defaults.DriveTypesToShow());
    EXPECT_EQ(app_.settings.MaxRecentJobs(), defaults.MaxRecentJobs());
    // The file created empty in SetUp was never written.
    EXPECT_EQ(TempDir::Read(app_.startup.settingsPath), "");
}

TEST_F(OptionsDlgTest, FailedAssociationIsReportedAndTheRestIsSaved) {
    const struct {
        bool associated;
        int result;
        const char* message;
    } cases[] = {
        {false, ECANCELED,
         "Can't create file association. System message was:\n"
         "\"Operation canceled\""},
        {true, EACCES,
         "Can't remove file association. System message was:\n"
         "\"Permission denied\""},
    };
    for (const auto& c : cases) {
        associated_ = c.associated;
        changeResult_ = c.result;
        changes_.clear();
        boxes_.clear();
        Open();
        Click("associateCheck");
        Click("showFullPathCheck");
        Click("okButton");
        // The service is asked once, for the opposite of the current state.
        ASSERT_EQ(changes_, std::vector<bool>{!c.associated});
        ASSERT_EQ(boxes_.size(), 1U);
        EXPECT_EQ(boxes_[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes_[0].caption, UiText(TextId::kCaptionError));
        EXPECT_EQ(boxes_[0].icon, QMessageBox::Critical);
        // The ticked full-path option was saved despite the association error.
        EXPECT_EQ(SettingsOnDisk().ShowFullPath(), app_.settings.ShowFullPath());
    }
    // An untouched tick changes nothing, whatever the state.
    changes_.clear();
    Open();
    Click("okButton");
    EXPECT_TRUE(changes_.empty());
}

TEST_F(OptionsDlgTest, TickAssociatesJobFilesForTheUser) {
    // With no service set, the dialog uses the real association, as QueryJobAssociation and the
    // desktop file in the data home below show.
    COptionsDlg::SetAssociationService({});
    Open();
    EXPECT_FALSE(Find<QCheckBox>("associateCheck")->isChecked());
    Click("associateCheck");
    Click("okButton");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(QueryJobAssociation());
    EXPECT_TRUE(std::filesystem::exists(home_.DataHome() + "applications/vaultmoor-job.desktop"));

    Open();
    EXPECT_TRUE(Find<QCheckBox>("associateCheck")->isChecked());
    Click("associateCheck");
    Click("okButton");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(QueryJobAssociation());
}

TEST_F(OptionsDlgTest, SaveFailureIsReported) {
    // The settings path runs through a regular file, so saving must fail.
    app_.startup.settingsPath = home_.Dir().Write("plain-file", "") + "/Vaultmoor.ini";
    Open();
    Click("okButton");
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0].text, UiText(TextId::kSaveSettingsFailed));
    EXPECT_EQ(boxes_[0].caption, UiText(TextId::kCaptionError));
}

TEST_F(OptionsDlgTest, LanguagesAreSortedByTheirOwnNames) {
    app_.settings.SetLanguage(1036);
    Open({1031, 1036, 2055, 1040});
    auto* languages = Find<QComboBox>("languageCombo");
    ASSERT_EQ(languages->count(), 5);  // English is always offered
    for (int i = 1; i < languages->count(); ++i) {
        EXPECT_LE(QString::localeAwareCompare(languages->itemText(i - 1), languages->itemText(i)),
                  0);
    }
    EXPECT_EQ(languages->itemText(languages->findData(1031)), QStringLiteral("Deutsch"));
    EXPECT_EQ(languages->itemText(languages->findData(2055)), QStringLiteral("Deutsch (Schweiz)"));
    // The language stored in the settings is preselected.
    EXPECT_EQ(languages->currentData().toInt(), 1036);
    languages->setCurrentIndex(languages->findData(2055));
    Click("okButton");
    EXPECT_EQ(app_.settings.Language(), 2055);
}

TEST_F(OptionsDlgTest, MainWindowShrinksTheRecentMenuAfterOk) {
    app_.settings.SetMaxRecentJobs(10);
    for (const char* name : {"a", "b", "c", "d", "e"})
        app_.settings.RecentJobs().Add(home_.Dir().PathOf(std::string(name) + ".vmj"), "", false,
                                       10);
    CVaultmoorDlg window(app_, {});
    // Counts recentJobActionN actions from 0 up to the first number that is missing.
    const auto recentCount = [&window] {
        int count = 0;
        while (window.findChild<QAction*>(QStringLiteral("recentJobAction%1").arg(count)))
            ++count;
        return count;
    };
    ASSERT_EQ(recentCount(), 5);
    bool answered = false;
    // The zero-delay timer fires inside the event loop of the modal dialog opened by trigger(), so
    // the dialog is the active modal widget there and can be accepted.
    QTimer::singleShot(0, [&answered] {
        auto* dlg = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
        if (dlg == nullptr)
            return;
        dlg->findChild<QComboBox*>(QStringLiteral("recentJobsCombo"))->setCurrentIndex(2);
        dlg->accept();
        answered = true;
    });
    window.findChild<QAction*>(QStringLiteral("optionsAction"))->trigger();
    EXPECT_TRUE(answered);
    // Index 2 means 3 recent jobs, and the main window's recent menu is cut to match.
    EXPECT_EQ(app_.settings.MaxRecentJobs(), 3);
    EXPECT_EQ(recentCount(), 3);
}

}  // namespace
}  // namespace vm
