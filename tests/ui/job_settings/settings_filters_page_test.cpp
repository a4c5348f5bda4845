/*
 * Checks the job filters page against a job holding three filters, default include and exclude
 * lists and one included and one excluded directory. Each test builds the page over the fixture's
 * job, calls ShowJob, then drives widgets found by object name. It then checks both what the page
 * lists and what the job holds, so edits are seen landing in the job at once. Modal filter dialogs
 * are answered by a handler registered with WhenModal before the click or key that opens them. The
 * tests also show ShowJob pruning the job: default entries whose guid names no filter go, and so
 * do some per-directory records.
 */
#include "ui/job_settings/settings_filters_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "job/backup_job.h"
#include "ui/filter_dialog_driver.h"
#include "ui/find_widget.h"

namespace vm {
namespace {

using test::Find;

// Collects the row texts top to bottom, so an expectation checks the order shown as well as the
// names, e.g. Images before Videos.
QStringList Items(const QListWidget& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    return names;
}

// Collects the entries from index 0 upward, which is also the index order the choice combo is
// driven by.
QStringList Items(const QComboBox& combo) {
    QStringList names;
    for (int i = 0; i < combo.count(); ++i)
        names << combo.itemText(i);
    return names;
}

// Records the directories the page asks to reveal.
class RevealRecorder : public QObject {
public:
    // The connection is queued, so the lambda runs only when posted events are delivered; a test
    // must call sendPostedEvents on the recorder before reading paths, and signals emitted before
    // Follow are not recorded.
    void Follow(const CSettingsFiltersPage* page) {
        connect(
            page, &CSettingsFiltersPage::RevealRequested, this,
            [this](const QString& path) { paths.push_back(path); }, Qt::QueuedConnection);
    }
    // One entry per RevealRequested delivered, in delivery order.
    std::vector<QString> paths;
};

class SettingsFiltersPageTest : public ::testing::Test {
protected:
    // Filters {I}, {T} and {V} all match "*" by file name. {V} is inserted before {I} so that a
    // name-sorted display is visible, and {GONE} has no filter so the page can be seen dropping
    // it. The two directories give the page something to select.
    SettingsFiltersPageTest() {
        for (const auto& [name, guid] :
             {std::pair{"Images", "{I}"}, {"Texts", "{T}"}, {"Videos", "{V}"}}) {
            CFileFilter filter;
            filter.guid = guid;
            filter.name = name;
            filter.options = CFileFilter::kFileNames;
            filter.SetFileNames("*");
            job_.filters.AddOrReplace(filter);
        }
        job_.defaultIncludeFilters.Insert("{V}", false);
        job_.defaultIncludeFilters.Insert("{I}", false);
        job_.defaultIncludeFilters.Insert("{GONE}", false);
        job_.defaultExcludeFilters.Insert("{T}", false);
        job_.directories.AddInclude("/data/photos/");
        job_.directories.AddExclude("/data/photos/tmp/");
    }

    // The combo that picks where the selected directory's filters come from; its three entries are
    // checked in the first test.
    QComboBox* Choice(const QWidget& page) { return Find<QComboBox>(page, "filterSelectCombo"); }

    CBackupJob job_;
};

TEST_F(SettingsFiltersPageTest, ShowsTheDefaultListsSortedAndDropsMissingFilters) {
    CSettingsFiltersPage page(job_);
    page.ShowJob(job_);
    EXPECT_EQ(Items(*Find<QListWidget>(page, "defaultIncludeList")),
              QStringList({"Images", "Videos"}));
    EXPECT_EQ(Items(*Find<QListWidget>(page, "defaultExcludeList")), QStringList({"Texts"}));
    // Three guids were inserted; the count of 2 shows ShowJob removed {GONE} from the job itself,
    // not just from the display.
    EXPECT_EQ(job_.defaultIncludeFilters.size(), 2u);
    EXPECT_EQ(Items(*Choice(page)),
              QStringList({"Same as parent directory", "Default filter for this job",
                           "Special filter defined below:"}));
    // With no directory selected, neither the choice combo nor the directory list buttons accept
    // input.
    EXPECT_FALSE(Choice(page)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(page, "directoryIncludeAddButton")->isEnabled());
}

TEST_F(SettingsFiltersPageTest, DirectoryChoiceStoresAndRemovesRecords) {
    CSettingsFiltersPage page(job_);
    page.ShowJob(job_);
    const std::string dir = "/data/photos/";
    page.SelectDirectory(QString::fromStdString(dir));
    EXPECT_TRUE(Choice(page)->isEnabled());
    // Index 0 ("Same as parent directory") means no record: selecting the directory alone stores
    // nothing.
    EXPECT_EQ(Choice(page)->currentIndex(), 0);
    EXPECT_EQ(job_.dirFilters.Find(dir), nullptr);
    EXPECT_EQ(Find<QComboBox>(page, "directoryCombo")->currentText(), QString::fromStdString(dir));

    // Choosing index 1 writes a kJobDefault record at once; the directory's own list buttons stay
    // disabled because the job's default lists apply.
    Choice(page)->setCurrentIndex(1);
    ASSERT_NE(job_.dirFilters.Find(dir), nullptr);
    EXPECT_EQ(job_.dirFilters.Find(dir)->FilterSelect, DIRFILTER::kJobDefault);
    EXPECT_FALSE(Find<QPushButton>(page, "directoryIncludeAddButton")->isEnabled());

    // Index 2 turns the same record into kOwnLists and enables the directory's own list buttons.
    Choice(page)->setCurrentIndex(2);
    EXPECT_EQ(job_.dirFilters.Find(dir)->FilterSelect, DIRFILTER::kOwnLists);
    ASSERT_TRUE(Find<QPushButton>(page, "directoryExcludeAddButton")->isEnabled());
    // Add a filter to the directory's exclude list through the dialog.
    test::WhenModal([](QWidget& dlg) {
        auto* rows = dlg.findChild<QListWidget*>(QStringLiteral("filterList"));
        // Row 1 is Texts because the dialog lists the filters by name: Images, Texts, Videos.
        rows->item(1)->setCheckState(Qt::Checked);  // Texts
        test::Press(dlg, "okButton");
    });
    // The click runs the dialog; the handler registered just above answers it by checking Texts
    // and pressing OK.
    Find<QPushButton>(page, "directoryExcludeAddButton")->click();
    EXPECT_EQ(Items(*Find<QListWidget>(page, "directoryExcludeList")), QStringList({"Texts"}));
    EXPECT_EQ(job_.dirFilters.Find(dir)->ExcludeFilters.size(), 1u);
    // Find gives a non-negative index for a present guid and a negative one for an absent guid, as
    // the later EXPECT_LT checks use.
    EXPECT_GE(job_.dirFilters.Find(dir)->ExcludeFilters.Find("{T}"), 0);

    // Another directory and back: the record shows again.
    page.SelectDirectory(QStringLiteral("/data/photos/tmp/"));
    // The tmp directory has no record, so its exclude list is empty.
    EXPECT_TRUE(Items(*Find<QListWidget>(page, "directoryExcludeList")).isEmpty());
    page.SelectDirectory(QString::fromStdString(dir));
    // Coming back reads the stored kOwnLists record, restoring index 2 and its Texts entry.
    EXPECT_EQ(Choice(page)->currentIndex(), 2);
    EXPECT_EQ(Items(*Find<QListWidget>(page, "directoryExcludeList")), QStringList({"Texts"}));
    // The directory without record left the directory list.
    EXPECT_EQ(Items(*Find<QComboBox>(page, "directoryCombo")), QStringList({"/data/photos/"}));

    // Going back to index 0 deletes the record, empties the shown list and disables its remove
    // button.
    Choice(page)->setCurrentIndex(0);
    EXPECT_EQ(job_.dirFilters.Find(dir), nullptr);
    EXPECT_TRUE(Items(*Find<QListWidget>(page, "directoryExcludeList")).isEmpty());
    EXPECT_FALSE(Find<QPushButton>(page, "directoryExcludeRemoveButton")->isEnabled());
}

// Both records use kJobDefault; only which directory they belong to differs.
TEST_F(SettingsFiltersPageTest, RecordsOfUnselectedDirectoriesGoWhenThePageShowsAgain) {
    DIRFILTER record;
    record.FilterSelect = DIRFILTER::kJobDefault;
    job_.dirFilters.Set("/other/", record);
    job_.dirFilters.Set("/data/", record);
    CSettingsFiltersPage page(job_);
    page.ShowJob(job_);
    EXPECT_EQ(job_.dirFilters.Find("/other/"), nullptr);
    ASSERT_NE(job_.dirFilters.Find("/data/"), nullptr);
    // The directory stays listed until the list is filled again.
    EXPECT_EQ(Items(*Find<QComboBox>(page, "directoryCombo")), QStringList({"/data/", "/other/"}));
    // The second ShowJob refills the directory combo from the records left after the first one, so
    // /other/ no longer appears.
    page.ShowJob(job_);
    EXPECT_EQ(Items(*Find<QComboBox>(page, "directoryCombo")), QStringList({"/data/"}));
}

TEST_F(SettingsFiltersPageTest, ChoosingADirectoryAsksToRevealIt) {
    DIRFILTER record;
    record.FilterSelect = DIRFILTER::kJobDefault;
    job_.dirFilters.Set("/data/", record);
    CSettingsFiltersPage page(job_);
    RevealRecorder recorder;
    recorder.Follow(&page);
    page.ShowJob(job_);
    auto* combo = Find<QComboBox>(page, "directoryCombo");
    // Emitting activated directly stands in for the user picking row 0, the /data/ record.
    emit combo->activated(0);
    // Delivers the queued RevealRequested so the recorder's lambda runs before the count is
    // checked.
    QCoreApplication::sendPostedEvents(&recorder);
    ASSERT_EQ(recorder.paths.size(), 1u);
    EXPECT_EQ(recorder.paths[0], QStringLiteral("/data/"));
}

TEST_F(SettingsFiltersPageTest, CancelInSelectFiltersLeavesTheJobsFiltersUnchanged) {
    const CFileFilterMap before = job_.filters;
    CSettingsFiltersPage page(job_);
    page.ShowJob(job_);
    // Copied after ShowJob, because showing already drops {GONE} from this list; the earlier copy
    // of filters is taken before the page exists.
    const CSortedStringArray includeBefore = job_.defaultIncludeFilters;
    test::WhenModal([](QWidget& dlg) {
        // Prepares the answer for the edit dialog that the new button opens, so a filter "Fresh"
        // is created, then row 0 is deleted; Cancel must undo both.
        test::AnswerEditFilter(QStringLiteral("Fresh"), QStringLiteral("*.new"));
        test::Press(dlg, "newButton");
        auto* rows = dlg.findChild<QListWidget*>(QStringLiteral("filterList"));
        rows->setCurrentRow(0);
        test::Press(dlg, "deleteButton");
        test::Press(dlg, "cancelButton");
    });
    Find<QPushButton>(page, "defaultIncludeAddButton")->click();
    EXPECT_TRUE(job_.filters == before);
    EXPECT_TRUE(job_.defaultIncludeFilters == includeBefore);
    EXPECT_EQ(Items(*Find<QListWidget>(page, "defaultIncludeList")),
              QStringList({"Images", "Videos"}));
}

TEST_F(SettingsFiltersPageTest, DeletedFilterLeavesTheJobAndTheEditedList) {
    CSettingsFiltersPage page(job_);
    page.ShowJob(job_);
    test::WhenModal([](QWidget& dlg) {
        auto* rows = dlg.findChild<QListWidget*>(QStringLiteral("filterList"));
        // Row 2 is Videos in the dialog's name order; pressing OK keeps the deletion.
        rows->setCurrentRow(2);  // Videos
        test::Press(dlg, "deleteButton");
        test::Press(dlg, "okButton");
    });
    Find<QPushButton>(page, "defaultIncludeAddButton")->click();
    // Deleting in the dialog removes the filter from the job and also its guid from the default
    // include list being edited.
    EXPECT_EQ(job_.filters.GetByGuid("{V}"), nullptr);
    EXPECT_LT(job_.defaultIncludeFilters.Find("{V}"), 0);
    EXPECT_EQ(Items(*Find<QListWidget>(page, "defaultIncludeList")), QStringList({"Images"}));
}

TEST_F(SettingsFiltersPageTest, KeysAddRemoveAndEdit) {
    CSettingsFiltersPage page(job_);
    page.ShowJob(job_);
    auto* include = Find<QListWidget>(page, "defaultIncludeList");
    include->setCurrentRow(0);  // Images
    // Delete removes the selected entry, Images, from both the list and the job's default include
    // list.
    QTest::keyClick(include, Qt::Key_Delete);
    EXPECT_EQ(Items(*include), QStringList({"Videos"}));
    EXPECT_LT(job_.defaultIncludeFilters.Find("{I}"), 0);

    include->setCurrentRow(0);
    // The answer is set before Return because Return opens the modal edit dialog for the selected
    // filter, now Videos at row 0.
    test::AnswerEditFilter(QStringLiteral("Movies"), QStringLiteral("*.mkv"));
    QTest::keyClick(include, Qt::Key_Return);
    EXPECT_EQ(Items(*include), QStringList({"Movies"}));
    // The rename lands in the job's filter under the same guid {V}.
    EXPECT_EQ(job_.filters.GetByGuid("{V}")->name, "Movies");

    test::WhenModal([](QWidget& dlg) {
        EXPECT_EQ(dlg.objectName(), QStringLiteral("selectFiltersDlg"));
        test::Press(dlg, "cancelButton");
    });
    // Insert opens the filter selection dialog, checked by its object name; cancelling it leaves
    // the list as it was.
    QTest::keyClick(include, Qt::Key_Insert);
    EXPECT_EQ(Items(*include), QStringList({"Movies"}));
}

}  // namespace
}  // namespace vm
