#pragma once

#include <QDialog>

class QRadioButton;

namespace vm {

// Asked at start-up when no settings file exists anywhere: where the new
// one is to be made, in the user's settings directory (checked at first) or
// beside the program for portable use. Cancel ends the program.
class CSettingsNotFoundDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSettingsNotFoundDlg(QWidget* parent = nullptr);

    // True while "user directory" is checked.
    bool InUserDirectory() const;

private:
    QRadioButton* userDirectory_;
};

}  // namespace vm
