/*
 * Shows modal message boxes whose button texts come from the string table, unless a test hook
 * answers instead. The caption-number overload builds a request and calls the request form, so the
 * hook sees both kinds of call.
 */
#include "ui/widgets/message_box.h"

#include <QAbstractButton>
#include <utility>

#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

// Button texts in the program's language.
void LabelButtons(QMessageBox& box) {
    // Only buttons the box actually has are relabelled, because box.button gives null for the
    // others and the loop skips them.
    const std::pair<QMessageBox::StandardButton, TextId> labels[] = {
        {QMessageBox::Ok, TextId::kOk},
        {QMessageBox::Cancel, TextId::kCancel},
        {QMessageBox::Yes, TextId::kYes},
        {QMessageBox::No, TextId::kNo},
    };
    for (const auto& [button, textId] : labels)
        if (QAbstractButton* widget = box.button(button))
            widget->setText(UiText(textId));
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(const MessageBoxRequest& request) {
    if (Hook())
        return Hook()(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
    box.setObjectName(QStringLiteral("messageBox"));
    LabelButtons(box);
    // For a box built with standard buttons, exec returns the value of the standard button
    // pressed, so the cast yields Ok, Yes, No or Cancel.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const QString& text, TextId captionId,
                                           QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons) {
    return ShowMessageBox(MessageBoxRequest{parent, UiText(captionId), text, icon, buttons});
}

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

}  // namespace vm
