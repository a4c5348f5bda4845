#pragma once

#include <QString>
#include <functional>

#include "base/text_id.h"

class QWidget;

namespace vm {

// One choice of an existing file the program asks for.
struct OpenFileRequest {
    QWidget* parent = nullptr;
    QString caption;
    // Dialog form of a filter text ("Programs (*.exe);;All Files (*)").
    QString filter;
    // The file or directory shown first; may be empty.
    QString start;
};

// Shows the desktop's file dialog for an existing file, with the filter
// text `filterText` of the string table. Empty when the user cancelled.
QString ChooseExistingFile(QWidget* parent, const QString& caption, TextId filterText,
                           const QString& start);

// Tests choose files without a dialog: while a hook is set,
// ChooseExistingFile hands it the request and returns its answer.
using OpenFileHook = std::function<QString(const OpenFileRequest&)>;
void SetOpenFileHook(OpenFileHook hook);

}  // namespace vm
