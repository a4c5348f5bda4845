#pragma once

#include <QDialog>
#include <string>

#include "presentation/options/desktop_link.h"

class QCheckBox;
class QComboBox;

namespace vm {

// "Create Desktop Link": the options a launcher on the desktop starts the
// program with for one job. "Create" writes the launcher (reporting a
// failure) and closes the dialog; "Cancel" closes it.
class CLinkCreatorDlg : public QDialog {
    Q_OBJECT
public:
    // `jobPath`: the job's full path.
    explicit CLinkCreatorDlg(std::string jobPath, QWidget* parent = nullptr);

    // The options as ticked now.
    DesktopLinkOptions Options() const;

    // The program the launcher starts; the running program unless set
    // (tests start a stand-in).
    void SetProgramPath(std::string programPath) { programPath_ = std::move(programPath); }

private:
    void Create();

    std::string jobPath_;
    std::string programPath_;
    QCheckBox* backup_;
    QCheckBox* cleanup_;
    QCheckBox* quiet_;
    QCheckBox* minimize_;
    QCheckBox* exitWhenDone_;
    QCheckBox* setPowerState_;
    QComboBox* powerState_;
};

}  // namespace vm
