/*
 * Runs a modal countdown before a power state is applied. It can also return a test hook's answer
 * without showing any window. Impl keeps the seconds left and a repeating timer. The constructor
 * builds the message, the hint and a single Cancel button, shows the first count in the caption
 * and starts the timer. Each timeout calls Tick, which lowers the count and rewrites the caption.
 * At zero, Tick stops the timer and accepts. ShowShutdownCountdown first checks the hook, which is
 * held in one function-local static shared with SetShutdownCountdownHook.
 */
#include "ui/run/shutdown_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// A function-local static is built on first use, so the hook exists before any caller touches it.
// It starts empty, which makes ShowShutdownCountdown run the real dialog.
ShutdownCountdownHook& Hook() {
    static ShutdownCountdownHook hook;
    return hook;
}

}  // namespace

class CShutdownDlg::Impl {
public:
    // Starts at kSeconds (15) and only Tick lowers it, never below 0.
    int secondsLeft = kSeconds;
    QTimer timer;
};

CShutdownDlg::CShutdownDlg(QWidget* parent) : QDialog(parent), impl_(std::make_unique<Impl>()) {
    setObjectName(QStringLiteral("shutdownDialog"));

    auto* text = new QLabel(UiText(TextId::kShutdownMessage), this);
    text->setObjectName(QStringLiteral("shutdownText"));
    text->setWordWrap(true);
    auto* hint = new QLabel(UiText(TextId::kShutdownHint), this);
    hint->setObjectName(QStringLiteral("cancelHint"));
    auto* cancel = new QPushButton(UiText(TextId::kCancel), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel is the only button, so Enter ends the countdown with Rejected.
    cancel->setDefault(true);
    cancel->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(hint);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The first text on one line decides the width; nothing to resize.
    text->setMinimumWidth(text->fontMetrics().horizontalAdvance(text->text()));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(&impl_->timer, &QTimer::timeout, this, &CShutdownDlg::Tick);
    // The caption shows the full count before the first timeout, so the window opens at 15 and not
    // at 14.
    setWindowTitle(UiFormat(TextId::kShutdownCountdown, impl_->secondsLeft));
    // The QTimer repeats until stopped, firing every 1000 ms.
    impl_->timer.start(kTickMilliseconds);
}

// The timer is a member of Impl and stops when the dialog goes.
CShutdownDlg::~CShutdownDlg() = default;

int CShutdownDlg::SecondsLeft() const {
    return impl_->secondsLeft;
}

void CShutdownDlg::SetTickInterval(int milliseconds) {
    // start() restarts the timer with the new period even while it is running. After the count has
    // reached 0, the ticks it produces return at once.
    impl_->timer.start(milliseconds);
}

void CShutdownDlg::Tick() {
    // Guards against a timeout that is already queued after the count has ended.
    if (impl_->secondsLeft <= 0)
        return;
    --impl_->secondsLeft;
    setWindowTitle(UiFormat(TextId::kShutdownCountdown, impl_->secondsLeft));
    // Stopping before accept() keeps further timeouts from arriving. With 15 seconds, the 15th
    // tick shows 0 and closes the dialog with Accepted.
    if (impl_->secondsLeft == 0) {
        impl_->timer.stop();
        accept();
    }
}

bool ShowShutdownCountdown(QWidget* parent) {
    // A set hook decides the answer, and no dialog is built.
    if (Hook())
        return Hook()();
    CShutdownDlg dialog(parent);
    // exec() blocks in its own event loop. Only Tick reaching 0 gives Accepted; Cancel, Escape or
    // closing the window give Rejected.
    return dialog.exec() == QDialog::Accepted;
}

void SetShutdownCountdownHook(ShutdownCountdownHook hook) {
    // Moving in an empty function clears the hook.
    Hook() = std::move(hook);
}

}  // namespace vm

// The meta-object code of this class is compiled here, not with the
// declared-only classes of the library.
#include "moc_shutdown_dlg.cpp"
