#pragma once

#include <QDialog>
#include <QMessageBox>
#include <memory>

namespace vm {

// A message box that can close itself: with a countdown of n > 0 seconds
// its button reads "OK (n)" and the box closes when n reaches 0; with 0 it
// waits for OK.
class CAutoCloseMsgBox : public QDialog {
    Q_OBJECT
public:
    CAutoCloseMsgBox(const QString& caption, const QString& text, QMessageBox::Icon icon,
                     int seconds, QWidget* parent = nullptr);
    ~CAutoCloseMsgBox() override;

    int SecondsLeft() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
