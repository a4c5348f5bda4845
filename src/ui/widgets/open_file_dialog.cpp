/*
 * Asks for one existing file, either from a test hook or from a Qt file dialog. The request is
 * built first, with the filter turned into dialog form by FileDialogFilter, so the hook sees
 * exactly what the dialog would get.
 */
#include "ui/widgets/open_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <utility>

#include "presentation/widgets/file_dialog_filter.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

OpenFileHook& Hook() {
    static OpenFileHook hook;
    return hook;
}

}  // namespace

QString ChooseExistingFile(QWidget* parent, const QString& caption, TextId filterText,
                           const QString& start) {
    const OpenFileRequest request{
        parent, caption, QString::fromStdString(FileDialogFilter(LoadText(filterText))), start};
    if (Hook())
        return Hook()(request);
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(QStringLiteral("openFileDialog"));
    dialog.setNameFilter(request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A directory as start opens the dialog there; any other path, including one that does not
    // exist, is preselected as a file.
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        if (info.isDir())
            dialog.setDirectory(start);
        else
            dialog.selectFile(start);
    }
    // Cancel or an empty selection gives an empty string, the same answer a hook gives for cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void SetOpenFileHook(OpenFileHook hook) {
    Hook() = std::move(hook);
}

}  // namespace vm
