/*
 * Builds the small dialog that asks for the receiver of a test mail: a labelled line edit
 * prefilled with the given receiver, plus Send and Cancel buttons wired to accept and reject.
 * Receiver() returns the text exactly as typed, with no checking here.
 */
#include "ui/actions/send_test_mail_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/ui_text.h"

namespace vm {

namespace {}  // namespace

CSendTestMailDlg::CSendTestMailDlg(const QString& receiver, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sendTestMailDlg"));
    setWindowTitle(UiText(TextId::kSendTestMail));
    receiver_ = new QLineEdit(receiver, this);
    receiver_->setObjectName(QStringLiteral("testReceiverEdit"));
    // Forty average character widths leave room for a long mail address.
    receiver_->setMinimumWidth(receiver_->fontMetrics().averageCharWidth() * 40);
    auto* label = new QLabel(UiText(TextId::kReceiverLabel), this);
    label->setBuddy(receiver_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton(UiText(TextId::kSend), QDialogButtonBox::AcceptRole);
    send->setObjectName(QStringLiteral("sendButton"));
    // As the default button, Send is pressed by Enter in the edit.
    send->setDefault(true);
    QPushButton* cancel = buttons->addButton(UiText(TextId::kCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(receiver_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Fixing the height at the hint means the window can only be resized in width.
    setFixedHeight(sizeHint().height());
}

QString CSendTestMailDlg::Receiver() const {
    return receiver_->text();
}

}  // namespace vm
