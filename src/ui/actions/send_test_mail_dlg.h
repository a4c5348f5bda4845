#pragma once

#include <QDialog>

class QLineEdit;

namespace vm {

// "Send Test Mail": asks for the receiver of an account's test mail.
class CSendTestMailDlg : public QDialog {
public:
    CSendTestMailDlg(const QString& receiver, QWidget* parent = nullptr);

    QString Receiver() const;

private:
    QLineEdit* receiver_ = nullptr;
};

}  // namespace vm
