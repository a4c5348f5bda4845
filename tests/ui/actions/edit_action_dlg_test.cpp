/*
 * Exercises the action editor dialog by driving its named controls and reading back what it
 * stores. The fixture swaps every message box for a hook that records the request and answers OK,
 * so a broken rule becomes a countable entry instead of a blocking window. A map holding one
 * account, "Office", is passed into each dialog. The tests cover the tab chosen on opening, what
 * OK stores, the order of validation rules, the hidden condition group, account editing on the
 * dialog's own copy of the map, the file and folder hooks, and stopping a sound on Cancel.
 */
#include "ui/actions/edit_action_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "support/endless_sound.h"
#include "ui/action_dialog_test_support.h"
#include "ui/actions/action_sound_page.h"
#include "ui/widgets/folder_browser.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/open_file_dialog.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

using test::Find;
using test::OnModal;
using test::Press;

// SetUp runs before each test, so every test starts with an empty message list and the same single
// account.
class EditActionDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook captures this, so TearDown resets it to nullptr; otherwise a later test would
        // push into a destroyed fixture.
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            messages.push_back(request);
            return QMessageBox::Ok;
        });
        // The GUID is what the dialog stores as the action's mail account (see the expected value
        // in the OK test), while the name is what the account combo shows.
        account.guid = "{AAAAAAAA-0000-0000-0000-000000000001}";
        account.name = "Office";
        account.senderAddress = "backup@example.org";
        account.serverAddress = "smtp.example.org";
        accounts.AddOrReplace(account);
    }
    void TearDown() override { SetMessageBoxHook(nullptr); }

    std::vector<MessageBoxRequest> messages;
    CMailAccount account;
    CMailAccountMap accounts;
};

// kActionNone has no page of its own and opens on the command page, like kActionCommand; the tab
// is identified by the object name of the current page.
TEST_F(EditActionDlgTest, OpensOnTheTabOfTheActionsType) {
    const struct {
        int type;
        const char* page;
    } cases[] = {{kActionNone, "commandPage"},
                 {kActionCommand, "commandPage"},
                 {kActionSound, "soundPage"},
                 {kActionMail, "mailPage"}};
    for (const auto& c : cases) {
        CAction action;
        action.type = c.type;
        // A false third argument builds the dialog without the condition group; the test on the
        // hidden group compares this against true.
        CEditActionDlg dialog(action, accounts, false);
        EXPECT_EQ(Find<QTabWidget>(&dialog, "actionSheet")->currentWidget()->objectName(),
                  QString::fromLatin1(c.page))
            << c.type;
    }
}

// The action has the mail type but also carries a command, and the expected result keeps that
// command, so OK must write back the fields of every page and not only those of the shown tab.
TEST_F(EditActionDlgTest, OkStoresTheShownTabAsTypeAndEveryField) {
    CAction action;
    action.name = "Report";
    action.type = kActionMail;
    // This GUID is not in the map, so the combo falls back to the first account; the expected
    // action therefore gets account.guid.
    action.mailAccount = "{no longer there}";
    action.mailEncoding = "utf-8";
    action.mailReceiver = "ops@example.org";
    action.mailSubject = "Backup";
    action.mailAttachLogFile = true;
    action.command = "/usr/bin/true";
    // The fourth argument gives the initial condition, exit codes "1-3"; after switching to
    // failure the text "1-3" is still returned even though its edit is disabled.
    CEditActionDlg dialog(action, accounts, true, {kConditionExitCodes, "1-3"});
    dialog.show();
    // A vanished account gives way to the first one.
    EXPECT_EQ(Find<QComboBox>(&dialog, "accountCombo")->currentText(), QStringLiteral("Office"));
    EXPECT_EQ(Find<QComboBox>(&dialog, "encodingCombo")->currentText(),
              QStringLiteral("Unicode (UTF-8)"));
    // The zipped option only makes sense with an attached log, so it is enabled while
    // attachLogCheck is ticked and disabled once that is cleared.
    EXPECT_TRUE(Find<QCheckBox>(&dialog, "zippedCheck")->isEnabled());
    Find<QCheckBox>(&dialog, "attachLogCheck")->setChecked(false);
    EXPECT_FALSE(Find<QCheckBox>(&dialog, "zippedCheck")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(&dialog, "exitCodesEdit")->isEnabled());
    Find<QRadioButton>(&dialog, "conditionFailure")->setChecked(true);
    EXPECT_FALSE(Find<QLineEdit>(&dialog, "exitCodesEdit")->isEnabled());
    Press(&dialog, "okButton");
    // ASSERT rather than EXPECT, because a message means OK was refused and the comparisons below
    // would test a dialog that never accepted.
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Starting from the input action means any field the dialog drops or alters shows up as a
    // difference in the single equality check.
    CAction expected = action;
    expected.mailAccount = account.guid;
    expected.mailAttachLogFile = false;
    EXPECT_EQ(dialog.Action(), expected);
    EXPECT_EQ(dialog.Condition(), (CActionCondition{kConditionFailure, "1-3"}));
}

// Each case fills just enough for exactly one rule to break, then shows a tab before OK; the tab
// decides which rules apply, so a name alone gives kActionNoCommand on the command page,
// kActionNoSoundFile on the sound page and kActionNoReceiver on the mail page.
TEST_F(EditActionDlgTest, OkShowsTheFirstBrokenRule) {
    struct Case {
        const char* what;
        const char* tab;  // page shown when OK is pressed
        std::function<void(QWidget*)> fill;
        bool withCondition;
        TextId message;
    };
    // Builds a fill step that types one text into one line edit; name and text are string
    // literals, so capturing the pointers by value is enough.
    auto set = [](const char* name, const char* text) {
        return [name, text](QWidget* dialog) {
            Find<QLineEdit>(dialog, name)->setText(QString::fromLatin1(text));
        };
    };
    // The first case has a command but no name, showing that the name is checked before the page's
    // own fields.
    const Case cases[] = {
        {"no name", "commandPage", set("commandEdit", "/bin/true"), false, TextId::kActionNoName},
        {"no command", "commandPage", set("actionNameEdit", "A"), false, TextId::kActionNoCommand},
        {"no sound", "soundPage", set("actionNameEdit", "A"), false, TextId::kActionNoSoundFile},
        {"no receiver", "mailPage", set("actionNameEdit", "A"), false, TextId::kActionNoReceiver},
        {"no content", "mailPage",
         [](QWidget* dialog) {
             Find<QLineEdit>(dialog, "actionNameEdit")->setText(QStringLiteral("A"));
             Find<QLineEdit>(dialog, "receiverEdit")->setText(QStringLiteral("x@example.org"));
         },
         false, TextId::kActionNoMailContent},
        {"no exit codes", "commandPage",
         [](QWidget* dialog) {
             Find<QLineEdit>(dialog, "actionNameEdit")->setText(QStringLiteral("A"));
             Find<QLineEdit>(dialog, "commandEdit")->setText(QStringLiteral("/bin/true"));
             Find<QRadioButton>(dialog, "conditionExitCodes")->setChecked(true);
         },
         true, TextId::kActionNoExitCodes},
    };
    for (const Case& c : cases) {
        messages.clear();
        // A fresh default action for each case keeps one case's filled fields from hiding another
        // case's broken rule.
        CEditActionDlg dialog(CAction(), accounts, c.withCondition);
        dialog.show();
        c.fill(&dialog);
        auto* sheet = Find<QTabWidget>(&dialog, "actionSheet");
        // The tab is chosen after filling, so the rules that apply are those of the page visible
        // when OK is pressed.
        sheet->setCurrentWidget(Find<QWidget>(&dialog, c.tab));
        Press(&dialog, "okButton");
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].text, UiText(c.message)) << c.what;
        EXPECT_EQ(messages[0].caption, QStringLiteral("Error")) << c.what;
        // A refused OK must leave the dialog open for the user to correct the field.
        EXPECT_TRUE(dialog.isVisible()) << c.what;
    }

    // Without any account the mail page asks for one first.
    messages.clear();
    // An empty account map; the receiver is also empty here, yet the account message comes first.
    CEditActionDlg dialog(CAction(), CMailAccountMap(), false);
    dialog.show();
    Find<QLineEdit>(&dialog, "actionNameEdit")->setText(QStringLiteral("A"));
    // Index 2 is the mail page, the page whose rules this case checks.
    Find<QTabWidget>(&dialog, "actionSheet")->setCurrentIndex(2);
    Press(&dialog, "okButton");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, UiText(TextId::kActionNoMailAccount));
}

// Both dialogs are shown so that layout has run and their heights can be compared.
TEST_F(EditActionDlgTest, WithoutConditionTheGroupIsHiddenAndTheWindowLower) {
    CEditActionDlg with(CAction(), accounts, true);
    CEditActionDlg without(CAction(), accounts, false);
    with.show();
    without.show();
    auto* group = Find<QGroupBox>(&with, "conditionGroup");
    EXPECT_TRUE(group->isVisible());
    EXPECT_FALSE(Find<QGroupBox>(&without, "conditionGroup")->isVisible());
    // Hiding the group must also shrink the window by at least the group's own height, not just
    // leave an empty gap.
    EXPECT_GE(with.height() - without.height(), group->height());
}

// The dialog edits a copy of the account map: new, renamed and deleted accounts appear in
// dialog.Accounts() while the caller's map keeps its one entry.
TEST_F(EditActionDlgTest, AccountsMadeOnTheMailPageStayInTheDialogsCopy) {
    CAction action;
    action.type = kActionMail;
    CEditActionDlg dialog(action, accounts, false);
    dialog.show();
    // OnModal is set up before the press because accountNew opens a modal editor that blocks until
    // answered; the timer answers it from within that modal event loop.
    OnModal(QStringLiteral("editMailAccountDlg"), [](QWidget* edit) {
        Find<QLineEdit>(edit, "accountNameEdit")->setText(QStringLiteral("Home"));
        Find<QLineEdit>(edit, "senderAddressEdit")->setText(QStringLiteral("me@example.org"));
        Find<QLineEdit>(edit, "serverEdit")->setText(QStringLiteral("mail.example.org"));
        Press(edit, "okButton");
    });
    // The new account becomes the combo's selection, and the copy grows from 1 to 2 accounts.
    Press(&dialog, "accountNew");
    auto* combo = Find<QComboBox>(&dialog, "accountCombo");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Home"));
    EXPECT_EQ(dialog.Accounts().size(), 2u);
    EXPECT_EQ(accounts.size(), 1u);  // the caller's map stays as it was

    // "Edit" renames the selected account under its GUID.
    combo->setCurrentText(QStringLiteral("Office"));
    // Renaming keeps the GUID, so the account is found under account.guid with its new name
    // "Work".
    OnModal(QStringLiteral("editMailAccountDlg"), [](QWidget* edit) {
        Find<QLineEdit>(edit, "accountNameEdit")->setText(QStringLiteral("Work"));
        Press(edit, "okButton");
    });
    Press(&dialog, "accountEdit");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Work"));
    ASSERT_NE(dialog.Accounts().GetByGuid(account.guid), nullptr);
    EXPECT_EQ(dialog.Accounts().GetByGuid(account.guid)->name, "Work");

    // Delete removes the selected "Work" entry, leaving "Home" as the only account and the only
    // combo item.
    Press(&dialog, "accountDelete");
    EXPECT_EQ(dialog.Accounts().size(), 1u);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Home"));
    EXPECT_EQ(combo->count(), 1);
}

// The hooks replace the real file and folder dialogs; the file hook answers by call count, so the
// first call (program) gets /usr/bin/rsync and the second (parameter) gets /etc/x.conf.
TEST_F(EditActionDlgTest, CommandPageBrowsesForProgramParameterAndDirectory) {
    CEditActionDlg dialog(CAction(), accounts, false);
    dialog.show();
    std::vector<OpenFileRequest> files;
    SetOpenFileHook([&files](const OpenFileRequest& request) {
        files.push_back(request);
        return files.size() == 1 ? QStringLiteral("/usr/bin/rsync") : QStringLiteral("/etc/x.conf");
    });
    std::vector<FolderBrowseRequest> folders;
    SetFolderBrowseHook([&folders](const FolderBrowseRequest& request) {
        folders.push_back(request);
        return std::optional<QString>(QStringLiteral("/srv/work"));
    });
    Press(&dialog, "commandBrowse");
    Press(&dialog, "parameterBrowse");
    Press(&dialog, "workingDirectoryBrowse");
    // The hooks are reset before the assertions: a failing ASSERT returns at once and would leave
    // them capturing destroyed local vectors.
    SetOpenFileHook(nullptr);
    SetFolderBrowseHook(nullptr);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[0].filter.startsWith(QStringLiteral("Programs (*.exe);;Script Files")))
        << files[0].filter.toStdString();
    EXPECT_EQ(files[1].filter, QStringLiteral("All Files (*)"));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].title, QStringLiteral("Select Working Directory"));
    EXPECT_EQ(Find<QLineEdit>(&dialog, "commandEdit")->text(), QStringLiteral("/usr/bin/rsync"));
    EXPECT_EQ(Find<QLineEdit>(&dialog, "parameterEdit")->text(), QStringLiteral("/etc/x.conf"));
    // The chosen folder gains a trailing separator: "/srv/work" becomes "/srv/work/".
    EXPECT_EQ(Find<QLineEdit>(&dialog, "workingDirectoryEdit")->text(),
              QStringLiteral("/srv/work/"));

    Find<QLineEdit>(&dialog, "actionNameEdit")->setText(QStringLiteral("Sync"));
    // The wait time is typed and then its limit switched off; OK still stores 45, so the value
    // survives with useWaitLimit false.
    Find<QLineEdit>(&dialog, "maxWaitEdit")->setText(QStringLiteral("45"));
    Find<QCheckBox>(&dialog, "waitLimitCheck")->setChecked(false);
    Press(&dialog, "okButton");
    EXPECT_EQ(dialog.Action().type, kActionCommand);
    EXPECT_EQ(dialog.Action().maxWaitTime, 45);
    EXPECT_FALSE(dialog.Action().useWaitLimit);
    EXPECT_TRUE(dialog.Action().waitForCmdFinished);
}

// A wave file of `seconds` of silence (8 kHz, 8 bit, mono).
TEST_F(EditActionDlgTest, TheSoundPlaysWhileTheWindowWorksAndStopsWhenItCloses) {
    // The sound file comes from EndlessSound; the test only needs its path.
    EndlessSound sound;
    const std::string wave = sound.WavePath();

    CAction action;
    action.type = kActionSound;
    CEditActionDlg dialog(action, accounts, false);
    dialog.show();
    std::vector<OpenFileRequest> requests;
    // The wave path is captured by value so the hook holds its own copy.
    SetOpenFileHook([&requests, wave](const OpenFileRequest& request) {
        requests.push_back(request);
        return QString::fromStdString(wave);
    });
    Press(&dialog, "soundBrowse");
    SetOpenFileHook(nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, QStringLiteral("Sound Files (*.wav);;All Files (*)"));
    EXPECT_EQ(Find<QLineEdit>(&dialog, "soundFileEdit")->text(), QString::fromStdString(wave));

    // The cast reaches CActionSoundPage::IsPlaying; ASSERT_NE stops the test before a null page is
    // used.
    auto* page = dynamic_cast<CActionSoundPage*>(Find<QWidget>(&dialog, "soundPage"));
    ASSERT_NE(page, nullptr);
    Press(&dialog, "soundPlay");  // returns at once
    EXPECT_TRUE(page->IsPlaying());
    // Cancel closes the dialog, and playback must end with it.
    Press(&dialog, "cancelButton");
    EXPECT_FALSE(page->IsPlaying());
}

}  // namespace
}  // namespace vm
