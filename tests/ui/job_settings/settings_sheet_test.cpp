/*
 * Checks the job settings sheet, a tab widget holding one page per settings area over one job and
 * one settings object. Building the sheet shows the job on every page, but the job changes only
 * when StoreJob runs or when a tab is left. Leaving a tab stores that page before the next page's
 * Show event, so a page shown later reads the values just edited. RebuildArchives reads the
 * compression page's box, and ClearRebuildArchives unchecks it.
 */
#include "ui/job_settings/settings_sheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <optional>
#include <vector>

#include "job/backup_job.h"
#include "settings/settings.h"
#include "ui/find_widget.h"
#include "ui/widgets/folder_browser.h"

namespace vm {
namespace {

using test::Find;

// Tab titles from index 0 upward, used both to compare order and to find a tab's index by title.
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
    EXPECT_EQ(TabTitles(sheet), QStringList({"Backup Target", "Filters", "Compression", "Cleanup",
                                             "Confirmations", "Actions", "Logging"}));
    const char* const pages[] = {"targetPage",        "filtersPage", "zipPage",    "cleanupPage",
                                 "confirmationsPage", "actionsPage", "loggingPage"};
    // Each tab's page carries the object name at the same index in pages.
    for (int i = 0; i < sheet.count(); ++i)
        EXPECT_EQ(sheet.widget(i)->objectName(), QString::fromLatin1(pages[i]));
}

TEST(SettingsSheetTest, ShowsTheJobOnEveryPageAndStoresEveryPage) {
    CBackupJob job;
    job.targetFixedPath = "/srv/backup/";
    job.cleanupWriteProtected = true;
    CSettings settings;
    CSettingsSheet sheet(job, settings);
    // No ShowJob call precedes these checks: constructing the sheet already shows the job.
    EXPECT_EQ(Find<QLineEdit>(sheet, "fixedPathEdit")->text(), QStringLiteral("/srv/backup/"));
    EXPECT_TRUE(Find<QCheckBox>(sheet, "writeProtectedCheck")->isChecked());

    Find<QLineEdit>(sheet, "fixedPathEdit")->setText(QStringLiteral("/mnt/other/"));
    Find<QCheckBox>(sheet, "writeProtectedCheck")->setChecked(false);
    // The job changes only when the sheet stores.
    EXPECT_EQ(job.targetFixedPath, "/srv/backup/");
    sheet.StoreJob();
    EXPECT_EQ(job.targetFixedPath, "/mnt/other/");
    EXPECT_FALSE(job.cleanupWriteProtected);

    // ShowJob takes no argument, so it reloads the job the sheet was built over, including changes
    // made from outside.
    job.targetFixedPath = "/from/outside/";
    sheet.ShowJob();
    EXPECT_EQ(Find<QLineEdit>(sheet, "fixedPathEdit")->text(), QStringLiteral("/from/outside/"));
}

// What the page being switched to would read from the job at the moment it
// shows.
class PageWatcher : public QObject {
public:
    // Installs itself as the page's event filter; the job is held by reference, so it must outlive
    // the watcher.
    PageWatcher(QWidget* page, const CBackupJob& job) : job_(job) {
        page->installEventFilter(this);
    }
    // -1 until the watched page receives its first Show event.
    std::int32_t typeWhenShown = -1;

protected:
    // Records the job's target type at the moment the page shows and passes every event on
    // unconsumed.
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
    PageWatcher watcher(sheet.widget(cleanup), job);

    Find<QRadioButton>(sheet, "targetTypeLabel")->click();
    QLineEdit* label = Find<QLineEdit>(sheet, "driveLabelEdit");
    QTest::keyClicks(label, QStringLiteral("USB"));
    // Clicking the label radio and typing have not reached the job yet.
    EXPECT_EQ(job.targetType, CBackupJob::kTargetFixedPath);

    // A click on the tab, as the user switches.
    QTabBar* bar = sheet.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(cleanup).center());
    ASSERT_EQ(sheet.currentIndex(), cleanup);
    // The cleanup page already saw kTargetDriveLabel when it showed, so the target page was stored
    // before the switch completed.
    EXPECT_EQ(watcher.typeWhenShown, CBackupJob::kTargetDriveLabel);
    EXPECT_EQ(job.targetType, CBackupJob::kTargetDriveLabel);
    EXPECT_EQ(job.targetDriveLabel, "USB");

    // Leaving the cleanup page stores it as well, by keyboard too.
    Find<QCheckBox>(sheet, "writeProtectedCheck")->setChecked(true);
    // A switch by setCurrentIndex, not by mouse, stores the cleanup page too.
    sheet.setCurrentIndex(0);
    EXPECT_TRUE(job.cleanupWriteProtected);
}

TEST(SettingsSheetTest, TheLoggingPagesDriveBrowserUsesTheTargetJustChosen) {
    CBackupJob job;
    job.targetType = CBackupJob::kTargetFixedPath;
    job.targetFixedPath = "/";
    job.logTarget = CBackupJob::kLogTargetDrive;
    CSettings settings;
    CSettingsSheet sheet(job, settings);
    sheet.show();

    // A label no drive carries: the browser has no root to offer.
    Find<QRadioButton>(sheet, "targetTypeLabel")->click();
    // The process id makes the label unlikely to match any mounted drive, so no root can be found
    // for it.
    QTest::keyClicks(Find<QLineEdit>(sheet, "driveLabelEdit"),
                     QStringLiteral("vm-no-such-label-%1").arg(QCoreApplication::applicationPid()));
    const int logging = TabTitles(sheet).indexOf(QStringLiteral("Logging"));
    QTabBar* bar = sheet.tabBar();
    // Switching tabs stores the label target into the job before the logging page shows.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(logging).center());
    ASSERT_EQ(sheet.currentIndex(), logging);

    std::vector<FolderBrowseRequest> requests;
    SetFolderBrowseHook([&requests](const FolderBrowseRequest& request) {
        requests.push_back(request);
        return std::optional<QString>();
    });
    Find<QPushButton>(sheet, "logDriveDirectoryBrowse")->click();
    // The hook is cleared before the ASSERT below, since a failing ASSERT leaves the function and
    // would otherwise leave a hook pointing at the local requests.
    SetFolderBrowseHook({});
    ASSERT_EQ(requests.size(), 1u);
    // The fixed target "/" would have rooted it at "/".
    EXPECT_TRUE(requests[0].root.isEmpty()) << requests[0].root.toStdString();
}

TEST(SettingsSheetTest, RebuildArchivesIsTheCompressionPagesBoxForOneRun) {
    CBackupJob job;
    CSettings settings;
    CSettingsSheet sheet(job, settings);
    // A fresh sheet reports no rebuild; the value follows the compression page's checkbox.
    EXPECT_FALSE(sheet.RebuildArchives());
    auto* rebuild = Find<QCheckBox>(sheet, "rebuildArchivesCheck");
    rebuild->setChecked(true);
    EXPECT_TRUE(sheet.RebuildArchives());
    sheet.ClearRebuildArchives();
    EXPECT_FALSE(sheet.RebuildArchives());
    EXPECT_FALSE(rebuild->isChecked());
}

}  // namespace
}  // namespace vm
