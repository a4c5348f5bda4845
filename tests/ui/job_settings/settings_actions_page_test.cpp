/*
 * Tests the job settings actions page, which has a pre-backup list of action names and a
 * post-backup tree of "condition | name" rows. Each test fills a CBackupJob with action
 * definitions and guid lists, shows it, and works the page through buttons, keys and the modal Add
 * Action and Edit Action dialogs. It then reads the result back with StoreJob. OnModal registers a
 * handler by the dialog's object name before the press that opens the dialog, and handlers nest,
 * so the add dialog's handler can answer the edit dialog it opens. A hook records every message
 * box instead of showing it.
 */
#include "ui/job_settings/settings_actions_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <vector>

#include "base/string_table.h"
#include "job/backup_job.h"
#include "ui/action_dialog_test_support.h"
#include "ui/widgets/message_box.h"

namespace vm {
namespace {

using test::Find;
using test::OnModal;
using test::Press;

// Collects the row texts of the pre-backup list in order.
QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Joins both columns of each top-level item, e.g. "Backup success | Beep", so the condition and
// the action name are checked together.
QStringList Texts(const QTreeWidget* tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0) + QStringLiteral(" | ") +
                     tree->topLevelItem(i)->text(1);
    return texts;
}

// Makes a sound action whose file is derived from its name; "A" gives "/sounds/A.wav".
CAction SoundAction(const char* name) {
    CAction action;
    action.name = name;
    action.type = kActionSound;
    action.soundFile = std::string("/sounds/") + name + ".wav";
    return action;
}

class ActionsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every box is recorded and answered with Ok at once, so no test blocks on a box. An empty
        // `messages` proves no warning was shown.
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            messages.push_back(request);
            return QMessageBox::Ok;
        });
        // The page is shown and exposed so key clicks and presses reach real visible widgets.
        page.resize(520, 460);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    // The hook captures `this`, so it is cleared here. A later box would otherwise write into a
    // destroyed fixture.
    void TearDown() override { SetMessageBoxHook(nullptr); }

    QListWidget* PreList() { return Find<QListWidget>(&page, "preActionList"); }
    QTreeWidget* PostList() { return Find<QTreeWidget>(&page, "postActionList"); }
    // Stores into a copy, so `job` keeps the original values for comparison.
    CBackupJob Stored() {
        CBackupJob stored = job;
        page.StoreJob(stored);
        return stored;
    }

    std::vector<MessageBoxRequest> messages;
    CBackupJob job;
    CSettingsActionsPage page;
};

TEST_F(ActionsPageTest, ANewActionInBothListsEditedFromOneChangesInBoth) {
    page.ShowJob(job);
    // "Add" above: a new sound action, made in the Add Action dialog.
    OnModal(QStringLiteral("addActionDlg"), [](QWidget* add) {
        // Opened from the pre-backup list, the dialog hides the condition choice. With no actions
        // defined yet, the action combo starts disabled.
        EXPECT_FALSE(Find<QWidget>(add, "conditionGroup")->isVisible());
        EXPECT_FALSE(Find<QComboBox>(add, "actionCombo")->isEnabled());
        // This handler is registered before actionNew is pressed, because that press opens the
        // edit dialog modally.
        OnModal(QStringLiteral("editActionDlg"), [](QWidget* edit) {
            Find<QLineEdit>(edit, "actionNameEdit")->setText(QStringLiteral("Beep"));
            // Tab 1 of the edit dialog holds the sound file field.
            Find<QTabWidget>(edit, "actionSheet")->setCurrentIndex(1);
            Find<QLineEdit>(edit, "soundFileEdit")->setText(QStringLiteral("/sounds/beep.wav"));
            Press(edit, "okButton");
        });
        Press(add, "actionNew");
        // After the new action is created, the add dialog selects it and describes it from its
        // sound file.
        EXPECT_EQ(Find<QComboBox>(add, "actionCombo")->currentText(), QStringLiteral("Beep"));
        EXPECT_EQ(Find<QLabel>(add, "actionDescription")->text(),
                  QStringLiteral("Play the sound /sounds/beep.wav"));
        Press(add, "okButton");
    });
    Press(&page, "preAddButton");
    EXPECT_EQ(Texts(PreList()), QStringList{"Beep"});

    // "Add" below: the same action on backup success.
    OnModal(QStringLiteral("addActionDlg"), [](QWidget* add) {
        // Opened from the post-backup list, the dialog shows the condition choice.
        EXPECT_TRUE(Find<QWidget>(add, "conditionGroup")->isVisible());
        Find<QRadioButton>(add, "conditionSuccess")->setChecked(true);
        Press(add, "okButton");
    });
    Press(&page, "postAddButton");
    EXPECT_EQ(Texts(PostList()), QStringList{"Backup success | Beep"});

    // Edited from the lower list: renamed, and the condition changed.
    OnModal(QStringLiteral("editActionDlg"), [](QWidget* edit) {
        // The edit dialog opens with the entry's current condition, and can change that condition
        // along with the action itself.
        EXPECT_TRUE(Find<QRadioButton>(edit, "conditionSuccess")->isChecked());
        Find<QLineEdit>(edit, "actionNameEdit")->setText(QStringLiteral("Chime"));
        Find<QRadioButton>(edit, "conditionExitCodes")->setChecked(true);
        Find<QLineEdit>(edit, "exitCodesEdit")->setText(QStringLiteral("0,2-5"));
        Press(edit, "okButton");
    });
    PostList()->setCurrentItem(PostList()->topLevelItem(0));
    // Return on the current tree item opens the edit dialog for that entry.
    QTest::keyClick(PostList(), Qt::Key_Return);
    // Both lists show the new name because both entries refer to the single definition created
    // above.
    EXPECT_EQ(Texts(PreList()), QStringList{"Chime"});
    EXPECT_EQ(Texts(PostList()), QStringList{"Exit codes: 0,2-5 | Chime"});

    const CBackupJob stored = Stored();
    ASSERT_EQ(stored.actions.size(), 1u);
    const CAction* chime = stored.actions.GetByName("Chime");
    ASSERT_NE(chime, nullptr);
    EXPECT_EQ(chime->soundFile, "/sounds/beep.wav");
    // Both lists store the same guid, and postBackupConditions holds one condition for each
    // post-backup entry.
    EXPECT_EQ(stored.preBackupActions, CStringArrayEx({chime->guid}));
    EXPECT_EQ(stored.postBackupActions, CStringArrayEx({chime->guid}));
    EXPECT_EQ(stored.postBackupConditions, CActionConditionArray({{kConditionExitCodes, "0,2-5"}}));
    // No message box appeared during the whole flow.
    EXPECT_TRUE(messages.empty());
}

// Cancel on the add dialog undoes every change made inside it. That covers the action created
// there and the definition deleted there.
TEST_F(ActionsPageTest, CancelAfterCreatingAnActionLeavesTheJobUnchanged) {
    const CAction kept = SoundAction("Kept");
    job.actions.AddOrReplace(kept);
    page.ShowJob(job);
    OnModal(QStringLiteral("addActionDlg"), [](QWidget* add) {
        OnModal(QStringLiteral("editActionDlg"), [](QWidget* edit) {
            Find<QLineEdit>(edit, "actionNameEdit")->setText(QStringLiteral("New one"));
            Find<QLineEdit>(edit, "commandEdit")->setText(QStringLiteral("/bin/true"));
            Press(edit, "okButton");
        });
        Press(add, "actionNew");
        // Deleting inside is undone as well.
        Find<QComboBox>(add, "actionCombo")->setCurrentText(QStringLiteral("Kept"));
        Press(add, "actionDelete");
        Press(add, "cancelButton");
    });
    Press(&page, "preAddButton");
    const CBackupJob stored = Stored();
    // "Kept" is back and "New one" is gone, so the definitions equal the original ones.
    EXPECT_EQ(stored.actions, job.actions);
    EXPECT_TRUE(stored.preBackupActions.empty());
}

TEST_F(ActionsPageTest, ADeletedActionLeavesBothLists) {
    const CAction a = SoundAction("A");
    const CAction b = SoundAction("B");
    job.actions.AddOrReplace(a);
    job.actions.AddOrReplace(b);
    job.preBackupActions = {a.guid, b.guid};
    job.postBackupActions = {b.guid, a.guid};
    // Conditions pair by position with postBackupActions: B runs on failure, A always.
    job.postBackupConditions = {{kConditionFailure, ""}, {kConditionAlways, ""}};
    page.ShowJob(job);
    OnModal(QStringLiteral("addActionDlg"), [](QWidget* add) {
        Find<QComboBox>(add, "actionCombo")->setCurrentText(QStringLiteral("B"));
        Press(add, "actionDelete");
        // Deleting B leaves A as the only and current choice.
        EXPECT_EQ(Find<QComboBox>(add, "actionCombo")->currentText(), QStringLiteral("A"));
        Press(add, "okButton");
    });
    Press(&page, "preAddButton");
    // The chosen "A" was appended; every "B" is gone.
    EXPECT_EQ(Texts(PreList()), QStringList({"A", "A"}));
    EXPECT_EQ(Texts(PostList()), QStringList{"Always | A"});
    const CBackupJob stored = Stored();
    EXPECT_EQ(stored.actions.size(), 1u);
    // The failure condition that belonged to B's entry goes with it, so conditions stay aligned
    // with the post-backup entries.
    EXPECT_EQ(stored.postBackupConditions, CActionConditionArray({{kConditionAlways, ""}}));
}

TEST_F(ActionsPageTest, EntriesOfUndefinedActionsAreDroppedWhenShown) {
    const CAction a = SoundAction("A");
    job.actions.AddOrReplace(a);
    // "{gone}" names no defined action. In the post list it is second, so the failure condition
    // paired with it must go too.
    job.preBackupActions = {"{gone}", a.guid};
    job.postBackupActions = {a.guid, "{gone}"};
    job.postBackupConditions = {{kConditionSuccess, ""}, {kConditionFailure, ""}};
    page.ShowJob(job);
    EXPECT_EQ(Texts(PreList()), QStringList{"A"});
    EXPECT_EQ(Texts(PostList()), QStringList{"Backup success | A"});
    const CBackupJob stored = Stored();
    EXPECT_EQ(stored.preBackupActions, CStringArrayEx({a.guid}));
    EXPECT_EQ(stored.postBackupActions, CStringArrayEx({a.guid}));
    EXPECT_EQ(stored.postBackupConditions, CActionConditionArray({{kConditionSuccess, ""}}));
}

TEST_F(ActionsPageTest, MovingAndRemovingKeepConditionsAndDefinitions) {
    const CAction a = SoundAction("A");
    const CAction b = SoundAction("B");
    job.actions.AddOrReplace(a);
    job.actions.AddOrReplace(b);
    job.preBackupActions = {a.guid, b.guid};
    job.postBackupActions = {a.guid, b.guid};
    job.postBackupConditions = {{kConditionSuccess, ""}, {kConditionFailure, ""}};
    // Moves and removals below must carry each entry's condition with it and never touch the
    // definitions.
    page.ShowJob(job);

    PostList()->setCurrentItem(PostList()->topLevelItem(0));
    // The up press changes nothing at the top. The down press swaps A and B with their conditions,
    // and the selection follows A to row 1.
    Press(&page, "postUpButton");  // at the top: nothing happens
    Press(&page, "postDownButton");
    EXPECT_EQ(Texts(PostList()), QStringList({"Backup failure | B", "Backup success | A"}));
    EXPECT_EQ(PostList()->indexOfTopLevelItem(PostList()->currentItem()), 1);

    PreList()->setCurrentRow(1);
    // B moves above A and stays selected at row 0.
    Press(&page, "preUpButton");
    EXPECT_EQ(Texts(PreList()), QStringList({"B", "A"}));
    EXPECT_EQ(PreList()->currentRow(), 0);
    // The Delete key removes the current pre-backup entry, B.
    QTest::keyClick(PreList(), Qt::Key_Delete);
    EXPECT_EQ(Texts(PreList()), QStringList{"A"});
    // The current tree item is still "Backup success | A" at row 1, so that entry and its
    // condition are removed.
    Press(&page, "postRemoveButton");
    EXPECT_EQ(Texts(PostList()), QStringList{"Backup failure | B"});

    const CBackupJob stored = Stored();
    EXPECT_EQ(stored.actions, job.actions);  // definitions stay
    EXPECT_EQ(stored.preBackupActions, CStringArrayEx({a.guid}));
    EXPECT_EQ(stored.postBackupActions, CStringArrayEx({b.guid}));
    EXPECT_EQ(stored.postBackupConditions, CActionConditionArray({{kConditionFailure, ""}}));
}

// Renaming an action inside the add dialog is undone by Cancel. After OK it renames every existing
// entry, and the chosen action is appended as well.
TEST_F(ActionsPageTest, EditInTheAddDialogRenewsTheEntryAndBothLists) {
    const CAction a = SoundAction("A");
    job.actions.AddOrReplace(a);
    job.preBackupActions = {a.guid};
    job.postBackupActions = {a.guid};
    job.postBackupConditions = {{kConditionAlways, ""}};
    page.ShowJob(job);
    OnModal(QStringLiteral("addActionDlg"), [](QWidget* add) {
        OnModal(QStringLiteral("editActionDlg"), [](QWidget* edit) {
            Find<QLineEdit>(edit, "actionNameEdit")->setText(QStringLiteral("Gong"));
            Press(edit, "okButton");
        });
        Press(add, "actionEdit");
        EXPECT_EQ(Find<QComboBox>(add, "actionCombo")->currentText(), QStringLiteral("Gong"));
        // The rename changes the one definition and does not add a second.
        EXPECT_EQ(Find<QComboBox>(add, "actionCombo")->count(), 1);
        Press(add, "cancelButton");
    });
    Press(&page, "preAddButton");
    // Cancelled: the entry keeps its old name and nothing is appended.
    EXPECT_EQ(Texts(PreList()), QStringList{"A"});  // cancelled

    OnModal(QStringLiteral("addActionDlg"), [](QWidget* add) {
        OnModal(QStringLiteral("editActionDlg"), [](QWidget* edit) {
            Find<QLineEdit>(edit, "actionNameEdit")->setText(QStringLiteral("Gong"));
            Press(edit, "okButton");
        });
        Press(add, "actionEdit");
        Press(add, "okButton");
    });
    Press(&page, "preAddButton");
    // After OK, the existing entry is renamed and the chosen action is appended as a second entry.
    EXPECT_EQ(Texts(PreList()), QStringList({"Gong", "Gong"}));
    EXPECT_EQ(Texts(PostList()), QStringList{"Always | Gong"});
    EXPECT_EQ(Stored().actions.size(), 1u);
}

// Choosing the exit codes condition without codes raises a message and keeps the dialog open. A
// second OK with codes filled in is accepted.
TEST_F(ActionsPageTest, AddWithExitCodesButNoListAsksForCodes) {
    job.actions.AddOrReplace(SoundAction("A"));
    page.ShowJob(job);
    OnModal(QStringLiteral("addActionDlg"), [this](QWidget* add) {
        Find<QRadioButton>(add, "conditionExitCodes")->setChecked(true);
        Press(add, "okButton");
        // One message so far, and the add dialog is still visible for a second try.
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(add->isVisible());
        Find<QLineEdit>(add, "exitCodesEdit")->setText(QStringLiteral("3"));
        Press(add, "okButton");
    });
    Press(&page, "postAddButton");
    ASSERT_EQ(messages.size(), 1u);
    // The message is the string table text for a missing exit code list.
    EXPECT_EQ(messages[0].text.toStdString(), LoadText(TextId::kActionNoExitCodes));
    EXPECT_EQ(Texts(PostList()), QStringList{"Exit codes: 3 | A"});
}

}  // namespace
}  // namespace vm
