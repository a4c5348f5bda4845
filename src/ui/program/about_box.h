#pragma once

#include <QDialog>

namespace vm {

// "About Vaultmoor": the program's icon, name and version, a short text and
// OK.
class CAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit CAboutBox(QWidget* parent = nullptr);
};

// Shows the about box modally.
void ShowAboutBox(QWidget* parent);

}  // namespace vm
