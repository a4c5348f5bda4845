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
namespace {

constexpr int kCaption = 7060;
constexpr int kIntroduction = 7061;
constexpr int kBackup = 7062;
constexpr int kCleanup = 7063;
constexpr int kQuiet = 7064;
constexpr int kMinimize = 7065;
constexpr int kExitWhenDone = 7066;
constexpr int kSetPowerState = 7067;
constexpr int kCreate = 7068;
constexpr int kCancel = 303;
constexpr int kStandby = 350;  // then "Hibernate" 351 and "Off" 352
constexpr int kLinkFailed = 1066;

}  // namespace

CLinkCreatorDlg::CLinkCreatorDlg(std::string jobPath, QWidget* parent)
    : QDialog(parent), jobPath_(std::move(jobPath)), programPath_(ProgramPath()) {
    setObjectName(QStringLiteral("linkCreatorDlg"));
    setWindowTitle(UiText(kCaption));

    auto* introduction = new QLabel(UiText(kIntroduction), this);
    introduction->setObjectName(QStringLiteral("introductionText"));
    introduction->setWordWrap(true);

    const auto check = [this](int textId, const char* name) {
        auto* box = new QCheckBox(UiText(textId), this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    backup_ = check(kBackup, "backupCheck");
    backup_->setChecked(true);
    cleanup_ = check(kCleanup, "cleanupCheck");
    quiet_ = check(kQuiet, "quietCheck");
    minimize_ = check(kMinimize, "minimizeCheck");
    exitWhenDone_ = check(kExitWhenDone, "exitWhenDoneCheck");
    setPowerState_ = check(kSetPowerState, "powerStateCheck");
    powerState_ = new QComboBox(this);
    powerState_->setObjectName(QStringLiteral("powerStateCombo"));
    for (int state = 0; state < 3; ++state)
        powerState_->addItem(UiText(kStandby + state));
    powerState_->setCurrentIndex(0);
    powerState_->setEnabled(false);
    connect(setPowerState_, &QCheckBox::toggled, powerState_, &QWidget::setEnabled);

    auto* create = new QPushButton(UiText(kCreate), this);
    create->setObjectName(QStringLiteral("createButton"));
    create->setDefault(true);
    auto* cancel = new QPushButton(UiText(kCancel), this);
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
    options.powerState = static_cast<DesktopLinkOptions::PowerState>(powerState_->currentIndex());
    return options;
}

void CLinkCreatorDlg::Create() {
    const CDesktopLink link(programPath_, jobPath_, Options());
    if (!link.CreateIn(UserDesktopDirectory()))
        ShowMessageBox(this, UiText(kLinkFailed), kCaptionError, QMessageBox::Critical);
    accept();
}

}  // namespace vm

#include "moc_link_creator_dlg.cpp"  // NOLINT(bugprone-suspicious-include)
