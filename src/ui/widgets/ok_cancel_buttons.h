#pragma once

#include <QDialogButtonBox>

class QDialog;

namespace vm {

// The OK and Cancel buttons of a dialog ("buttonBox", "okButton" — the
// default button — and "cancelButton"), connected to the dialog's accept and
// reject. Texts by number, "OK" and "Cancel" unless given.
QDialogButtonBox* CreateOkCancelButtons(QDialog* dialog, int okText = 302, int cancelText = 303);

}  // namespace vm
