/*
 * Tests BrowseForFolder, which asks for a directory either through a hook set by
 * SetFolderBrowseHook or through a QFileDialog. Answers gain a trailing separator, and a cancel or
 * empty answer gives no value. WhenDialogOpens polls for the modal dialog and answers it from
 * inside its event loop, and TypeAndAccept fills the name box and accepts. With a root, the dialog
 * opens there and refuses directories outside it.
 */
#include "ui/widgets/folder_browser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "platform/directory_identity.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// Runs `answer` on the folder dialog once it is open (building the dialog
// may already run the event loop, so the timer looks until it is there).
void WhenDialogOpens(std::function<void(QFileDialog&)> answer) {
    // The timer lives on the heap so it outlives this call; it fires every millisecond and frees
    // itself with deleteLater once the dialog is found.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Early ticks find no visible dialog yet and simply wait for the next one.
        if (dialog == nullptr || !dialog->isVisible())
            return;
        timer->deleteLater();
        timer->stop();
        EXPECT_EQ(dialog->objectName(), QStringLiteral("folderBrowser"));
        answer(*dialog);
        // An answer that leaves the dialog open is a failure; rejecting it lets BrowseForFolder
        // return instead of the test hanging.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the folder dialog is still open";
            dialog->reject();
        }
    });
    timer->start(1);
}

// Types a path into the dialog's name box and presses OK.
void TypeAndAccept(QFileDialog& dialog, const std::string& path) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    // accept is virtual, so the cast still runs QFileDialog's own accept, which checks the typed
    // path.
    static_cast<QDialog&>(dialog).accept();  // as the OK button does
}

TEST(FolderBrowserTest, HookAnswersGetATrailingSeparatorCancelGivesNothing) {
    // A path without a trailing slash gains one, / stays as it is, and both no value and an empty
    // string give no value.
    const struct {
        std::optional<QString> answer;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("/srv/backup"), QStringLiteral("/srv/backup/")},
        {QStringLiteral("/srv/backup/"), QStringLiteral("/srv/backup/")},
        {QStringLiteral("/"), QStringLiteral("/")},
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        FolderBrowseRequest seen;
        // The hook is replaced on each pass so it returns the current case's answer; seen keeps
        // the request to check that title and root pass through unchanged.
        SetFolderBrowseHook([&](const FolderBrowseRequest& request) {
            seen = request;
            return c.answer;
        });
        const std::optional<QString> result =
            BrowseForFolder({nullptr, QStringLiteral("Pick"), QStringLiteral("/srv/"), {}});
        EXPECT_EQ(result, c.expected) << c.answer.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_EQ(seen.title, QStringLiteral("Pick"));
        EXPECT_EQ(seen.root, QStringLiteral("/srv/"));
    }
    // Clears the hook so the later tests reach the real dialog.
    SetFolderBrowseHook({});
}

TEST(FolderBrowserTest, DialogShowsDirectoriesOnlyWithTheTitleAndStart) {
    TempDir temp("vm_browse_");
    // The made directory's canonical path ends in a separator, so the dialog's absolutePath is
    // compared with one appended.
    const std::string start = CanonicalPath(temp.MakeDir("Start"));
    WhenDialogOpens([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Directory"));
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(dialog.directory().absolutePath() + QLatin1Char('/'),
                  QString::fromStdString(start));
        TypeAndAccept(dialog, start);
    });
    EXPECT_EQ(BrowseForFolder(
                  {nullptr, QStringLiteral("Select Directory"), {}, QString::fromStdString(start)}),
              QString::fromStdString(start));

    // Rejecting the dialog is a cancel and gives no value.
    WhenDialogOpens([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(BrowseForFolder({nullptr, QStringLiteral("Select Directory"), {}, {}}), std::nullopt);
}

TEST(FolderBrowserTest, RootedDialogStartsAtItsRootAndKeepsTheChoiceBelowIt) {
    TempDir temp("vm_browse_root_");
    const std::string root = CanonicalPath(temp.MakeDir("Drive"));
    const std::string inside = CanonicalPath(temp.MakeDir("Drive/Backups"));
    const std::string outside = CanonicalPath(temp.MakeDir("Elsewhere"));
    bool stayedOpen = false;
    WhenDialogOpens([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.directory().absolutePath() + QLatin1Char('/'),
                  QString::fromStdString(root));
        // Stepping outside the root leads back to it.
        dialog.setDirectory(QString::fromStdString(outside));
        // The signal is emitted here as the view does on navigation, so the dialog's handling of
        // an entered directory returns it to the root.
        emit dialog.directoryEntered(QString::fromStdString(outside));  // as the view does
        EXPECT_EQ(dialog.directory().absolutePath() + QLatin1Char('/'),
                  QString::fromStdString(root));
        // A directory outside the root, typed or reached upwards, is not
        // accepted: the dialog stays open at its root.
        for (const std::string& typed : {outside, std::string("../Elsewhere")}) {
            TypeAndAccept(dialog, typed);
            stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
            EXPECT_TRUE(stayedOpen) << typed;
            EXPECT_EQ(dialog.directory().absolutePath() + QLatin1Char('/'),
                      QString::fromStdString(root));
        }
        // Opened below the root and taken with OK.
        dialog.setDirectory(QString::fromStdString(inside));
        // An empty name accepts the current directory, the one below the root.
        TypeAndAccept(dialog, "");
    });
    // The start lies outside the root, yet the dialog opened at the root, as checked first.
    const std::optional<QString> chosen =
        BrowseForFolder({nullptr, QStringLiteral("Select"), QString::fromStdString(root),
                         QString::fromStdString(outside)});
    EXPECT_EQ(chosen.value_or(QStringLiteral("(none)")).toStdString(), inside);
    EXPECT_TRUE(stayedOpen);
}

}  // namespace
}  // namespace vm
