#pragma once

#include <QDialog>
#include <functional>
#include <memory>

namespace vm {

// The countdown before the computer goes to standby, hibernates or powers
// off: 15 seconds shown in the caption, then it closes with Accepted;
// "Cancel" or closing it ends it with Rejected.
class CShutdownDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSeconds = 15;
    static constexpr int kTickMilliseconds = 1000;

    explicit CShutdownDlg(QWidget* parent = nullptr);
    ~CShutdownDlg() override;

    int SecondsLeft() const;

    // The period of the countdown's timer; tests count down in milliseconds.
    void SetTickInterval(int milliseconds);
    // One second of the countdown: the caption shows one less, and at 0 the
    // dialog closes with Accepted.
    void Tick();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs the countdown modally; true when it ran out (the power state is to be
// applied), false when the user cancelled it.
bool ShowShutdownCountdown(QWidget* parent);

// Tests answer the countdown without running it: while a hook is set,
// ShowShutdownCountdown returns its answer instead. Set an empty function to
// run the real countdown again.
using ShutdownCountdownHook = std::function<bool()>;
void SetShutdownCountdownHook(ShutdownCountdownHook hook);

}  // namespace vm
