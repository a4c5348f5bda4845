#pragma once

#include <QDialog>
#include <string>

#include "presentation/options/update_check.h"
#include "presentation/options/update_info_download.h"

class QLabel;
class QPushButton;

namespace vm {

// "Check for Updates": asks the home-page server for its newest version
// while the dialog initialises and shows the answer. exec() runs the check
// first and shows the dialog only afterwards; an automatic check that finds
// nothing newer (or fails) ends with 0 without ever showing it.
//
// The request runs on a worker thread while a local event loop keeps the
// windows painted (user input waits) under a wait cursor; the dialog does
// not return from the check before the request has ended, which its limits
// bound (10 s to connect, 20 s in all).
class CUpdateCheckDlg : public QDialog {
    Q_OBJECT
public:
    // Results of exec() besides Close (1) and 0.
    static constexpr int kDownload = 1103;
    static constexpr int kVisitHomepage = 1104;

    // `hostSetting`: the home-page server, "host" or "host:port".
    CUpdateCheckDlg(bool automatic, std::string hostSetting, QWidget* parent = nullptr,
                    UpdateInfoSource source = {});

    // Runs the check unless it ran already; returns what the dialog shows.
    const UpdateCheckOutcome& Check();
    // Checks, then shows the dialog modally unless the check closes it.
    int exec() override;

    // The plain file name to download after kDownload; empty when none.
    const std::string& DownloadFile() const { return outcome_.downloadFile; }

private:
    void Show(const UpdateCheckOutcome& outcome);

    bool automatic_;
    std::string hostSetting_;
    UpdateInfoSource source_;
    bool checked_ = false;
    UpdateCheckOutcome outcome_;

    QLabel* ownVersion_ = nullptr;
    QLabel* serverVersion_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* homepage_ = nullptr;
    QPushButton* download_ = nullptr;
};

}  // namespace vm
