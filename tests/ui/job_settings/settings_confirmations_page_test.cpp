/*
 * Tests the confirmations page, with a backup group and a cleanup group. The two groups share
 * control names that differ only by the "backup" or "cleanup" prefix, so one helper call serves
 * both. The tests cover the button texts and seconds presets, a round trip through the job file,
 * and the rules that enable or disable controls. A last test checks how typed seconds are limited.
 * The page is shown and exposed, and input goes through real mouse clicks and key presses on its
 * widgets.
 */
#include "ui/job_settings/settings_confirmations_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "job/backup_job.h"
#include "support/temp_dir.h"
#include "ui/find_widget.h"

namespace vm {
namespace {

class ConfirmationsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        page.resize(520, 460);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    template <typename T>
    T* Control(const QString& name) {
        return test::Find<T>(page, name);
    }
    QCheckBox* Check(const QString& name) { return Control<QCheckBox>(name); }
    QRadioButton* Radio(const QString& name) { return Control<QRadioButton>(name); }
    // Seconds("backup") finds "backupSeconds".
    QComboBox* Seconds(const QString& group) { return Control<QComboBox>(group + "Seconds"); }

    void Click(QAbstractButton* button) {
        // Clicks 8 px from the left edge at half height, which stays inside the button whatever
        // its width.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    void Type(QComboBox* combo, const QString& text) {
        // Selects the whole text and deletes it before typing, so the combo ends with exactly
        // `text`. An empty `text` leaves it blank.
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(combo->lineEdit(), text);
    }

    CSettingsConfirmationsPage page;
};

TEST_F(ConfirmationsPageTest, ShowsTheTextsOfBothGroups) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"backupShowList", "Show a list of files to be backed up"},
        {"backupShowAlways", "Show the list even if there are no files to backup"},
        {"backupAutoContinue", "If the backup is not confirmed within"},
        {"backupActionCancel", "cancel the whole backup run"},
        {"backupActionSkip", "skip the backup operation"},
        {"backupActionContinue", "continue the backup operation"},
        {"cleanupShowList", "Show a list of files to be deleted during a cleanup run"},
        {"cleanupShowAlways", "Show the list even if there are no files to delete"},
        {"cleanupAutoContinue", "If the cleanup is not confirmed within"},
        {"cleanupActionCancel", "cancel the whole backup run"},
        {"cleanupActionSkip", "skip the cleanup"},
        {"cleanupActionContinue", "continue the cleanup"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Control<QAbstractButton>(c.name)->text(), QString::fromUtf8(c.text)) << c.name;
    // Both groups offer the same editable presets, 5 to 600 seconds.
    for (const QString group : {"backup", "cleanup"}) {
        QComboBox* seconds = Seconds(group);
        EXPECT_TRUE(seconds->isEditable());
        QStringList items;
        for (int i = 0; i < seconds->count(); ++i)
            items << seconds->itemText(i);
        EXPECT_EQ(items.join(','), "5,10,15,30,60,120,300,600");
        EXPECT_EQ(Control<QLabel>(group + "SecondsLabel")->text(), "seconds");
    }
    EXPECT_EQ(Control<QWidget>("backupGroup")->property("title").toString(), "Backup Confirmation");
    EXPECT_EQ(Control<QWidget>("cleanupGroup")->property("title").toString(),
              "Cleanup Confirmation");
}

TEST_F(ConfirmationsPageTest, EditedValuesSurviveTheJobFile) {
    CBackupJob job;
    // The fields in order are show list, show always, auto continue, seconds and the action on
    // timeout, matching the checks below.
    job.backupConfirmation = {true, false, true, 60, CBackupJob::kAutoSkipPhase};
    job.cleanupConfirmation = {false, true, false, 300, CBackupJob::kAutoCancelRun};
    page.ShowJob(job);
    EXPECT_TRUE(Check("backupShowList")->isChecked());
    EXPECT_FALSE(Check("backupShowAlways")->isChecked());
    EXPECT_EQ(Seconds("backup")->currentText(), "60");
    EXPECT_TRUE(Radio("backupActionSkip")->isChecked());
    EXPECT_EQ(Seconds("cleanup")->currentText(), "300");
    EXPECT_TRUE(Radio("cleanupActionCancel")->isChecked());

    // The user changes something in each group.
    Click(Check("backupShowAlways"));
    Type(Seconds("backup"), "45");
    Click(Radio("backupActionContinue"));
    Click(Check("cleanupShowList"));
    Click(Check("cleanupAutoContinue"));
    // Index 1 of the presets "5,10,..." is 10, which is the cleanup value expected below.
    Seconds("cleanup")->setCurrentIndex(1);
    Click(Radio("cleanupActionSkip"));
    page.StoreJob(job);
    // Backup: show always was clicked on, 45 was typed and continue was chosen. Cleanup: the list
    // and the countdown were clicked on, 10 was picked and skip was chosen.
    const CBackupJob::Confirmation backup{true, true, true, 45, CBackupJob::kAutoContinue};
    const CBackupJob::Confirmation cleanup{true, true, true, 10, CBackupJob::kAutoSkipPhase};
    EXPECT_EQ(job.backupConfirmation, backup);
    EXPECT_EQ(job.cleanupConfirmation, cleanup);

    TempDir dir;
    // Saving, loading and showing on a second page checks that the job file keeps every edited
    // value.
    ASSERT_TRUE(job.Save(dir.PathOf("job.vmj"), false));
    CBackupJob loaded;
    ASSERT_TRUE(loaded.Load(dir.PathOf("job.vmj")));
    CSettingsConfirmationsPage second;
    second.ShowJob(loaded);
    CBackupJob stored;
    second.StoreJob(stored);
    EXPECT_EQ(stored.backupConfirmation, backup);
    EXPECT_EQ(stored.cleanupConfirmation, cleanup);
    EXPECT_EQ(second.findChild<QComboBox*>("backupSeconds")->currentText(), "45");
    EXPECT_TRUE(second.findChild<QRadioButton*>("cleanupActionSkip")->isChecked());
}

TEST_F(ConfirmationsPageTest, TheListCheckAndTheCountdownCheckEnableTheirGroup) {
    struct Case {
        bool showList;
        bool autoContinue;
        bool secondChecks;
        bool countdown;
    };
    // Each case gives the two checks' states and the expected enabling. The second checks follow
    // the list check, and the countdown controls need both checks on.
    const Case cases[] = {
        {true, true, true, true},
        {true, false, true, false},
        // Unticking the list leaves the countdown off although its check stays ticked.
        {false, true, false, false},
        {false, false, false, false},
    };
    for (const QString group : {"backup", "cleanup"}) {
        CBackupJob job;
        // Both lists start on, so the first case needs no clicks to reach its state.
        job.backupConfirmation.confirm = true;
        job.cleanupConfirmation.confirm = true;
        page.ShowJob(job);
        for (const Case& c : cases) {
            // The test clicks only when the state differs, so each case starts from the state the
            // previous one left.
            if (Check(group + "ShowList")->isChecked() != c.showList)
                Click(Check(group + "ShowList"));
            if (Check(group + "AutoContinue")->isChecked() != c.autoContinue) {
                // The check can be clicked only while the list is on.
                if (!c.showList)
                    Check(group + "AutoContinue")->setChecked(c.autoContinue);
                else
                    Click(Check(group + "AutoContinue"));
            }
            const std::string where = group.toStdString() + " " + std::to_string(c.showList) +
                                      std::to_string(c.autoContinue);
            // The list check itself is never disabled.
            EXPECT_TRUE(Check(group + "ShowList")->isEnabled()) << where;
            EXPECT_EQ(Check(group + "ShowAlways")->isEnabled(), c.secondChecks) << where;
            EXPECT_EQ(Check(group + "AutoContinue")->isEnabled(), c.secondChecks) << where;
            EXPECT_EQ(Seconds(group)->isEnabled(), c.countdown) << where;
            for (const char* action : {"ActionCancel", "ActionSkip", "ActionContinue"})
                EXPECT_EQ(Radio(group + action)->isEnabled(), c.countdown) << where << action;
        }
    }
    // Showing a job applies the rules too: the list off, the countdown check on.
    CBackupJob job;
    // The list is off while the countdown check is on, so the seconds and the timeout radios stay
    // disabled after ShowJob.
    job.backupConfirmation = {false, false, true, 30, CBackupJob::kAutoContinue};
    page.ShowJob(job);
    EXPECT_TRUE(Check("backupAutoContinue")->isChecked());
    EXPECT_FALSE(Seconds("backup")->isEnabled());
    EXPECT_FALSE(Radio("backupActionContinue")->isEnabled());
}

TEST_F(ConfirmationsPageTest, SecondsAreKeptBetweenFiveAndSevenThousandTwoHundred) {
    struct Case {
        const char* typed;
        std::int32_t stored;
        const char* shown;
    };
    // Stored values stay between 5 and 7200. "2" and "" become 5, "100000" becomes 7200, and
    // out-of-range text is rewritten. "90 s" stores 90 but keeps its text.
    const Case cases[] = {
        {"2", 5, "5"},    {"100000", 7200, "7200"}, {"", 5, "5"},
        {"45", 45, "45"}, {"7200", 7200, "7200"},   {"90 s", 90, "90 s"},
    };
    CBackupJob job;
    job.backupConfirmation.confirm = true;
    job.cleanupConfirmation.confirm = true;
    page.ShowJob(job);
    for (const Case& c : cases) {
        Type(Seconds("backup"), c.typed);
        Type(Seconds("cleanup"), c.typed);
        // StoreJob both reads the combos and writes the corrected text back into them, as the
        // shown checks below expect.
        page.StoreJob(job);
        EXPECT_EQ(job.backupConfirmation.autoContinueSeconds, c.stored) << c.typed;
        EXPECT_EQ(job.cleanupConfirmation.autoContinueSeconds, c.stored) << c.typed;
        EXPECT_EQ(Seconds("backup")->currentText(), c.shown) << c.typed;
        EXPECT_EQ(Seconds("cleanup")->currentText(), c.shown) << c.typed;
    }
}

}  // namespace
}  // namespace vm
