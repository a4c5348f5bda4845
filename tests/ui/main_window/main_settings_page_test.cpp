/*
 * Tests CMainSettingsPage, which joins the folder tree with the job description, the settings
 * sheet and the run buttons, over a job on a private tmpfs drive. The fixture fills a CBackupJob
 * with includes and an exclude, builds the page inside a recorder window that collects
 * RunRequested signals, limits the tree to the test drive and calls ShowJob to load the job into
 * the controls. Tests then edit controls and check that StoreJob, ticks and the run buttons carry
 * the edits back into the same job object, and that the tree's selection, the filters page and the
 * sheet's reveal requests follow each other.
 */
#include "ui/main_window/main_settings_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/run_options.h"
#include "job/backup_job.h"
#include "settings/settings.h"
#include "support/scoped_tmpfs.h"
#include "support/temp_dir.h"
#include "ui/find_widget.h"
#include "ui/job_settings/settings_sheet.h"
#include "ui/main_window/folder_tree_ctrl.h"

namespace vm {
namespace {

// The window the page sits in; it keeps the page's run requests.
class RunRequestRecorder : public QWidget {
public:
    // One RunRequested signal: the operation to run and the options that go with it.
    struct Request {
        RunOperation operation;
        RunOptions options;
    };
    std::vector<Request> requests;

    // Connected before any click, so every request from the page is kept in order.
    void Follow(const CMainSettingsPage* page) {
        connect(page, &CMainSettingsPage::RunRequested, this,
                [this](RunOperation operation, RunOptions options) {
                    requests.push_back({operation, options});
                });
    }
};

class MainSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As in the tree tests, the tmpfs goes over drive_ before the directories are made;
        // without mount rights the test is skipped.
        tmpfs_ = std::make_unique<ScopedTmpfs>(drive_);
        if (!tmpfs_->Mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(tmpfs_->Error());
        for (const char* dir : {"Documents/Letters", "Documents/Old", "Photos/2025", "Music"})
            temp_.MakeDir("drive/" + std::string(dir));
        job_.description = "Documents and photos";
        job_.directories.AddInclude(P("Documents/"));
        job_.directories.AddExclude(P("Documents/Old/"));
        job_.directories.AddInclude(P("Photos/2025/"));
        // The tmpfs counts as a RAM disk, so the settings must show that type or the tree has no
        // drive.
        settings_.SetDriveTypesToShow(CSettings::kRamDisk);
        // job_ and settings_ are members declared before window_, so they still exist when the
        // window and the page go.
        page_ = new CMainSettingsPage(job_, settings_, &window_);
        window_.Follow(page_);
        (new QVBoxLayout(&window_))->addWidget(page_);
        // The drive source is set once the page exists and the tree rebuilt, so only the test
        // drive is listed when ShowJob runs.
        Tree()->SetDriveSource([this] {
            std::vector<MountedVolume> drives;
            for (const MountedVolume& drive : ListDrives())
                if (drive.mountPoint == drive_)
                    drives.push_back(drive);
            return drives;
        });
        Tree()->RebuildTree();
        // ShowJob loads the job into the controls; tests that change job_ afterwards call it
        // again.
        page_->ShowJob();
        window_.resize(900, 560);
        window_.show();
    }

    std::string P(const std::string& relative) { return drive_ + relative; }
    CFolderTreeCtrl* Tree() {
        return page_->findChild<CFolderTreeCtrl*>(QStringLiteral("folderTree"));
    }
    QPushButton* Button(const char* name) { return test::Find<QPushButton>(*page_, name); }
    QPlainTextEdit* Description() {
        return page_->findChild<QPlainTextEdit*>(QStringLiteral("descriptionEdit"));
    }
    // An item already loaded, found without loading or expanding anything.
    QTreeWidgetItem* Loaded(const std::string& relative) {
        for (QTreeWidgetItemIterator it(Tree()); *it != nullptr; ++it)
            if (Tree()->PathOf(*it) == drive_ + relative)
                return *it;
        return nullptr;
    }

    TempDir temp_{"vm_settings_page_"};
    const std::string drive_ = temp_.MakeDir("drive");
    std::unique_ptr<ScopedTmpfs> tmpfs_;
    CBackupJob job_;
    CSettings settings_;
    RunRequestRecorder window_;
    CMainSettingsPage* page_ = nullptr;
};

TEST_F(MainSettingsPageTest, ControlsAndTheJobShown) {
    for (const char* name : {"expandSelectedButton", "collapseAllButton", "refreshButton",
                             "backupNowButton", "backupCleanupButton"})
        ASSERT_NE(Button(name), nullptr) << name;
    EXPECT_EQ(Button("backupNowButton")->text(), QStringLiteral("&Backup Now!"));
    // In a button text "&&" is a literal ampersand, while a single "&" marks the shortcut letter.
    EXPECT_EQ(Button("backupCleanupButton")->text(), QStringLiteral("Backup && &Cleanup"));
    EXPECT_EQ(Description()->toPlainText(), QStringLiteral("Documents and photos"));
    EXPECT_EQ(Tree()->Lists(), job_.directories);
    EXPECT_EQ(Tree()->topLevelItemCount(), 1);

    // Storing an untouched page changes nothing.
    const CBackupJob before = job_;
    // StoreJob with nothing edited must leave every field of the job as it was.
    page_->StoreJob();
    EXPECT_TRUE(job_ == before);
}

TEST_F(MainSettingsPageTest, ATickReachesTheJobWithTheSheetsEdits) {
    // An edit on the sheet is stored with the tick and shown again.
    auto* fixedPath = page_->findChild<QLineEdit*>(QStringLiteral("fixedPathEdit"));
    ASSERT_NE(fixedPath, nullptr);
    fixedPath->setText(QString::fromStdString(temp_.PathOf("target/")));
    QTreeWidgetItem* music = Tree()->RevealPath(P("Music/"));
    ASSERT_NE(music, nullptr);
    music->setCheckState(0, Qt::Checked);
    // The tick reaches job_ later, hence the wait; storing it also takes the fixed path typed on
    // the sheet, and the sheet still shows that value afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return job_.directories.IsSelected(P("Music/")); }));
    EXPECT_EQ(job_.directories, Tree()->Lists());
    EXPECT_EQ(job_.targetFixedPath, temp_.PathOf("target/"));
    EXPECT_EQ(fixedPath->text().toStdString(), temp_.PathOf("target/"));
}

TEST_F(MainSettingsPageTest, RunButtonsStoreTheJobAndRequestARun) {
    Description()->setPlainText(QStringLiteral("edited"));
    Tree()->RevealPath(P("Music/"))->setCheckState(0, Qt::Checked);
    // Each click stores the description and the tick into job_ before requesting its run.
    QTest::mouseClick(Button("backupNowButton"), Qt::LeftButton);
    QTest::mouseClick(Button("backupCleanupButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.requests.size() == 2; }));
    EXPECT_EQ(window_.requests[0].operation, RunOperation::kBackup);
    EXPECT_EQ(window_.requests[1].operation, RunOperation::kBackupAndCleanup);
    EXPECT_EQ(window_.requests[0].options, RunOptions::kNone);
    EXPECT_EQ(window_.requests[1].options, RunOptions::kNone);
    EXPECT_EQ(job_.description, "edited");
    EXPECT_TRUE(job_.directories.IsSelected(P("Music/")));

    // "Rebuild all archives" goes with the request, for one run only.
    auto* rebuild = page_->findChild<QCheckBox*>(QStringLiteral("rebuildArchivesCheck"));
    ASSERT_NE(rebuild, nullptr);
    // The ticked box adds kRebuildArchives to the next request; ClearRebuildArchives is what
    // unticks it again.
    rebuild->setChecked(true);
    QTest::mouseClick(Button("backupNowButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.requests.size() == 3; }));
    EXPECT_EQ(window_.requests[2].operation, RunOperation::kBackup);
    EXPECT_EQ(window_.requests[2].options, RunOptions::kRebuildArchives);
    page_->ClearRebuildArchives();
    EXPECT_FALSE(rebuild->isChecked());
}

TEST_F(MainSettingsPageTest, ExpandSelectedCollapseAllAndReveal) {
    // An include on a drive that is not mounted must not stop the expansion of the others.
    job_.directories.AddInclude("/vm-removed-drive/photos/");
    page_->ShowJob();
    QTest::mouseClick(Button("expandSelectedButton"), Qt::LeftButton);
    for (const char* path : {"", "Photos/"}) {
        ASSERT_NE(Loaded(path), nullptr) << path;
        EXPECT_TRUE(Loaded(path)->isExpanded()) << path;
    }
    // An include directory shows; it need not open itself.
    EXPECT_FALSE(Loaded("Documents/")->isExpanded());
    // Music/ is never opened, so none of its children are loaded.
    EXPECT_EQ(Loaded("Music/")->childCount(), 0);

    QSignalSpy selected(page_, &CMainSettingsPage::SelectedDirectoryChanged);
    Tree()->setCurrentItem(Loaded("Photos/2025/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected.count() >= 1; }));
    EXPECT_EQ(selected.last().at(0).toString().toStdString(), P("Photos/2025/"));
    // Collapsing moves the selection away, which the page reports with a further signal.
    QTest::mouseClick(Button("collapseAllButton"), Qt::LeftButton);
    EXPECT_FALSE(Loaded("")->isExpanded());
    EXPECT_FALSE(Loaded("Photos/")->isExpanded());
    const int before = selected.count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected.count() > before; }));

    // The filters page asks through the settings sheet.
    auto* sheet = page_->findChild<CSettingsSheet*>();
    ASSERT_NE(sheet, nullptr);
    // A RevealRequested from the sheet makes the tree select the path and open its parents.
    emit sheet->RevealRequested(QString::fromStdString(P("Documents/Letters/")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tree()->SelectedPath() == P("Documents/Letters/"); }));
    EXPECT_TRUE(Loaded("Documents/")->isExpanded());
}

TEST_F(MainSettingsPageTest, TheFiltersPageFollowsTheTreeAndRevealsItsDirectories) {
    DIRFILTER record;
    // Only Documents/Letters/ has a record, so a directory without one shows choice index 0 and
    // the recorded one index 1.
    record.FilterSelect = DIRFILTER::kJobDefault;
    job_.dirFilters.Set(P("Documents/Letters/"), record);
    page_->ShowJob();
    auto* directories = page_->findChild<QComboBox*>(QStringLiteral("directoryCombo"));
    auto* choice = page_->findChild<QComboBox*>(QStringLiteral("filterSelectCombo"));
    ASSERT_NE(directories, nullptr);
    Tree()->setCurrentItem(Tree()->RevealPath(P("Photos/2025/")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return directories->currentText() == QString::fromStdString(P("Photos/2025/")); }));
    EXPECT_EQ(choice->currentIndex(), 0);

    // Choosing the recorded directory selects it in the tree, which comes
    // back to the page.
    const int letters = directories->findText(QString::fromStdString(P("Documents/Letters/")));
    ASSERT_GE(letters, 0);
    // Emitting activated acts as a user's choice in the combo box.
    emit directories->activated(letters);
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->currentIndex() == 1; }));
    EXPECT_EQ(Tree()->SelectedPath(), P("Documents/Letters/"));
    EXPECT_EQ(directories->currentText(), QString::fromStdString(P("Documents/Letters/")));
}

TEST_F(MainSettingsPageTest, RefreshAndDisplayOptionsKeepTheSelection) {
    Tree()->setCurrentItem(Tree()->RevealPath(P("Photos/2025/")));
    QTest::mouseClick(Button("refreshButton"), Qt::LeftButton);
    EXPECT_EQ(Tree()->SelectedPath(), P("Photos/2025/"));
    settings_.SetPartSelDirColored(true);
    // New display options change how items look, yet the selection stays on the same path, as
    // after the refresh.
    page_->SetDisplayOptions(settings_);
    EXPECT_TRUE(Tree()->DisplayOptions().partialColored);
    EXPECT_EQ(Tree()->SelectedPath(), P("Photos/2025/"));
}

// Renders the page with a partly ticked tree when VM_UI_SNAPSHOTS names a
// directory.
TEST_F(MainSettingsPageTest, Snapshot) {
    // The image is written only when the variable is set, as a PNG in the directory it names.
    const char* dir = std::getenv("VM_UI_SNAPSHOTS");
    if (dir == nullptr)
        GTEST_SKIP() << "VM_UI_SNAPSHOTS not set";
    Tree()->ExpandSelected();
    Tree()->setCurrentItem(Tree()->RevealPath(P("Documents/Old/")));
    window_.grab().save(QString::fromUtf8(dir) + QStringLiteral("/gui-job-settings-page.png"));
}

}  // namespace
}  // namespace vm
