#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vm {

// One job-file dialog the program wants to show.
struct FileDialogRequest {
    enum class Kind { kOpen, kSave };
    Kind kind = Kind::kOpen;
    QWidget* parent = nullptr;
    QString caption;
    // Open: the directory shown first. Save: the file name proposed.
    QString initialPath;
    // Dialog form of text 200 ("Backup-Jobs (*.vmj);;All Files (*)").
    QString filter;
};

// "Open Job": a job file that must exist; empty when the user cancelled.
QString GetOpenJobFileName(QWidget* parent, const QString& initialDirectory);
// "Save Job As": the extension "vmj" is added to a name without one and an
// existing file is replaced only after a confirmation; empty when the user
// cancelled.
QString GetSaveJobFileName(QWidget* parent, const QString& initialFile);

// Tests choose files without showing dialogs: while a hook is set, both
// functions hand it the request and return its answer (empty = cancelled).
using FileDialogHook = std::function<QString(const FileDialogRequest&)>;
void SetFileDialogHook(FileDialogHook hook);

}  // namespace vm
