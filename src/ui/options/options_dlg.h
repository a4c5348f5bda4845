#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

namespace vm {

struct CAppContext;

// The "Options" dialog: edits the program settings and whether job files are
// associated with the program. It works on a copy; OK stores the copy into
// the settings and saves them, Cancel changes nothing. The caller passes the
// display options on to the folder tree afterwards.
class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    // `languageIds`: the languages the user may choose (language
    // identifiers); English (1033) is always offered.
    COptionsDlg(CAppContext& app, std::vector<int> languageIds, QWidget* parent = nullptr);
    ~COptionsDlg() override;

    // Checks the number of days, changes the association when its tick
    // changed, stores and saves the settings; stays open on a bad value.
    void accept() override;

    // How the dialog reads and changes the association; tests put in their
    // own. An empty function uses the system's (per user, system-wide when
    // the program runs as root).
    struct AssociationService {
        std::function<bool()> query;
        std::function<int(bool on)> change;  // 0 or a system error code
    };
    static void SetAssociationService(AssociationService service);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
