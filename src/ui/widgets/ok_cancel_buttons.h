#pragma once

#include <QDialogButtonBox>

#include "base/text_id.h"

class QDialog;

namespace vm {

// The OK and Cancel buttons of a dialog ("buttonBox", "okButton" — the
// default button — and "cancelButton"), connected to the dialog's accept and
// reject. Texts by number, "OK" and "Cancel" unless given.
QDialogButtonBox* CreateOkCancelButtons(QDialog* dialog, TextId okText = TextId::kOk,
                                        TextId cancelText = TextId::kCancel);

}  // namespace vm
