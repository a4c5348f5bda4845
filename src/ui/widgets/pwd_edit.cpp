#include "ui/widgets/pwd_edit.h"

namespace vm {

CPwdEdit::CPwdEdit(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    // 8226 is U+2022, the bullet.
    setStyleSheet(QStringLiteral("lineedit-password-character: 8226"));
}

}  // namespace vm
