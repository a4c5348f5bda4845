/*
 * Builds the mail action page and keeps it in step with a CMailAccountMap the caller passes by
 * reference. The account combo lists the map's names, sorted without regard to case, and the New,
 * Edit and Delete buttons change the map at once, then refill the combo. Actions refer to an
 * account by guid while the combo works by name, so ShowAction turns the guid into a name and
 * StoreAction turns the selected name back into a guid. The zipped box is enabled only while the
 * attach-log box is checked.
 */
#include "ui/actions/action_mail_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "job/mail_encoding.h"
#include "presentation/actions/action_list_rules.h"
#include "ui/actions/edit_mail_account_dlg.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

// The buddy lets the caption's mnemonic move focus into the widget.
QLabel* Caption(TextId text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(UiText(text), parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton* Button(TextId text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(UiText(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

CActionMailPage::CActionMailPage(CMailAccountMap& accounts, QWidget* parent)
    : QWidget(parent), accounts_(accounts) {
    setObjectName(QStringLiteral("mailPage"));
    account_ = new QComboBox(this);
    account_->setObjectName(QStringLiteral("accountCombo"));
    // With a minimum length of 16 characters the combo's width does not follow long account names.
    account_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    account_->setMinimumContentsLength(16);
    QPushButton* newButton = Button(TextId::kAccountNew, "accountNew", this);
    QPushButton* editButton = Button(TextId::kAccountEdit, "accountEdit", this);
    QPushButton* deleteButton = Button(TextId::kAccountDelete, "accountDelete", this);
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("encodingCombo"));
    // Combo indices are indices into kMailEncodings, which ShowAction and StoreAction rely on
    // through MailEncodingIndex and MailEncodingCharset.
    for (size_t i = 0; i < kMailEncodings.size(); ++i)
        encoding_->addItem(QString::fromStdString(MailEncodingDisplayName(i)));
    receiver_ = new QLineEdit(this);
    receiver_->setObjectName(QStringLiteral("receiverEdit"));
    subject_ = new QLineEdit(this);
    subject_->setObjectName(QStringLiteral("subjectEdit"));
    body_ = new QPlainTextEdit(this);
    body_->setObjectName(QStringLiteral("bodyEdit"));
    attachLog_ = new QCheckBox(UiText(TextId::kAttachLog), this);
    attachLog_->setObjectName(QStringLiteral("attachLogCheck"));
    zipped_ = new QCheckBox(UiText(TextId::kAttachZipped), this);
    zipped_->setObjectName(QStringLiteral("zippedCheck"));

    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(account_, 1);
    accountRow->addWidget(newButton);
    accountRow->addWidget(editButton);
    accountRow->addWidget(deleteButton);
    auto* attachRow = new QHBoxLayout;
    attachRow->addWidget(attachLog_);
    attachRow->addWidget(zipped_);
    attachRow->addStretch(1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Caption(TextId::kAccountLabel, account_, this), 0, 0);
    grid->addLayout(accountRow, 0, 1);
    grid->addWidget(Caption(TextId::kEncodingLabel, encoding_, this), 1, 0);
    grid->addWidget(encoding_, 1, 1);
    grid->addWidget(Caption(TextId::kReceiverLabel, receiver_, this), 2, 0);
    grid->addWidget(receiver_, 2, 1);
    grid->addWidget(Caption(TextId::kSubjectLabel, subject_, this), 3, 0);
    grid->addWidget(subject_, 3, 1);
    grid->addWidget(Caption(TextId::kBodyLabel, body_, this), 4, 0, Qt::AlignTop);
    grid->addWidget(body_, 4, 1);
    grid->addLayout(attachRow, 5, 1);
    // Only the body row grows when the page is resized.
    grid->setRowStretch(4, 1);

    connect(newButton, &QPushButton::clicked, this, [this] { NewAccount(); });
    connect(editButton, &QPushButton::clicked, this, [this] { EditAccount(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { DeleteAccount(); });
    // This keeps the zipped box's enabled state in step while the user clicks; ShowAction sets it
    // directly as well, since setChecked emits toggled only when the state changes.
    connect(attachLog_, &QCheckBox::toggled, zipped_, &QCheckBox::setEnabled);
    // An empty name selects the first account, or nothing when the map is empty.
    FillAccounts(QString());
}

void CActionMailPage::ShowAction(const CAction& action) {
    const CMailAccount* account = accounts_.GetByGuid(action.mailAccount);
    // A guid not found in the map becomes an empty name, so the first account is shown.
    FillAccounts(account != nullptr ? QString::fromStdString(account->name) : QString());
    encoding_->setCurrentIndex(static_cast<int>(MailEncodingIndex(action.mailEncoding)));
    receiver_->setText(QString::fromStdString(action.mailReceiver));
    subject_->setText(QString::fromStdString(action.mailSubject));
    body_->setPlainText(QString::fromStdString(action.mailBody));
    attachLog_->setChecked(action.mailAttachLogFile);
    zipped_->setChecked(action.mailZipAttachment);
    zipped_->setEnabled(action.mailAttachLogFile);
}

void CActionMailPage::StoreAction(CAction& action) const {
    const CMailAccount* account = accounts_.GetByName(account_->currentText().toStdString());
    // A guid is stored only when an item is selected and its name is found in the map; otherwise
    // the action gets an empty account.
    action.mailAccount = account != nullptr && account_->currentIndex() >= 0 ? account->guid : "";
    action.mailEncoding = std::string(MailEncodingCharset(encoding_->currentIndex()));
    action.mailReceiver = receiver_->text().toStdString();
    action.mailSubject = subject_->text().toStdString();
    action.mailBody = body_->toPlainText().toStdString();
    action.mailAttachLogFile = attachLog_->isChecked();
    action.mailZipAttachment = zipped_->isChecked();
}

// Rebuilds the combo from the map each time. The name is matched exactly and case-sensitively, so
// for the accounts "b" and "A" (listed as "A", "b") asking for "B" finds nothing and selects "A".
void CActionMailPage::FillAccounts(const QString& name) {
    QStringList names;
    for (const auto& [guid, account] : accounts_)
        names.append(QString::fromStdString(account.name));
    names.sort(Qt::CaseInsensitive);
    account_->clear();
    account_->addItems(names);
    const int index = account_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    account_->setCurrentIndex(index >= 0 ? index : (names.isEmpty() ? -1 : 0));
}

// Only an accepted dialog changes the map; the combo is then refilled with the new account
// selected by its name.
void CActionMailPage::NewAccount() {
    CEditMailAccountDlg dialog(CMailAccount{}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    StoreNewItem(accounts_, dialog.Account());
    FillAccounts(QString::fromStdString(dialog.Account().name));
}

// The account is found by the shown name; after editing it is stored with AddOrReplace, and the
// refill selects it by its possibly new name.
void CActionMailPage::EditAccount() {
    const CMailAccount* account = accounts_.GetByName(account_->currentText().toStdString());
    if (account_->currentIndex() < 0 || account == nullptr)
        return;
    CEditMailAccountDlg dialog(*account, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    accounts_.AddOrReplace(dialog.Account());
    FillAccounts(QString::fromStdString(dialog.Account().name));
}

void CActionMailPage::DeleteAccount() {
    // The guid is copied before removal so the argument does not point into the map that is being
    // changed.
    const std::string* guid = accounts_.GuidOfName(account_->currentText().toStdString());
    if (account_->currentIndex() < 0 || guid == nullptr)
        return;
    accounts_.RemoveByGuid(std::string(*guid));
    // After a delete the first remaining account is selected.
    FillAccounts(QString());
}

}  // namespace vm
