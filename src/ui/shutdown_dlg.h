#pragma once

#include <QDialog>
#include <memory>

namespace vm {

// The countdown before the computer goes to standby, hibernates or powers
// off: 15 seconds shown in the caption, then it closes with Accepted;
// "Cancel" or closing it ends it with Rejected.
class CShutdownDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSeconds = 15;

    explicit CShutdownDlg(QWidget* parent = nullptr);
    ~CShutdownDlg() override;

    int SecondsLeft() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
