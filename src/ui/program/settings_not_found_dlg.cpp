/*
 * Builds the start-up question about where to create the settings file: a message, two radio
 * buttons and OK and Cancel. Both radio buttons share this dialog as parent, so Qt makes them
 * mutually exclusive. OK accepts and Cancel rejects; after exec, InUserDirectory reports which
 * place was chosen.
 */
#include "ui/program/settings_not_found_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/widgets/ui_text.h"

namespace vm {

CSettingsNotFoundDlg::CSettingsNotFoundDlg(QWidget* parent)
    : QDialog(parent),
      userDirectory_(new QRadioButton(UiText(TextId::kSettingsInUserDirectory), this)) {
    setObjectName(QStringLiteral("settingsNotFoundDialog"));
    setWindowTitle(UiText(TextId::kSettingsNotFoundCaption));

    auto* text = new QLabel(UiText(TextId::kSettingsNotFoundMessage), this);
    text->setObjectName(QStringLiteral("settingsNotFoundText"));
    userDirectory_->setObjectName(QStringLiteral("userDirectoryRadio"));
    // Checked at the start so one choice is always selected.
    userDirectory_->setChecked(true);
    auto* programDirectory = new QRadioButton(UiText(TextId::kSettingsInProgramDirectory), this);
    programDirectory->setObjectName(QStringLiteral("programDirectoryRadio"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setText(UiText(TextId::kOk));
    // Enter presses OK.
    ok->setDefault(true);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setText(UiText(TextId::kCancel));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addSpacing(8);
    layout->addWidget(userDirectory_);
    layout->addWidget(programDirectory);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CSettingsNotFoundDlg::InUserDirectory() const {
    // A false result means the program-directory button is checked.
    return userDirectory_->isChecked();
}

}  // namespace vm

// The meta-object code of this class is compiled here, not with the
// declared-only classes of the library.
#include "moc_settings_not_found_dlg.cpp"
