#include "ui/job_settings/settings_radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace vm {

void CheckRadioIndex(QButtonGroup& group, int index) {
    if (QAbstractButton* button = group.button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group never lets its last ticked radio go.
    group.setExclusive(false);
    for (QAbstractButton* other : group.buttons())
        other->setChecked(false);
    group.setExclusive(true);
}

void StoreRadioIndex(const QButtonGroup& group, std::int32_t& value) {
    if (group.checkedId() >= 0)
        value = group.checkedId();
}

}  // namespace vm
