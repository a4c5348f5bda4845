/*
 * Builds a group box with one radio button per entry of kChoices, all in one exclusive button
 * group whose ids are the condition types, and an exit-code edit beside the last button.
 * SetCondition and Condition move a CActionCondition in and out. UpdateCodesEdit runs after every
 * toggle, so the edit is enabled only while the exit-code choice is checked.
 */
#include "ui/actions/action_condition_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

struct Choice {
    int type;
    TextId text;
    const char* name;
};
// The order sets the rows, and the code edit is placed beside the last one, so the exit-code
// choice must stay last.
constexpr Choice kChoices[] = {
    {kConditionAlways, TextId::kExecuteAlways, "conditionAlways"},
    {kConditionSuccess, TextId::kExecuteOnSuccess, "conditionSuccess"},
    {kConditionFailure, TextId::kExecuteOnFailure, "conditionFailure"},
    {kConditionExitCodes, TextId::kExecuteOnExitCodes, "conditionExitCodes"},
};

}  // namespace

CActionConditionGroup::CActionConditionGroup(QWidget* parent)
    : QGroupBox(UiText(TextId::kConditionGroup), parent), types_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("conditionGroup"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    for (const Choice& choice : kChoices) {
        auto* radio = new QRadioButton(UiText(choice.text), this);
        radio->setObjectName(QString::fromLatin1(choice.name));
        types_->addButton(radio, choice.type);
        layout->addWidget(radio, row++, 0);
    }
    codes_ = new QLineEdit(this);
    codes_->setObjectName(QStringLiteral("exitCodesEdit"));
    // row - 1 is the row of the last radio button.
    layout->addWidget(codes_, row - 1, 1);
    layout->setColumnStretch(1, 1);
    connect(types_, &QButtonGroup::idToggled, this, [this] { UpdateCodesEdit(); });
    // Starting from a default condition leaves a button checked and the edit state set before any
    // caller shows a condition.
    SetCondition({});
}

void CActionConditionGroup::SetCondition(const CActionCondition& condition) {
    QAbstractButton* button = types_->button(condition.type);
    // A type without a button falls back to the "always" choice.
    if (button == nullptr)
        button = types_->button(kConditionAlways);
    button->setChecked(true);
    codes_->setText(QString::fromStdString(condition.codes));
    UpdateCodesEdit();
}

CActionCondition CActionConditionGroup::Condition() const {
    CActionCondition condition;
    // checkedId is -1 when no button is checked; that also reads as "always".
    condition.type = types_->checkedId() < 0 ? kConditionAlways : types_->checkedId();
    condition.codes = codes_->text().toStdString();
    return condition;
}

void CActionConditionGroup::UpdateCodesEdit() {
    codes_->setEnabled(types_->checkedId() == kConditionExitCodes);
}

}  // namespace vm
