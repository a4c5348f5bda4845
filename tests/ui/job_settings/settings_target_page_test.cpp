/*
 * Checks the backup target page: edited values surviving a saved job file, and which boxes each
 * target type and layout enables. It also checks out-of-range job values, control texts, tooltips
 * wrapped to a width, and the folder browser requests per target type. A last fixture does the
 * label browse on a real labelled loop mount and skips itself when mounting fails. The helpers act
 * as a user would: they click by object name and replace a box's text by typing, so a disabled box
 * keeps its old text. BrowseRecorder installs the folder browse hook for exactly its own lifetime.
 */
#include "ui/job_settings/settings_target_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "job/backup_job.h"
#include "platform/directory_identity.h"
#include "platform/program_paths.h"
#include "platform/volumes.h"
#include "support/labelled_loop_mount.h"
#include "support/temp_dir.h"
#include "ui/find_widget.h"
#include "ui/widgets/folder_browser.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/wrapped_tool_tip.h"

namespace vm {
namespace {

using test::Find;

// click() runs the button's handlers as a user click would, with no need for the page to be on
// screen.
void Click(const QWidget& page, const char* name) {
    Find<QAbstractButton>(page, name)->click();
}

// Replaces a box's text by typing, as the user would; a disabled box takes
// no keys.
void Type(const QWidget& page, const char* name, const std::string& text) {
    auto* edit = Find<QLineEdit>(page, name);
    // Select-all followed by Delete empties the box, so the typed text replaces rather than
    // extends it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
}

QString Text(const QWidget& page, const char* name) {
    return Find<QLineEdit>(page, name)->text();
}

// Answers every folder selection with `answer` and records the requests.
class BrowseRecorder {
public:
    explicit BrowseRecorder(std::optional<QString> answer) {
        // The hook captures this, which is why copying is deleted: a copy would leave the hook
        // filling the original's requests.
        SetFolderBrowseHook([this, answer](const FolderBrowseRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    // Clears the hook so it never outlives the recorder; nested scopes in the tests rely on this
    // before installing the next one.
    ~BrowseRecorder() { SetFolderBrowseHook({}); }
    BrowseRecorder(const BrowseRecorder&) = delete;
    BrowseRecorder& operator=(const BrowseRecorder&) = delete;

    std::vector<FolderBrowseRequest> requests;
};

// The values of the page, as the job holds them.
struct TargetValues {
    std::int32_t type;
    std::string fixedPath, label, labelDirectory, programDirectory;
    bool allowDecryption;
    std::int32_t layout;
    std::string prefix, postfix;
    bool ignoreTwoSeconds, alsoCheckSize;
};

// The index of each radio equals the value the job stores for it, e.g. index 1 is the label
// target.
const char* const kTypeRadios[] = {"targetTypeFixed", "targetTypeLabel", "targetTypeProgramDrive"};
const char* const kLayoutRadios[] = {"subdirDriveLetter", "subdirFullPath", "subdirCommonRoot"};

// Every box is typed into while its radio makes it editable, then the
// row's own choices are clicked.
void Edit(CSettingsTargetPage& page, const TargetValues& v) {
    // Each type's boxes are typed into while that type's radio enables them.
    Click(page, "targetTypeFixed");
    Type(page, "fixedPathEdit", v.fixedPath);
    Click(page, "targetTypeLabel");
    Type(page, "driveLabelEdit", v.label);
    Type(page, "driveLabelDirectoryEdit", v.labelDirectory);
    Click(page, "targetTypeProgramDrive");
    Type(page, "programDriveDirectoryEdit", v.programDirectory);
    // The wanted type is clicked last so that it is the one stored; the boxes of the other types
    // keep what was typed.
    Click(page, kTypeRadios[v.type]);
    Find<QCheckBox>(page, "allowDecryptionCheck")->setChecked(v.allowDecryption);
    // The drive-letter layout is chosen first because only it enables the prefix box; the wanted
    // layout follows, and the postfix box is enabled under every layout.
    Click(page, "subdirDriveLetter");
    Type(page, "drivePrefixEdit", v.prefix);
    Click(page, kLayoutRadios[v.layout]);
    Type(page, "drivePostfixEdit", v.postfix);
    // A click toggles, so each checkbox is clicked only when its state differs from the wanted
    // one.
    if (Find<QCheckBox>(page, "ignoreTwoSecondsCheck")->isChecked() != v.ignoreTwoSeconds)
        Click(page, "ignoreTwoSecondsCheck");
    if (Find<QCheckBox>(page, "alsoCheckSizeCheck")->isChecked() != v.alsoCheckSize)
        Click(page, "alsoCheckSizeCheck");
}

void ExpectJobHolds(const CBackupJob& job, const TargetValues& v) {
    EXPECT_EQ(job.targetType, v.type);
    EXPECT_EQ(job.targetFixedPath, v.fixedPath);
    EXPECT_EQ(job.targetDriveLabel, v.label);
    EXPECT_EQ(job.targetDriveLabelDirectory, v.labelDirectory);
    EXPECT_EQ(job.targetProgramDriveDirectory, v.programDirectory);
    EXPECT_EQ(job.allowDecryption, v.allowDecryption);
    EXPECT_EQ(job.subdirectories, v.layout);
    EXPECT_EQ(job.drivePrefix, v.prefix);
    EXPECT_EQ(job.drivePostfix, v.postfix);
    EXPECT_EQ(job.ignoreTwoSeconds, v.ignoreTwoSeconds);
    EXPECT_EQ(job.alsoCheckFileSize, v.alsoCheckSize);
}

void ExpectPageShows(const CSettingsTargetPage& page, const TargetValues& v) {
    EXPECT_TRUE(Find<QRadioButton>(page, kTypeRadios[v.type])->isChecked());
    EXPECT_EQ(Text(page, "fixedPathEdit").toStdString(), v.fixedPath);
    EXPECT_EQ(Text(page, "driveLabelEdit").toStdString(), v.label);
    EXPECT_EQ(Text(page, "driveLabelDirectoryEdit").toStdString(), v.labelDirectory);
    EXPECT_EQ(Text(page, "programDriveDirectoryEdit").toStdString(), v.programDirectory);
    EXPECT_EQ(Find<QCheckBox>(page, "allowDecryptionCheck")->isChecked(), v.allowDecryption);
    EXPECT_TRUE(Find<QRadioButton>(page, kLayoutRadios[v.layout])->isChecked());
    EXPECT_EQ(Text(page, "drivePrefixEdit").toStdString(), v.prefix);
    EXPECT_EQ(Text(page, "drivePostfixEdit").toStdString(), v.postfix);
    EXPECT_EQ(Find<QCheckBox>(page, "ignoreTwoSecondsCheck")->isChecked(), v.ignoreTwoSeconds);
    EXPECT_EQ(Find<QCheckBox>(page, "alsoCheckSizeCheck")->isChecked(), v.alsoCheckSize);
}

class TargetPageRoundTripTest : public ::testing::TestWithParam<TargetValues> {};

TEST_P(TargetPageRoundTripTest, EditedValuesSurviveTheJobFile) {
    // Edit, store, save, load, show on a fresh page, then store again: each step must keep every
    // value.
    const TargetValues& values = GetParam();
    TempDir temp("vm_target_page_");
    CBackupJob job;
    CSettingsTargetPage page;
    page.ShowJob(job);
    Edit(page, values);
    page.StoreJob(job);
    ExpectJobHolds(job, values);

    const std::string path = temp.PathOf("edited.vmj");
    ASSERT_TRUE(job.Save(path, false));
    CBackupJob reloaded;
    ASSERT_TRUE(reloaded.Load(path));
    ExpectJobHolds(reloaded, values);
    CSettingsTargetPage shown;
    shown.ShowJob(reloaded);
    ExpectPageShows(shown, values);

    // Storing what is shown changes nothing.
    CBackupJob stored = reloaded;
    shown.StoreJob(stored);
    // A page storing exactly what it shows leaves the job equal to the loaded one.
    EXPECT_TRUE(stored == reloaded);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TargetPageRoundTripTest,
    ::testing::Values(
        TargetValues{0, "/srv/backup/", "", "", "", false, 0, "Drive_", "", false, false},
        TargetValues{1, "/old/place/", "BACKUP-2026", "Nightly/Äpfel/", "", true, 1, "Disk_",
                     "_copy", true, false},
        TargetValues{2, "", "USB", "x/", "Vaultmoor Backups/", false, 2, "", "-end", false, true},
        TargetValues{2, "C:\\Data\\", "label with spaces", "", "deep/er/", true, 0, "pre ", " post",
                     true, true}));

struct TypeEnabling {
    const char* radio;
    bool fixed, label, program;
};

class TargetPageTypeEnablingTest : public ::testing::TestWithParam<TypeEnabling> {};

TEST_P(TargetPageTypeEnablingTest, EachTypeEnablesOnlyItsBoxes) {
    const TypeEnabling& c = GetParam();
    CSettingsTargetPage page;
    page.ShowJob(CBackupJob());
    // Only the clicked type's edit boxes and browse button may be enabled.
    Click(page, c.radio);
    for (const char* name : {"fixedPathEdit", "fixedPathBrowse"})
        EXPECT_EQ(Find<QWidget>(page, name)->isEnabled(), c.fixed) << c.radio << " " << name;
    for (const char* name : {"driveLabelEdit", "driveLabelDirectoryEdit", "driveLabelBrowse"})
        EXPECT_EQ(Find<QWidget>(page, name)->isEnabled(), c.label) << c.radio << " " << name;
    for (const char* name : {"programDriveDirectoryEdit", "programDriveBrowse"})
        EXPECT_EQ(Find<QWidget>(page, name)->isEnabled(), c.program) << c.radio << " " << name;

    // Showing a job applies the same rule.
    CSettingsTargetPage shown;
    CBackupJob stored;
    // The clicked type is carried into a fresh job, and showing that job on a new page must enable
    // the same boxes.
    page.StoreJob(stored);
    shown.ShowJob(stored);
    EXPECT_EQ(Find<QWidget>(shown, "fixedPathEdit")->isEnabled(), c.fixed);
    EXPECT_EQ(Find<QWidget>(shown, "driveLabelBrowse")->isEnabled(), c.label);
    EXPECT_EQ(Find<QWidget>(shown, "programDriveDirectoryEdit")->isEnabled(), c.program);
}

INSTANTIATE_TEST_SUITE_P(Types, TargetPageTypeEnablingTest,
                         ::testing::Values(TypeEnabling{"targetTypeFixed", true, false, false},
                                           TypeEnabling{"targetTypeLabel", false, true, false},
                                           TypeEnabling{"targetTypeProgramDrive", false, false,
                                                        true}));

TEST(TargetPageTest, OnlyTheDriveLetterLayoutEnablesThePrefixThePostfixAlwaysStays) {
    const struct {
        std::int32_t layout;
        bool prefixEnabled;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        CBackupJob job;
        job.subdirectories = c.layout;
        CSettingsTargetPage page;
        page.ShowJob(job);
        EXPECT_EQ(Find<QWidget>(page, "drivePrefixEdit")->isEnabled(), c.prefixEnabled) << c.layout;
        EXPECT_TRUE(Find<QWidget>(page, "drivePostfixEdit")->isEnabled()) << c.layout;
        // Clicking the radios re-evaluates the same rule.
        Click(page, kLayoutRadios[(c.layout + 1) % 3]);
        Click(page, kLayoutRadios[c.layout]);
        EXPECT_EQ(Find<QWidget>(page, "drivePrefixEdit")->isEnabled(), c.prefixEnabled) << c.layout;
        EXPECT_TRUE(Find<QWidget>(page, "drivePostfixEdit")->isEnabled()) << c.layout;
    }
}

TEST(TargetPageTest, ValuesNoRadioStandsForLeaveTheJobsValue) {
    CBackupJob job;
    // Type 7 and layout -1 match no radio, so none is checked and every type's boxes stay
    // disabled.
    job.targetType = 7;
    job.subdirectories = -1;
    CSettingsTargetPage page;
    page.ShowJob(job);
    for (const char* radio : kTypeRadios)
        EXPECT_FALSE(Find<QRadioButton>(page, radio)->isChecked()) << radio;
    EXPECT_FALSE(Find<QWidget>(page, "fixedPathEdit")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(page, "programDriveBrowse")->isEnabled());
    // With no radio checked, StoreJob keeps the job's own values, 7 and -1.
    page.StoreJob(job);
    EXPECT_EQ(job.targetType, 7);
    EXPECT_EQ(job.subdirectories, -1);
}

TEST(TargetPageTest, ControlsCarryTheirTexts) {
    CSettingsTargetPage page;
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"targetTypeFixed", "Fixed drive and directory:"},
        {"targetTypeLabel", "Drive determined by label:"},
        {"targetTypeProgramDrive", "Drive Vaultmoor was started from and following directory:"},
        {"allowDecryptionCheck",
         "Allow copying encrypted files to targets that do not support encryption"},
        {"subdirDriveLetter", "Use drive letter with prefix"},
        {"subdirFullPath", "Full path but without drive subdirectory (single drive only)"},
        {"subdirCommonRoot",
         "Path beginning below the highest common directory (single drive only)"},
        {"ignoreTwoSecondsCheck", "Ignore 2 seconds time difference between source and target"},
        {"alsoCheckSizeCheck", "If file time is the same, also check file size"},
        {"fixedPathBrowse", "..."},
        {"driveLabelBrowse", "..."},
        {"programDriveBrowse", "..."},
    };
    // Button texts must match the table exactly, including the ellipsis on the browse buttons.
    for (const auto& c : cases)
        EXPECT_EQ(Find<QAbstractButton>(page, c.name)->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(Find<QLabel>(page, "drivePostfixLabel")->text(), QStringLiteral("and postfix"));
}

TEST(TargetPageTest, LayoutRadiosExplainThemselvesInNarrowTooltips) {
    CSettingsTargetPage page;
    const struct {
        const char* radio;
        TextId text;
    } cases[] = {{"subdirDriveLetter", TextId::kSafeLayoutTip},
                 {"subdirFullPath", TextId::kUnsafeLayoutTip},
                 {"subdirCommonRoot", TextId::kUnsafeLayoutTip}};
    // Widths are measured with the tooltip font, the font the tip is drawn in.
    const QFontMetrics metrics(QToolTip::font());
    for (const auto& c : cases) {
        const QString tip = Find<QRadioButton>(page, c.radio)->toolTip();
        // The tip is split on line breaks and must have more than one line, and the lines joined
        // by single spaces must give back UiText, so wrapping only replaces spaces; each line must
        // fit kSettingsToolTipWidth.
        const QStringList lines = tip.split(QLatin1Char('\n'));
        EXPECT_GT(lines.size(), 1) << c.radio;
        EXPECT_EQ(lines.join(QLatin1Char(' ')), UiText(c.text)) << c.radio;
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), kSettingsToolTipWidth) << c.radio;
    }
}

TEST(TargetPageTest, FixedPathBrowserFillsTheBoxWithASeparatorAtTheEnd) {
    CSettingsTargetPage page;
    page.ShowJob(CBackupJob());
    {
        // Scoped so the recorder's destructor clears its hook before the cancelling recorder below
        // installs its own.
        BrowseRecorder browser(QStringLiteral("/media/backup/Jobs"));
        Click(page, "fixedPathBrowse");
        ASSERT_EQ(browser.requests.size(), 1u);
        EXPECT_EQ(browser.requests[0].title, QStringLiteral("Select Backup Target Directory"));
        EXPECT_TRUE(browser.requests[0].root.isEmpty());
        // The request names the page's window as its parent and gives no root.
        EXPECT_EQ(browser.requests[0].parent, page.window());
    }
    // "/media/backup/Jobs" is stored with a separator appended.
    EXPECT_EQ(Text(page, "fixedPathEdit"), QStringLiteral("/media/backup/Jobs/"));

    // Cancel changes nothing.
    BrowseRecorder cancelled(std::nullopt);
    Click(page, "fixedPathBrowse");
    EXPECT_EQ(Text(page, "fixedPathEdit"), QStringLiteral("/media/backup/Jobs/"));
}

TEST(TargetPageTest, ProgramDriveBrowserIsRootedAtTheProgramsDrive) {
    // The mount point of the program's own directory, which the browser must use as its root.
    const std::string root = MountPointOf(ProgramDirectory());
    ASSERT_FALSE(root.empty());
    CBackupJob job;
    job.targetType = CBackupJob::kTargetProgramDrive;
    CSettingsTargetPage page;
    page.ShowJob(job);
    BrowseRecorder browser(QString::fromStdString(root + "Backups/Nightly"));
    Click(page, "programDriveBrowse");
    ASSERT_EQ(browser.requests.size(), 1u);
    EXPECT_EQ(browser.requests[0].root.toStdString(), root);
    EXPECT_EQ(browser.requests[0].title, QStringLiteral("Select Backup Target Directory"));
    // The chosen path minus the root leaves "Backups/Nightly", stored with a separator appended.
    EXPECT_EQ(Text(page, "programDriveDirectoryEdit"), QStringLiteral("Backups/Nightly/"));
}

TEST(TargetPageTest, LabelBrowserTakesThePartBelowTheMountPoint) {
    // A directory of an ordinary tree: its drive's label (if any) is not
    // asserted, only the directory below the drive.
    TempDir temp("vm_target_label_");
    // The canonical path is used for both the chosen directory and its drive, so the prefix
    // comparison below uses the same spelling.
    const std::string chosen = CanonicalPath(temp.MakeDir("Backups/Nightly"));
    const std::string drive = MountPointOf(chosen);
    CBackupJob job;
    job.targetType = CBackupJob::kTargetDriveLabel;
    CSettingsTargetPage page;
    page.ShowJob(job);
    BrowseRecorder browser(QString::fromStdString(chosen));
    Click(page, "driveLabelBrowse");
    ASSERT_EQ(browser.requests.size(), 1u);
    EXPECT_TRUE(browser.requests[0].root.isEmpty());
    // The box holds the chosen path with the drive's mount point cut off: no leading separator,
    // and a trailing one.
    EXPECT_EQ(drive + Text(page, "driveLabelDirectoryEdit").toStdString(), chosen);
    EXPECT_NE(Text(page, "driveLabelDirectoryEdit").front(), QLatin1Char('/'));
    EXPECT_TRUE(Text(page, "driveLabelDirectoryEdit").endsWith(QLatin1Char('/')));
}

// A real labelled file system on a loop device; needs root.
class TargetPageLabelledDriveTest : public ::testing::Test {
protected:
    // Mount returns an empty string on success and a reason otherwise; with a reason, the test is
    // skipped rather than failed.
    void SetUp() override {
        if (const std::string why = mount_.Mount(temp_.Path(), "vms"); !why.empty())
            GTEST_SKIP() << why;
        mountPoint_ = mount_.MountPoint();
        label_ = mount_.Label();
    }

    TempDir temp_{"vm_sheet_vol_"};
    LabelledLoopMount mount_;
    std::string mountPoint_, label_;
};

TEST_F(TargetPageLabelledDriveTest, LabelBrowserFillsTheLabelAndTheDirectoryOnThatDrive) {
    std::filesystem::create_directories(mountPoint_ + "/Backups/Nightly");
    CBackupJob job;
    job.targetType = CBackupJob::kTargetDriveLabel;
    // "OLD" stands for a label the browse must replace with the mounted drive's own label.
    job.targetDriveLabel = "OLD";
    CSettingsTargetPage page;
    page.ShowJob(job);
    {
        BrowseRecorder browser(QString::fromStdString(mountPoint_ + "/Backups/Nightly"));
        Click(page, "driveLabelBrowse");
    }
    EXPECT_EQ(Text(page, "driveLabelEdit").toStdString(), label_);
    EXPECT_EQ(Text(page, "driveLabelDirectoryEdit"), QStringLiteral("Backups/Nightly/"));

    // The drive's root itself: no directory below it.
    {
        // Choosing the mount point itself leaves nothing below the drive, so the directory box
        // becomes empty.
        BrowseRecorder browser(QString::fromStdString(mountPoint_));
        Click(page, "driveLabelBrowse");
    }
    EXPECT_EQ(Text(page, "driveLabelDirectoryEdit"), QString());
    page.StoreJob(job);
    EXPECT_EQ(job.targetDriveLabel, label_);
    // Looking up the stored label finds the same mount point, given with a trailing separator.
    EXPECT_EQ(FindDriveByLabel(job.targetDriveLabel, ""), mountPoint_ + "/");
}

}  // namespace
}  // namespace vm
