#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vm {

// One folder selection the program asks for.
struct FolderBrowseRequest {
    QWidget* parent = nullptr;
    QString title;
    // The directory the user may browse below; empty for the whole system.
    QString root;
    // Where the dialog starts; empty for the root.
    QString start;
};

// Shows the desktop's folder selection dialog: directories of the file
// system only, with an edit box. Returns the chosen directory with a
// trailing separator, or nothing on Cancel.
std::optional<QString> BrowseForFolder(const FolderBrowseRequest& request);

// Tests answer folder selections without a dialog: while a hook is set,
// BrowseForFolder hands every request to it and returns its answer (the
// trailing separator is still added).
using FolderBrowseHook = std::function<std::optional<QString>(const FolderBrowseRequest&)>;
void SetFolderBrowseHook(FolderBrowseHook hook);

}  // namespace vm
