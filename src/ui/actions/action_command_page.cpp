/*
 * Builds the page that edits a command action: three rows of caption, line edit and browse button
 * for the command, its parameter and the working directory, then a wait check box and an indented
 * row holding a limit check box and a seconds field. ShowAction copies an action's command fields
 * into these widgets and StoreAction copies them back, so callers show an action, let the user
 * edit, then store it. The browse buttons change their edit only when the chooser returns
 * something, and the two wait boxes are not coupled here, so either can be set alone.
 */
#include "ui/actions/action_command_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <optional>

#include "presentation/widgets/leading_number.h"
#include "ui/widgets/folder_browser.h"
#include "ui/widgets/open_file_dialog.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

// Creates one grid row with the caption in column 0, the edit in column 1 and a browse button in
// column 2, capped at the width of four dots plus 16 pixels. The button goes back through `button`
// so the caller can connect it, and the edit is returned. All three widgets take `parent` as their
// parent.
QLineEdit* AddRow(QGridLayout* layout, int row, TextId label, const char* name,
                  const char* buttonName, QWidget* parent, QPushButton** button) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    auto* caption = new QLabel(UiText(label), parent);
    // The buddy lets the caption's mnemonic move focus into the edit.
    caption->setBuddy(edit);
    *button = new QPushButton(UiText(TextId::kBrowse), parent);
    (*button)->setObjectName(QString::fromLatin1(buttonName));
    (*button)->setMaximumWidth((*button)->fontMetrics().horizontalAdvance(QStringLiteral("....")) +
                               16);
    layout->addWidget(caption, row, 0);
    layout->addWidget(edit, row, 1);
    layout->addWidget(*button, row, 2);
    return edit;
}

}  // namespace

// The browse buttons stay local because only their click handlers use them; the edits and check
// boxes are members so ShowAction and StoreAction can reach them.
CActionCommandPage::CActionCommandPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("commandPage"));
    // Created without a parent; it is owned once it is added to the page's layout below.
    auto* grid = new QGridLayout;
    QPushButton* commandButton = nullptr;
    QPushButton* parameterButton = nullptr;
    QPushButton* directoryButton = nullptr;
    command_ = AddRow(grid, 0, TextId::kCommandLabel, "commandEdit", "commandBrowse", this,
                      &commandButton);
    parameter_ = AddRow(grid, 1, TextId::kParameterLabel, "parameterEdit", "parameterBrowse", this,
                        &parameterButton);
    directory_ = AddRow(grid, 2, TextId::kWorkingDirectoryLabel, "workingDirectoryEdit",
                        "workingDirectoryBrowse", this, &directoryButton);

    wait_ = new QCheckBox(UiText(TextId::kWaitForCommand), this);
    wait_->setObjectName(QStringLiteral("waitCheck"));
    waitLimit_ = new QCheckBox(UiText(TextId::kWaitAtMost), this);
    waitLimit_->setObjectName(QStringLiteral("waitLimitCheck"));
    maxWait_ = new QLineEdit(this);
    maxWait_->setObjectName(QStringLiteral("maxWaitEdit"));
    // Only digits match, and the empty text too, so the field never holds a sign, a space or
    // letters; StoreAction still has to turn empty text into a number.
    maxWait_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), maxWait_));
    // Room for seven digits, which is enough for the wait time in seconds.
    maxWait_->setMaximumWidth(maxWait_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    auto* limitRow = new QHBoxLayout;
    // The 20-pixel indent sets the limit row under the wait check box it belongs to.
    limitRow->addSpacing(20);
    limitRow->addWidget(waitLimit_);
    limitRow->addWidget(maxWait_);
    limitRow->addWidget(new QLabel(UiText(TextId::kSeconds), this));
    limitRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(wait_);
    layout->addLayout(limitRow);
    layout->addStretch(1);

    // The chooser starts from the current command; an empty result leaves the edit as it was.
    connect(commandButton, &QPushButton::clicked, this, [this] {
        const QString file = ChooseExistingFile(this, UiText(TextId::kSelectCommandTitle),
                                                TextId::kFilterPrograms, command_->text());
        if (!file.isEmpty())
            command_->setText(file);
    });
    connect(parameterButton, &QPushButton::clicked, this, [this] {
        const QString file = ChooseExistingFile(this, UiText(TextId::kSelectParameterFileTitle),
                                                TextId::kFilterAllFiles, parameter_->text());
        if (!file.isEmpty())
            parameter_->setText(file);
    });
    // No value from BrowseForFolder leaves the working directory unchanged.
    connect(directoryButton, &QPushButton::clicked, this, [this] {
        const std::optional<QString> folder = BrowseForFolder(
            {this, UiText(TextId::kBrowseWorkingDirectoryTitle), QString(), directory_->text()});
        if (folder)
            directory_->setText(*folder);
    });
}

void CActionCommandPage::ShowAction(const CAction& action) {
    command_->setText(QString::fromStdString(action.command));
    parameter_->setText(QString::fromStdString(action.parameter));
    directory_->setText(QString::fromStdString(action.workingDirectory));
    wait_->setChecked(action.waitForCmdFinished);
    waitLimit_->setChecked(action.useWaitLimit);
    // The wait time is shown in decimal, which fits the digits-only validator.
    maxWait_->setText(QString::number(action.maxWaitTime));
}

void CActionCommandPage::StoreAction(CAction& action) const {
    action.command = command_->text().toStdString();
    action.parameter = parameter_->text().toStdString();
    action.workingDirectory = directory_->text().toStdString();
    action.waitForCmdFinished = wait_->isChecked();
    action.useWaitLimit = waitLimit_->isChecked();
    // Because of the validator the text is digits or empty here; LeadingNumber turns it into the
    // stored wait time.
    action.maxWaitTime = LeadingNumber(maxWait_->text().toStdString());
}

}  // namespace vm
