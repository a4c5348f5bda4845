#pragma once

#include <QWidget>

#include "base/string_array_ex.h"
#include "job/action_condition.h"
#include "job/action_map.h"
#include "job/mail_account_map.h"
#include "ui/job_settings/settings_page.h"

class QListWidget;
class QTreeWidget;

namespace vm {

// The "Actions" page of the job settings sheet: the actions run before a
// backup and those run after it, each with its condition. Actions are
// added, edited and reordered here; "Remove" takes an entry off a list and
// leaves the action defined.
class CSettingsActionsPage : public QWidget, public ISettingsPage {
public:
    explicit CSettingsActionsPage(QWidget* parent = nullptr);
    ~CSettingsActionsPage() override;

    void ShowJob(const CBackupJob& job) override;
    void StoreJob(CBackupJob& job) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Drops entries of undefined actions, then shows both lists with the
    // given rows selected.
    void FillLists(int preRow, int postRow);
    void AddPre();
    void AddPost();
    void EditPre();
    void EditPost();
    void RemovePre();
    void RemovePost();
    void MovePre(int delta);
    void MovePost(int delta);
    int PostRow() const;

    // The job's action data while the page shows it.
    CActionMap actions_;
    CMailAccountMap accounts_;
    CStringArrayEx preBackup_;
    CStringArrayEx postBackup_;
    CActionConditionArray conditions_;

    QListWidget* preList_ = nullptr;
    QTreeWidget* postList_ = nullptr;
};

}  // namespace vm
