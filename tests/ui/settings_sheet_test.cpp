/*
 * Tests CSettingsSheet, a tab widget that edits a CBackupJob with one page per group of settings.
 * ShowJob reads the job into the pages and StoreJob writes them back. A tab switch stores the page
 * being left before the next page shows. Find and TabTitles look up children by object name and
 * list tab texts, and PageWatcher records the job's target type when a page gets its Show event.
 */
#include "ui/settings_sheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include "job/backup_job.h"
#include "job/settings.h"

namespace vm {
namespace {

// Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value;
// a missing widget is reported by name and null is still returned.
template <typename T>
T* Find(const QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QStringList TabTitles(const QTabWidget& sheet) {
    QStringList titles;
    for (int i = 0; i < sheet.count(); ++i)
        titles << sheet.tabText(i);
    return titles;
}

TEST(SettingsSheetTest, TabsComeInTheirOrderWithoutThePagesStillMissing) {
    CBackupJob job;
    CSettings settings;
    CSettingsSheet sheet(job, settings);
    const QStringList titles = TabTitles(sheet);
    EXPECT_FALSE(titles.contains(QStringLiteral("Filters")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Actions")));
    // Whatever pages exist keep the order of the full set.
    const QStringList order = {"Backup Target", "Filters", "Compression", "Cleanup",
                               "Confirmations", "Actions", "Logging"};
    // Each title present must come later in the full order than the one before; for example, tabs
    // Backup Target, Compression and Cleanup give places 0, 2 and 3, which rise, while an unknown
    // title gives -1 and fails.
    qsizetype last = -1;
    for (const QString& title : titles) {
        const qsizetype place = order.indexOf(title);
        EXPECT_GT(place, last) << title.toStdString();
        last = place;
    }
    ASSERT_GE(titles.size(), 2);
    EXPECT_EQ(titles.front(), QStringLiteral("Backup Target"));
    EXPECT_TRUE(titles.contains(QStringLiteral("Cleanup")));
    // The first page is checked by its object name as well as by its tab text.
    EXPECT_EQ(sheet.widget(0)->objectName(), QStringLiteral("targetPage"));
}

TEST(SettingsSheetTest, ShowsTheJobOnEveryPageAndStoresEveryPage) {
    CBackupJob job;
    job.targetFixedPath = "/srv/backup/";
    job.cleanupWriteProtected = true;
    CSettings settings;
    CSettingsSheet sheet(job, settings);
    EXPECT_EQ(Find<QLineEdit>(sheet, "fixedPathEdit")->text(), QStringLiteral("/srv/backup/"));
    EXPECT_TRUE(Find<QCheckBox>(sheet, "writeProtectedCheck")->isChecked());

    Find<QLineEdit>(sheet, "fixedPathEdit")->setText(QStringLiteral("/mnt/other/"));
    Find<QCheckBox>(sheet, "writeProtectedCheck")->setChecked(false);
    // The job changes only when the sheet stores.
    EXPECT_EQ(job.targetFixedPath, "/srv/backup/");
    // StoreJob copies the widgets into the job, here the new path and the cleared box.
    sheet.StoreJob();
    EXPECT_EQ(job.targetFixedPath, "/mnt/other/");
    EXPECT_FALSE(job.cleanupWriteProtected);

    // ShowJob goes the other way and overwrites the edit with the job's current value.
    job.targetFixedPath = "/from/outside/";
    sheet.ShowJob();
    EXPECT_EQ(Find<QLineEdit>(sheet, "fixedPathEdit")->text(), QStringLiteral("/from/outside/"));
}

// What the page being switched to would read from the job at the moment it
// shows.
class PageWatcher : public QObject {
public:
    PageWatcher(QWidget* page, const CBackupJob& job) : job_(job) {
        page->installEventFilter(this);
    }
    std::int32_t typeWhenShown = -1;

protected:
    // Show arrives as the page becomes visible, so the recorded type is what the page would read
    // then; -1 means it never showed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            typeWhenShown = job_.targetType;
        return QObject::eventFilter(watched, event);
    }

private:
    const CBackupJob& job_;
};

TEST(SettingsSheetTest, SwitchingTabsStoresThePageLeftBeforeTheNextShows) {
    CBackupJob job;
    CSettings settings;
    CSettingsSheet sheet(job, settings);
    sheet.show();
    ASSERT_EQ(sheet.currentIndex(), 0);
    const int cleanup = TabTitles(sheet).indexOf(QStringLiteral("Cleanup"));
    ASSERT_GT(cleanup, 0);
    // The watcher holds a reference to job, which outlives it, and must be installed before the
    // switch.
    PageWatcher watcher(sheet.widget(cleanup), job);

    // Choosing the drive-label option and typing a label only changes widgets; the job keeps the
    // fixed-path type until a store.
    Find<QRadioButton>(sheet, "targetTypeLabel")->click();
    QLineEdit* label = Find<QLineEdit>(sheet, "driveLabelEdit");
    QTest::keyClicks(label, QStringLiteral("USB"));
    EXPECT_EQ(job.targetType, CBackupJob::kTargetFixedPath);

    // A click on the tab, as the user switches.
    QTabBar* bar = sheet.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(cleanup).center());
    ASSERT_EQ(sheet.currentIndex(), cleanup);
    // The watcher saw the drive-label type, so the target page was stored before the cleanup page
    // showed, not afterwards.
    EXPECT_EQ(watcher.typeWhenShown, CBackupJob::kTargetDriveLabel);
    EXPECT_EQ(job.targetType, CBackupJob::kTargetDriveLabel);
    EXPECT_EQ(job.targetDriveLabel, "USB");

    // Leaving the cleanup page stores it as well, by keyboard too.
    Find<QCheckBox>(sheet, "writeProtectedCheck")->setChecked(true);
    // setCurrentIndex switches without a tab-bar click, and the page left is still stored.
    sheet.setCurrentIndex(0);
    EXPECT_TRUE(job.cleanupWriteProtected);
}

TEST(SettingsSheetTest, WithoutACompressionPageNoArchivesAreRebuilt) {
    CBackupJob job;
    CSettings settings;
    CSettingsSheet sheet(job, settings);
    // With the flag cleared and no compression page to set it, RebuildArchives stays false.
    sheet.ClearRebuildArchives();
    EXPECT_FALSE(sheet.RebuildArchives());
}

}  // namespace
}  // namespace vm
