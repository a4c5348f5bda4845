/*
 * Tests the job-file open and save dialogs by answering the real modal QFileDialog from a
 * zero-delay timer, and tests the hook that replaces the dialog altogether. AnswerFileDialog must
 * be called before the dialog function, because the timer only fires once that function's modal
 * loop is running; the answer then reads or drives the active modal widget.
 */
#include "ui/main_window/file_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>

#include "support/temp_dir.h"

namespace vm {
namespace {

// Runs `answer` on the file dialog once it is open.
void AnswerFileDialog(std::function<void(QFileDialog&)> answer) {
    // A zero-delay single shot runs on the next pass of the event loop, which is the dialog's own
    // loop once GetOpenJobFileName or GetSaveJobFileName blocks. ASSERT_NE inside the lambda only
    // leaves the lambda, not the test.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

TEST(FileDialogTest, OpenDialogShowsJobFilesOfTheInitialDirectory) {
    TempDir dir;
    QStringList filters;
    QString directory;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    AnswerFileDialog([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        // The trailing slash makes the path comparable with TempDir::Path(), which the check below
        // shows ends in one.
        directory = dialog.directory().absolutePath() + QLatin1Char('/');
        mode = dialog.fileMode();
        dialog.reject();
    });
    // A rejected dialog gives an empty name, and the values captured by the answer are filled in
    // by the time the call returns.
    EXPECT_TRUE(GetOpenJobFileName(nullptr, QString::fromStdString(dir.Path())).isEmpty());
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Backup-Jobs (*.vmj)"),
                                    QStringLiteral("All Files (*)")}));
    EXPECT_EQ(directory, QString::fromStdString(dir.Path()));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
}

TEST(FileDialogTest, SaveDialogAddsTheJobExtension) {
    TempDir dir;
    AnswerFileDialog([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        dialog.selectFile(QString::fromStdString(dir.PathOf("nightly")));
        static_cast<QDialog&>(dialog).accept();  // the "Save" button
    });
    // Only "nightly" was chosen, yet the result ends in .vmj, so the save function appends the job
    // extension.
    EXPECT_EQ(GetSaveJobFileName(nullptr, {}), QString::fromStdString(dir.PathOf("nightly.vmj")));
}

TEST(FileDialogTest, HookAnswersInsteadOfTheDialog) {
    FileDialogRequest seen;
    SetFileDialogHook([&](const FileDialogRequest& request) {
        seen = request;
        return QStringLiteral("/jobs/a.vmj");
    });
    EXPECT_EQ(GetSaveJobFileName(nullptr, QStringLiteral("/jobs/old.vmj")),
              QStringLiteral("/jobs/a.vmj"));
    // An empty function clears the hook, as the other tests need the real dialog again.
    SetFileDialogHook({});
    EXPECT_EQ(seen.kind, FileDialogRequest::Kind::kSave);
    EXPECT_EQ(seen.initialPath, QStringLiteral("/jobs/old.vmj"));
    EXPECT_EQ(seen.caption, QStringLiteral("Save Job As"));
}

}  // namespace
}  // namespace vm
