// With the German pack loaded, every window shows German: a text that still
// equals its English original although the pack translates it was written
// into the window instead of being taken from the string table.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/sorted_string_array.h"
#include "base/string_table.h"
#include "engine/file_array.h"
#include "engine/run_options.h"
#include "job/action.h"
#include "job/action_map.h"
#include "job/backup_job.h"
#include "job/file_filter.h"
#include "job/file_filter_map.h"
#include "job/mail_account.h"
#include "job/mail_account_map.h"
#include "presentation/program/app_context.h"
#include "presentation/program/lang_interface.h"
#include "support/temp_dir.h"
#include "ui/actions/add_action_dlg.h"
#include "ui/actions/edit_action_dlg.h"
#include "ui/actions/edit_mail_account_dlg.h"
#include "ui/actions/send_test_mail_dlg.h"
#include "ui/filters/edit_filter_dlg.h"
#include "ui/filters/select_filters_dlg.h"
#include "ui/job_settings/settings_sheet.h"
#include "ui/main_window/vaultmoor_dlg.h"
#include "ui/program/about_box.h"
#include "ui/program/settings_not_found_dlg.h"
#include "ui/run/backup_dlg.h"
#include "ui/run/confirm_action_dlg.h"
#include "ui/run/shutdown_dlg.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// A fixed screen size keeps the settings independent of the machine that runs the tests.
constexpr ScreenSize kScreen{1920, 1080};

class LanguagePackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("HOME", temp_.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", temp_.PathOf("config").c_str(), 1);
        // MakeDir's result is joined to "lang" with no separator, so the returned path ends in a
        // slash.
        const std::string programDir = temp_.MakeDir("program");
        std::filesystem::create_directories(programDir + "lang");
        // The pack is copied from the source tree into the program directory's lang folder, where
        // LoadLanguage looks for it once SetProgramDirectory has been called.
        std::filesystem::copy_file(VM_TESTS_DIR "/../lang/German.ini",
                                   programDir + "lang/German.ini");

        // The English texts the German pack replaces by other words.
        std::vector<std::string> english;
        // The English texts are captured before loading, because afterwards LoadTextByNumber
        // returns the pack's words. english[i] is paired with BuiltInTexts()[i] by index, which
        // relies on BuiltInTexts keeping the same order across both loops.
        for (const TextEntry& entry : BuiltInTexts())
            english.emplace_back(entry.text);
        language_.SetProgramDirectory(programDir);
        ASSERT_TRUE(language_.LoadLanguage(1031, true));
        for (size_t i = 0; i < english.size(); ++i) {
            const int id = BuiltInTexts()[i].id;
            // A text the pack leaves unchanged is not listed, since finding it in a window proves
            // nothing.
            if (LoadTextByNumber(id) == english[i])
                continue;
            QString text = QString::fromStdString(english[i]);
            untranslated_.insert(text);
            // A menu text without its shortcut, a label without "&".
            untranslated_.insert(text.left(text.indexOf(QLatin1Char('\t'))));
            // For example, "&File" also adds "File", so a label whose accelerator was dropped is
            // still caught.
            untranslated_.insert(QString(text).remove(QLatin1Char('&')));
        }
        // A German word may spell like another English one ("Archive").
        for (const TextEntry& entry : BuiltInTexts()) {
            const QString german = QString::fromUtf8(LoadTextByNumber(entry.id));
            untranslated_.remove(german);
            untranslated_.remove(german.left(german.indexOf(QLatin1Char('\t'))));
            untranslated_.remove(QString(german).remove(QLatin1Char('&')));
        }
        // An empty variant can come from a text that starts with a tab. Removing it keeps empty
        // titles and tooltips from failing.
        untranslated_.remove(QString());

        // The context points at the temporary program directory and a settings file in the user
        // directory, so windows that read or save settings stay inside the temp tree.
        app_.startup.programDirectory = programDir;
        app_.startup.userSettingsDirectory = temp_.MakeDir("config/Vaultmoor");
        app_.startup.settingsInUserDirectory = true;
        app_.startup.settingsPath = app_.startup.userSettingsDirectory + "Vaultmoor.ini";
        app_.settings = CSettings(kScreen);
    }
    // Unloading after each test makes every SetUp read the built-in English texts, not the German
    // ones left from the previous test.
    void TearDown() override { language_.Unload(); }

    // Both the text and its form without "&" are looked up. The owner's class and object name only
    // serve to locate the failure. checked_ counts calls, empty texts included, so it measures how
    // much of a window was walked.
    void Check(const QString& text, const QObject* owner) {
        if (untranslated_.contains(text) ||
            untranslated_.contains(QString(text).remove(QLatin1Char('&')))) {
            ADD_FAILURE() << "English text \"" << text.toStdString() << "\" in "
                          << owner->metaObject()->className() << " \""
                          << owner->objectName().toStdString() << "\"";
        }
        ++checked_;
    }

    // Every visible text of the window and its children.
    void CheckWindow(QWidget& window) {
        Check(window.windowTitle(), &window);
        // findChildren searches the whole subtree, so nested widgets are covered. Some actions are
        // checked twice, once through their menu and once directly, which is harmless.
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            Check(button->text(), button);
            Check(button->toolTip(), button);
        }
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            Check(label->text(), label);
            Check(label->toolTip(), label);
        }
        for (const QGroupBox* group : window.findChildren<QGroupBox*>())
            Check(group->title(), group);
        for (const QTabBar* tabs : window.findChildren<QTabBar*>()) {
            for (int i = 0; i < tabs->count(); ++i)
                Check(tabs->tabText(i), tabs);
        }
        for (const QMenu* menu : window.findChildren<QMenu*>()) {
            Check(menu->title(), menu);
            for (const QAction* action : menu->actions())
                Check(action->text(), menu);
        }
        for (const QAction* action : window.findChildren<QAction*>())
            Check(action->text(), action);
        for (const QComboBox* combo : window.findChildren<QComboBox*>()) {
            for (int i = 0; i < combo->count(); ++i)
                Check(combo->itemText(i), combo);
        }
        for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
            // Only horizontal header texts are read. A view without a model is skipped.
            if (const QAbstractItemModel* model = view->model()) {
                for (int i = 0; i < model->columnCount(); ++i)
                    Check(model->headerData(i, Qt::Horizontal).toString(), view);
            }
        }
    }

    TempDir temp_{"vm_ui_lang_"};
    CLangInterface language_;
    QSet<QString> untranslated_;
    CAppContext app_;
    int checked_ = 0;
};

TEST_F(LanguagePackTest, PackTranslatesMostTexts) {
    // Guards the test itself: the set must hold the English originals.
    EXPECT_TRUE(untranslated_.contains(QStringLiteral("&File")));
    EXPECT_TRUE(untranslated_.contains(QStringLiteral("Cancel")));
    // Without this lower bound, a set that had lost most of its entries would let every window
    // pass unnoticed.
    EXPECT_GT(untranslated_.size(), 400);
}

TEST_F(LanguagePackTest, MainWindowAndJobSettings) {
    CVaultmoorDlg window(app_, {});
    CheckWindow(window);
    CBackupJob job;
    CSettingsSheet sheet(job, app_.settings);
    CheckWindow(sheet);
    // The count proves that CheckWindow actually reached the many texts of both windows, rather
    // than passing on a handful.
    EXPECT_GT(checked_, 100);
}

TEST_F(LanguagePackTest, RunWindowsAndQuestions) {
    CBackupJob job;
    CBackupDlg run(job, RunOperation::kBackupAndCleanup, RunOptions::kNone, app_.settings,
                   WindowRect{100, 100, 600, 400});
    CheckWindow(run);

    CFileArray list;
    ENTRY entry;
    entry.Path = "/home/u/a.txt";
    // One entry gives the confirmation list a row, so its table has content when its texts are
    // read.
    list.InsertOrReplace(std::move(entry));
    CFileArray removed;
    CConfirmActionDlg confirm(list, CConfirmActionDlg::kCleanup, 30, 1, WindowRect{}, &removed);
    CheckWindow(confirm);

    CShutdownDlg shutdown;
    CheckWindow(shutdown);
    CAboutBox about;
    CheckWindow(about);
    CSettingsNotFoundDlg notFound;
    CheckWindow(notFound);
}

TEST_F(LanguagePackTest, FilterActionAndMailDialogs) {
    CFileFilterMap filters;
    CSortedStringArray selected;
    CSelectFiltersDlg select(filters, selected);
    CheckWindow(select);
    CEditFilterDlg editFilter{CFileFilter()};
    CheckWindow(editFilter);

    CActionMap actions;
    CMailAccountMap accounts;
    CAddActionDlg add(actions, accounts, true);
    CheckWindow(add);
    // One edit dialog is built per action type, so the controls that only appear for that type are
    // checked too.
    for (const int type : {kActionNone, kActionCommand, kActionSound, kActionMail}) {
        CAction action;
        action.type = type;
        CEditActionDlg edit(action, accounts, true);
        CheckWindow(edit);
    }
    CEditMailAccountDlg account{CMailAccount()};
    CheckWindow(account);
    CSendTestMailDlg test(QStringLiteral("someone@example.org"));
    CheckWindow(test);
}

}  // namespace
}  // namespace vm
