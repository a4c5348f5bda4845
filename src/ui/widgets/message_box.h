#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

#include "base/text_id.h"

class QWidget;

namespace vm {

// One message box the program wants to show.
struct MessageBoxRequest {
    QWidget* parent = nullptr;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Shows a modal message box and returns the button pressed
// (QMessageBox::Ok, Yes, No, Cancel). The buttons read in the program's
// language. Called on the user-interface thread only.
QMessageBox::StandardButton ShowMessageBox(const MessageBoxRequest& request);
// Shorthand with the caption given by its string-table number.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, TextId captionId,
                                           QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Tests answer message boxes without showing them: while a hook is set,
// ShowMessageBox hands every request to it and returns its answer. Set an
// empty function to show boxes again.
using MessageBoxHook = std::function<QMessageBox::StandardButton(const MessageBoxRequest&)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace vm
