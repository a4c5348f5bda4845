/*
 * Shows the job-file dialogs for opening and saving, or hands the request to a hook when one is
 * set. Both public functions build a FileDialogRequest with their caption and the shared job
 * filter and pass it to Run. Run returns either the hook's answer or the result of a modal
 * QFileDialog it configures.
 */
#include "ui/main_window/file_dialog.h"

#include <QFileDialog>
#include <utility>

#include "presentation/widgets/file_dialog_filter.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// The default suffix of the dialog, added to a typed name that has no extension.
constexpr char kJobExtension[] = "vmj";

FileDialogHook& Hook() {
    // One hook for the whole program, created on first use and empty until SetFileDialogHook
    // stores one.
    static FileDialogHook hook;
    return hook;
}

QString JobFilter() {
    return QString::fromStdString(FileDialogFilter(LoadText(TextId::kFilterJobFiles)));
}

QString Run(const FileDialogRequest& request) {
    // A set hook replaces the dialog completely, and its answer is returned unchanged.
    if (Hook())
        return Hook()(request);
    QFileDialog dialog(request.parent, request.caption);
    dialog.setObjectName(QStringLiteral("jobFileDialog"));
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(QString::fromLatin1(kJobExtension));
    if (request.kind == FileDialogRequest::Kind::kOpen) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Open treats initialPath as a directory; the save branch below treats it as a file name
        // to propose.
        if (!request.initialPath.isEmpty())
            dialog.setDirectory(request.initialPath);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.initialPath.isEmpty())
            dialog.selectFile(request.initialPath);
    }
    // A cancel, or acceptance with no file, gives an empty string, which callers take as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

}  // namespace

QString GetOpenJobFileName(QWidget* parent, const QString& initialDirectory) {
    return Run({FileDialogRequest::Kind::kOpen, parent, UiText(TextId::kOpenJobCaption),
                initialDirectory, JobFilter()});
}

QString GetSaveJobFileName(QWidget* parent, const QString& initialFile) {
    return Run({FileDialogRequest::Kind::kSave, parent, UiText(TextId::kSaveJobAsCaption),
                initialFile, JobFilter()});
}

void SetFileDialogHook(FileDialogHook hook) {
    Hook() = std::move(hook);
}

}  // namespace vm
