#pragma once

#include <QLineEdit>

namespace vm {

// An edit box for a password: it shows a bullet (U+2022) for each
// character, whatever the style's own choice, and hands out the clear text.
class CPwdEdit : public QLineEdit {
public:
    explicit CPwdEdit(QWidget* parent = nullptr);
};

}  // namespace vm
