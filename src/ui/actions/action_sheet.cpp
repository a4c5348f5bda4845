/*
 * Hosts the command, sound and mail pages as three tabs in that order; the pages are created in
 * the initializer list with the sheet as their parent. Every page shows and stores the same
 * CAction, so fields of the types not chosen are kept as well.
 */
#include "ui/actions/action_sheet.h"

#include "ui/actions/action_command_page.h"
#include "ui/actions/action_mail_page.h"
#include "ui/actions/action_sound_page.h"
#include "ui/widgets/ui_text.h"

namespace vm {

CActionSheet::CActionSheet(CMailAccountMap& accounts, QWidget* parent)
    : QTabWidget(parent),
      command_(new CActionCommandPage(this)),
      sound_(new CActionSoundPage(this)),
      mail_(new CActionMailPage(accounts, this)) {
    setObjectName(QStringLiteral("actionSheet"));
    // Tab index + 1 is the action type.
    addTab(command_, UiText(TextId::kTypeCommand));
    addTab(sound_, UiText(TextId::kTypeSound));
    addTab(mail_, UiText(TextId::kTypeMail));
}

void CActionSheet::ShowAction(const CAction& action) {
    command_->ShowAction(action);
    sound_->ShowAction(action);
    mail_->ShowAction(action);
    // Types other than sound and mail bring the command tab forward.
    switch (action.type) {
        case kActionSound:
            setCurrentWidget(sound_);
            break;
        case kActionMail:
            setCurrentWidget(mail_);
            break;
        default:
            setCurrentWidget(command_);
            break;
    }
}

void CActionSheet::StoreAction(CAction& action) const {
    command_->StoreAction(action);
    sound_->StoreAction(action);
    mail_->StoreAction(action);
    // This depends on the tab order: indices 0, 1 and 2 become kActionCommand, +1 and +2, so the
    // mail tab gives kActionCommand + 2, which must equal kActionMail.
    action.type = currentIndex() + kActionCommand;
}

}  // namespace vm
