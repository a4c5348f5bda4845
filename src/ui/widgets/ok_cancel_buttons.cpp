/*
 * Builds a dialog's button box with an OK and a Cancel button labelled from the string table, and
 * wires the box's accepted and rejected signals to the dialog's accept and reject.
 */
#include "ui/widgets/ok_cancel_buttons.h"

#include <QDialog>
#include <QPushButton>

#include "ui/widgets/ui_text.h"

namespace vm {

QDialogButtonBox* CreateOkCancelButtons(QDialog* dialog, TextId okText, TextId cancelText) {
    // The dialog owns the box through its parent; this function adds it to no layout.
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    QPushButton* ok = buttons->addButton(UiText(okText), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    buttons->addButton(UiText(cancelText), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace vm
