#pragma once

#include <QDialog>
#include <QMessageBox>
#include <memory>

namespace vm {

// A message box that can close itself: with a countdown of n > 0 seconds
// its button reads "OK (n)" and the box closes when n reaches 0; with 0 it
// waits for OK. The text stands on one line unless that is wider than two
// thirds of the screen, where it is wrapped.
class CAutoCloseMsgBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTickMilliseconds = 1000;

    CAutoCloseMsgBox(const QString& caption, const QString& text, QMessageBox::Icon icon,
                     int seconds, QWidget* parent = nullptr);
    ~CAutoCloseMsgBox() override;

    int SecondsLeft() const;

    // The period of the countdown's timer; tests count down in milliseconds.
    void SetTickInterval(int milliseconds);
    // One second of the countdown: the button shows one less, and at 0 the
    // box closes with Accepted. Nothing happens without a countdown.
    void Tick();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
