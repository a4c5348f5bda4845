/*
 * Builds the "Create Desktop Link" dialog in code: an introduction, five option checks, a
 * power-state check that enables a three-item combo, and Create/Cancel buttons. Options() reads
 * the checks and the combo into a DesktopLinkOptions each time it is called. Create() hands those
 * options, with the stored program and job paths, to CDesktopLink and writes the launcher into the
 * user's desktop directory. The program path starts as ProgramPath() and can be replaced with
 * SetProgramPath before Create runs.
 */
#include "ui/options/link_creator_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "platform/program_paths.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {}  // namespace

CLinkCreatorDlg::CLinkCreatorDlg(std::string jobPath, QWidget* parent)
    : QDialog(parent), jobPath_(std::move(jobPath)), programPath_(ProgramPath()) {
    setObjectName(QStringLiteral("linkCreatorDlg"));
    setWindowTitle(UiText(TextId::kLinkCaption));

    auto* introduction = new QLabel(UiText(TextId::kLinkIntroduction), this);
    introduction->setObjectName(QStringLiteral("introductionText"));
    introduction->setWordWrap(true);

    // Each check gets this dialog as its parent, so Qt deletes it with the dialog; the object name
    // lets findChild locate it.
    const auto check = [this](TextId textId, const char* name) {
        auto* box = new QCheckBox(UiText(textId), this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    backup_ = check(TextId::kLinkBackup, "backupCheck");
    backup_->setChecked(true);
    cleanup_ = check(TextId::kLinkCleanup, "cleanupCheck");
    quiet_ = check(TextId::kLinkQuiet, "quietCheck");
    minimize_ = check(TextId::kLinkMinimize, "minimizeCheck");
    exitWhenDone_ = check(TextId::kLinkExitWhenDone, "exitWhenDoneCheck");
    setPowerState_ = check(TextId::kLinkSetPowerState, "powerStateCheck");
    powerState_ = new QComboBox(this);
    powerState_->setObjectName(QStringLiteral("powerStateCombo"));
    for (TextId state : {TextId::kPowerStandby, TextId::kPowerHibernate, TextId::kPowerOff})
        powerState_->addItem(UiText(state));
    // The combo starts on its first item and disabled, which matches the power-state check
    // starting unticked.
    powerState_->setCurrentIndex(0);
    powerState_->setEnabled(false);
    // Keeps the combo enabled exactly while the power-state check is ticked.
    connect(setPowerState_, &QCheckBox::toggled, powerState_, &QWidget::setEnabled);

    auto* create = new QPushButton(UiText(TextId::kLinkCreate), this);
    create->setObjectName(QStringLiteral("createButton"));
    create->setDefault(true);
    auto* cancel = new QPushButton(UiText(TextId::kCancel), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(create, &QPushButton::clicked, this, &CLinkCreatorDlg::Create);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* power = new QHBoxLayout;
    power->addWidget(setPowerState_);
    power->addWidget(powerState_);
    power->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(create);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(introduction);
    layout->addSpacing(8);
    for (QCheckBox* box : {backup_, cleanup_, quiet_, minimize_, exitWhenDone_})
        layout->addWidget(box);
    layout->addLayout(power);
    layout->addSpacing(8);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // The wrapped introduction takes the width of the widest check.
    introduction->setMinimumWidth(introduction->fontMetrics().averageCharWidth() * 56);
    // Fixes the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

DesktopLinkOptions CLinkCreatorDlg::Options() const {
    DesktopLinkOptions options;
    options.backup = backup_->isChecked();
    options.cleanup = cleanup_->isChecked();
    options.quiet = quiet_->isChecked();
    options.minimize = minimize_->isChecked();
    options.exitWhenDone = exitWhenDone_->isChecked();
    options.setPowerState = setPowerState_->isChecked();
    // The combo index is cast straight to the enum, so item order standby, hibernate, off gives
    // enumerator values 0, 1, 2.
    options.powerState = static_cast<DesktopLinkOptions::PowerState>(powerState_->currentIndex());
    return options;
}

void CLinkCreatorDlg::Create() {
    const CDesktopLink link(programPath_, jobPath_, Options());
    // A failed write is reported, but accept() still follows, so Create closes the dialog either
    // way.
    if (!link.CreateIn(UserDesktopDirectory()))
        ShowMessageBox(this, UiText(TextId::kLinkFailed), TextId::kCaptionError,
                       QMessageBox::Critical);
    accept();
}

}  // namespace vm

#include "moc_link_creator_dlg.cpp"  // NOLINT(bugprone-suspicious-include)
