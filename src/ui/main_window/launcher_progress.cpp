/*
 * Publishes run progress to the desktop's launcher icon as a signal on the D-Bus session bus.
 * SetState and SetProgress each store one field in Impl and then send the complete state. The
 * receiver therefore always gets progress, visibility and urgency together, whichever of the two
 * calls made the change.
 */
#include "ui/main_window/launcher_progress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <algorithm>

namespace vm {
namespace {

constexpr char kObjectPath[] = "/com/vaultmoor/Launcher";
constexpr char kInterface[] = "com.canonical.Unity.LauncherEntry";
// The launcher matches the entry by the program's desktop file.
constexpr char kApplicationUri[] = "application://vaultmoor.desktop";

}  // namespace

class CLauncherProgress::Impl {
public:
    State state = State::kNone;
    int percent = 0;

    // Sends the whole state; a desktop without the interface ignores it.
    void Publish() const {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage signal =
            QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Update"));
        QVariantMap properties;
        // The interface takes progress as a fraction: 45 percent goes out as 0.45.
        properties.insert(QStringLiteral("progress"), percent / 100.0);
        // kNone hides the bar, kNormal shows it, and kError shows it and also marks the entry
        // urgent.
        properties.insert(QStringLiteral("progress-visible"), state != State::kNone);
        properties.insert(QStringLiteral("urgent"), state == State::kError);
        signal << QString::fromLatin1(kApplicationUri) << properties;
        bus.send(signal);
    }
};

CLauncherProgress::CLauncherProgress() : impl_(std::make_unique<Impl>()) {}

CLauncherProgress::~CLauncherProgress() = default;

void CLauncherProgress::SetState(State state) {
    impl_->state = state;
    impl_->Publish();
}

void CLauncherProgress::SetProgress(int percent) {
    // Out-of-range values are clamped: 150 is sent as 1.0 and -5 as 0.0.
    impl_->percent = std::clamp(percent, 0, 100);
    impl_->Publish();
}

}  // namespace vm
