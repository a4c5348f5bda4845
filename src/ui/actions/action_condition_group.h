#pragma once

#include <QGroupBox>

#include "job/action_condition.h"

class QButtonGroup;
class QLineEdit;

namespace vm {

// The "Condition" group of the action dialogs: when a post-backup action
// runs, and the exit codes for the last choice. The code edit is enabled
// only while that choice is on.
class CActionConditionGroup : public QGroupBox {
public:
    explicit CActionConditionGroup(QWidget* parent = nullptr);

    void SetCondition(const CActionCondition& condition);
    CActionCondition Condition() const;

private:
    void UpdateCodesEdit();

    QButtonGroup* types_ = nullptr;
    QLineEdit* codes_ = nullptr;
};

}  // namespace vm
