#pragma once

#include <QTabWidget>

#include "job/action.h"
#include "job/mail_account_map.h"

namespace vm {

class CActionCommandPage;
class CActionMailPage;
class CActionSoundPage;

// The tabs "Execute Command", "Play Sound" and "Send Mail" of the Edit
// Action dialog. The tab shown when the action is stored is its type.
class CActionSheet : public QTabWidget {
public:
    CActionSheet(CMailAccountMap& accounts, QWidget* parent = nullptr);

    // Every page shows the action; the tab of its type comes to the front
    // (the command tab for an action without type).
    void ShowAction(const CAction& action);
    // Every page writes into the action; its type becomes the shown tab's.
    void StoreAction(CAction& action) const;

private:
    CActionCommandPage* command_ = nullptr;
    CActionSoundPage* sound_ = nullptr;
    CActionMailPage* mail_ = nullptr;
};

}  // namespace vm
