/*
 * Builds the update-check dialog and runs its single network check. Check fetches the server's
 * answer through source_ on a worker thread while a local event loop waits, passes the text with
 * the built-in version and the automatic flag to DecideUpdateCheck, and Show copies the outcome
 * into the labels and buttons. checked_ caches the outcome, so an earlier Check call and exec
 * share one request. exec returns 0 without showing anything when the outcome says so; otherwise
 * the three buttons end the dialog with their result codes.
 */
#include "ui/options/update_check_dlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>
#include <utility>

#include "presentation/program/program_version.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// Result of the Close button, beside kDownload and kVisitHomepage; 0 is kept for a close the user
// never saw.
constexpr int kClose = 1;

// Not auto-default, so Enter presses only the button marked default (Close), whichever button has
// focus.
QPushButton* MakeButton(TextId textId, const char* name, QWidget* parent) {
    auto* button = new QPushButton(UiText(textId), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// Selectable so a version number can be copied.
QLabel* MakeValue(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

CUpdateCheckDlg::CUpdateCheckDlg(bool automatic, std::string hostSetting, QWidget* parent,
                                 UpdateInfoSource source)
    : QDialog(parent),
      automatic_(automatic),
      hostSetting_(std::move(hostSetting)),
      source_(source ? std::move(source) : UpdateInfoSource([](const std::string& host) {
          return DownloadUpdateInfo(host);
      })) {
    setObjectName(QStringLiteral("updateCheckDlg"));
    setWindowTitle(UiText(TextId::kUpdateCaption));

    ownVersion_ = MakeValue("ownVersionLabel", this);
    serverVersion_ = MakeValue("serverVersionLabel", this);
    auto* versions = new QFormLayout;
    versions->addRow(UiText(TextId::kUpdateYourVersion), ownVersion_);
    versions->addRow(UiText(TextId::kUpdateCurrentVersion), serverVersion_);

    status_ = new QLabel(UiText(TextId::kUpdateSearching), this);
    status_->setObjectName(QStringLiteral("statusLabel"));
    status_->setWordWrap(true);
    status_->setMinimumWidth(360);
    // Keeps room for three lines so the fixed-size layout does not jump when the searching text is
    // replaced by a longer message.
    status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 3);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    homepage_ = MakeButton(TextId::kUpdateHomepageButton, "homepageButton", this);
    download_ = MakeButton(TextId::kUpdateDownloadButton, "downloadButton", this);
    QPushButton* close = MakeButton(TextId::kUpdateCloseButton, "closeButton", this);
    close->setDefault(true);
    // Hidden until Show learns from the outcome which of the two is offered.
    homepage_->hide();
    download_->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(homepage_);
    buttons->addWidget(download_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(versions);
    layout->addSpacing(6);
    layout->addWidget(status_);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and resizes itself when hidden buttons appear.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(homepage_, &QPushButton::clicked, this, [this] { done(kVisitHomepage); });
    connect(download_, &QPushButton::clicked, this, [this] { done(kDownload); });
    connect(close, &QPushButton::clicked, this, [this] { done(kClose); });
}

const UpdateCheckOutcome& CUpdateCheckDlg::Check() {
    // A second call returns the cached outcome without asking the server again.
    if (checked_)
        return outcome_;
    checked_ = true;
    // The program's version is built in, so it can always be read.
    const VersionNumber own = ProgramVersion();
    ownVersion_->setText(QString::fromStdString(VersionText(own)));

    std::string response;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QEventLoop loop;
        // The worker writes response and posts quit to the loop; a queued post waits in the event
        // queue, so even a worker that finishes before exec starts still ends the loop.
        std::thread worker([this, &response, &loop] {
            response = source_(hostSetting_);
            QMetaObject::invokeMethod(
                &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        // Repaints continue but clicks and keys are held back until the request is over.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The worker has already posted its quit, so join returns promptly; response is read only
        // after it.
        worker.join();
        QApplication::restoreOverrideCursor();
    }
    outcome_ = DecideUpdateCheck(response, own, automatic_);
    Show(outcome_);
    return outcome_;
}

void CUpdateCheckDlg::Show(const UpdateCheckOutcome& outcome) {
    // The server version is optional; without one the label stays empty.
    if (outcome.serverVersion)
        serverVersion_->setText(QString::fromStdString(VersionText(*outcome.serverVersion)));
    status_->setText(UiText(outcome.messageId));
    homepage_->setVisible(outcome.showHomepage);
    download_->setVisible(outcome.showDownload);
}

int CUpdateCheckDlg::exec() {
    if (Check().closesUnseen) {
        // Sets result() to 0 as well, so callers reading it see the same value as the return.
        setResult(0);
        return 0;
    }
    return QDialog::exec();
}

}  // namespace vm

// The meta-object code of this class is compiled here, not with the
// declared-only classes of the library.
#include "moc_update_check_dlg.cpp"
