/*
 * Edits copies of a job's actions, mail accounts, pre-backup GUID list, post-backup GUID list and
 * post-backup conditions. ShowJob copies them in and StoreJob writes them back. Every handler
 * changes the copies first and then calls FillLists, which rebuilds both widgets from them and
 * reselects rows by index. postBackup_ and conditions_ are parallel arrays, so each add, remove
 * and move on the post list changes both at the same index. Adding and editing go through the
 * action dialogs, which also return the action and account maps.
 */
#include "ui/job_settings/settings_actions_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "job/backup_job.h"
#include "presentation/actions/action_list_rules.h"
#include "ui/actions/add_action_dlg.h"
#include "ui/actions/edit_action_dlg.h"
#include "ui/widgets/ui_text.h"

namespace vm {

namespace {

// The four buttons that AddGroup creates, returned so the constructor can connect them to the pre
// or post handlers.
struct ListButtons {
    QPushButton* add;
    QPushButton* remove;
    QPushButton* up;
    QPushButton* down;
};

QPushButton* Button(TextId text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(UiText(text), parent);
    button->setObjectName(name);
    return button;
}

// The group of one list: the list at the left, its buttons at the right.
ListButtons AddGroup(QGroupBox* group, QWidget* list, const QString& prefix) {
    // Object names join the prefix and the role: "pre" gives "preAddButton", "preRemoveButton",
    // "preUpButton" and "preDownButton".
    ListButtons buttons{
        Button(TextId::kActionAdd, prefix + QStringLiteral("AddButton"), group),
        Button(TextId::kActionRemove, prefix + QStringLiteral("RemoveButton"), group),
        Button(TextId::kActionMoveUp, prefix + QStringLiteral("UpButton"), group),
        Button(TextId::kActionMoveDown, prefix + QStringLiteral("DownButton"), group)};
    buttons.up->setIcon(group->style()->standardIcon(QStyle::SP_ArrowUp, nullptr, group));
    buttons.down->setIcon(group->style()->standardIcon(QStyle::SP_ArrowDown, nullptr, group));
    auto* column = new QVBoxLayout;
    column->addWidget(buttons.add);
    column->addWidget(buttons.remove);
    // The gap sets add and remove apart from the move buttons, and the stretch below keeps all
    // four at the top of the column.
    column->addSpacing(12);
    column->addWidget(buttons.up);
    column->addWidget(buttons.down);
    column->addStretch(1);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(list, 1);
    layout->addLayout(column);
    return buttons;
}

}  // namespace

CSettingsActionsPage::CSettingsActionsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("actionsPage"));

    auto* preGroup = new QGroupBox(UiText(TextId::kPreActionsGroup), this);
    preGroup->setObjectName(QStringLiteral("preActionsGroup"));
    preList_ = new QListWidget(preGroup);
    preList_->setObjectName(QStringLiteral("preActionList"));
    const ListButtons pre = AddGroup(preGroup, preList_, QStringLiteral("pre"));

    auto* postGroup = new QGroupBox(UiText(TextId::kPostActionsGroup), this);
    postGroup->setObjectName(QStringLiteral("postActionsGroup"));
    postList_ = new QTreeWidget(postGroup);
    postList_->setObjectName(QStringLiteral("postActionList"));
    // Column 0 shows the condition and column 1 the action name; the section widths are starting
    // sizes in pixels.
    postList_->setColumnCount(2);
    postList_->setHeaderLabels({UiText(TextId::kColumnCondition), UiText(TextId::kColumnAction)});
    postList_->setRootIsDecorated(false);
    postList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    postList_->setAllColumnsShowFocus(true);
    postList_->header()->resizeSection(0, 100);
    postList_->header()->resizeSection(1, 258);
    const ListButtons post = AddGroup(postGroup, postList_, QStringLiteral("post"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preGroup, 1);
    layout->addWidget(postGroup, 1);

    connect(pre.add, &QPushButton::clicked, this, [this] { AddPre(); });
    connect(pre.remove, &QPushButton::clicked, this, [this] { RemovePre(); });
    connect(pre.up, &QPushButton::clicked, this, [this] { MovePre(-1); });
    connect(pre.down, &QPushButton::clicked, this, [this] { MovePre(+1); });
    connect(preList_, &QListWidget::itemDoubleClicked, this, [this] { EditPre(); });
    connect(post.add, &QPushButton::clicked, this, [this] { AddPost(); });
    connect(post.remove, &QPushButton::clicked, this, [this] { RemovePost(); });
    connect(post.up, &QPushButton::clicked, this, [this] { MovePost(-1); });
    connect(post.down, &QPushButton::clicked, this, [this] { MovePost(+1); });
    connect(postList_, &QTreeWidget::itemDoubleClicked, this, [this] { EditPost(); });
    // Key presses on both lists go through eventFilter first, so Insert, Delete and Enter act on
    // the list that has focus.
    preList_->installEventFilter(this);
    postList_->installEventFilter(this);
}

CSettingsActionsPage::~CSettingsActionsPage() = default;

void CSettingsActionsPage::ShowJob(const CBackupJob& job) {
    actions_ = job.actions;
    accounts_ = job.mailAccounts;
    preBackup_ = job.preBackupActions;
    postBackup_ = job.postBackupActions;
    conditions_ = job.postBackupConditions;
    // Row 0 is asked for in both lists; FillLists ignores a row out of range, so an empty list
    // gets no selection.
    FillLists(0, 0);
}

void CSettingsActionsPage::StoreJob(CBackupJob& job) {
    job.actions = actions_;
    job.mailAccounts = accounts_;
    job.preBackupActions = preBackup_;
    job.postBackupActions = postBackup_;
    job.postBackupConditions = conditions_;
}

// Handled keys return true so the list does not process them as well; other events and other
// watched objects go to the base filter.
bool CSettingsActionsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != preList_ && watched != postList_))
        return QWidget::eventFilter(watched, event);
    const bool pre = watched == preList_;
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Insert:
            pre ? AddPre() : AddPost();
            return true;
        case Qt::Key_Delete:
            pre ? RemovePre() : RemovePost();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pre ? EditPre() : EditPost();
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

// Both widgets are cleared and refilled from the copies. Undefined entries are dropped first
// because the loops below dereference GetByGuid's result for every GUID. A row index outside a
// list, such as -1, leaves that list without a current row.
void CSettingsActionsPage::FillLists(int preRow, int postRow) {
    RemoveUndefinedActionEntries(actions_, preBackup_, postBackup_, conditions_);
    preList_->clear();
    for (const std::string& guid : preBackup_)
        preList_->addItem(QString::fromStdString(actions_.GetByGuid(guid)->name));
    if (preRow >= 0 && preRow < preList_->count())
        preList_->setCurrentRow(preRow);

    postList_->clear();
    for (size_t i = 0; i < postBackup_.size(); ++i) {
        auto* item = new QTreeWidgetItem(postList_);
        item->setText(0, QString::fromStdString(conditions_[i].Text()));
        item->setText(1, QString::fromStdString(actions_.GetByGuid(postBackup_[i])->name));
    }
    if (postRow >= 0 && postRow < postList_->topLevelItemCount())
        postList_->setCurrentItem(postList_->topLevelItem(postRow));
}

// Returns the current post row's top-level index only when that item is also selected, otherwise
// -1; the post handlers treat -1 as nothing to act on.
int CSettingsActionsPage::PostRow() const {
    QTreeWidgetItem* item = postList_->currentItem();
    return item != nullptr && item->isSelected() ? postList_->indexOfTopLevelItem(item) : -1;
}

// Both maps are taken back on OK even when no action was picked, since the dialog may have changed
// them. An empty GUID appends nothing. The last pre row is selected, which is the new entry when
// one was appended.
void CSettingsActionsPage::AddPre() {
    CAddActionDlg dialog(actions_, accounts_, false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    actions_ = dialog.Actions();
    accounts_ = dialog.Accounts();
    if (!dialog.SelectedGuid().empty())
        preBackup_.Add(dialog.SelectedGuid());
    FillLists(static_cast<int>(preBackup_.size()) - 1, PostRow());
}

// Works like AddPre, but the GUID and the dialog's condition are appended together so postBackup_
// and conditions_ keep the same length.
void CSettingsActionsPage::AddPost() {
    CAddActionDlg dialog(actions_, accounts_, true, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    actions_ = dialog.Actions();
    accounts_ = dialog.Accounts();
    if (!dialog.SelectedGuid().empty()) {
        postBackup_.Add(dialog.SelectedGuid());
        conditions_.push_back(dialog.Condition());
    }
    FillLists(preList_->currentRow(), static_cast<int>(postBackup_.size()) - 1);
}

// Finds the action by the row's displayed name, not by its GUID in preBackup_. On OK the action is
// replaced in the map, and FillLists redraws both lists from it.
void CSettingsActionsPage::EditPre() {
    QListWidgetItem* item = preList_->currentItem();
    if (item == nullptr)
        return;
    const CAction* action = actions_.GetByName(item->text().toStdString());
    if (action == nullptr)
        return;
    CEditActionDlg dialog(*action, accounts_, false, {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    actions_.AddOrReplace(dialog.Action());
    accounts_ = dialog.Accounts();
    FillLists(preList_->currentRow(), PostRow());
}

// The row indexes postBackup_ and conditions_ directly; the dialog starts from that entry's
// condition, and on OK both the action and that one condition are replaced.
void CSettingsActionsPage::EditPost() {
    const int row = PostRow();
    if (row < 0)
        return;
    const CAction* action = actions_.GetByGuid(postBackup_[static_cast<size_t>(row)]);
    if (action == nullptr)
        return;
    CEditActionDlg dialog(*action, accounts_, true, conditions_[static_cast<size_t>(row)], this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    actions_.AddOrReplace(dialog.Action());
    accounts_ = dialog.Accounts();
    conditions_[static_cast<size_t>(row)] = dialog.Condition();
    FillLists(preList_->currentRow(), row);
}

// Only the list entry goes; the action stays in actions_. The selection keeps its index, clamped
// to the new last row: removing row 2 of 3 selects row 1, and removing the only entry gives -1, so
// nothing is selected.
void CSettingsActionsPage::RemovePre() {
    const int row = preList_->currentRow();
    if (row < 0 || preList_->currentItem() == nullptr)
        return;
    preBackup_.RemoveAt(static_cast<size_t>(row));
    FillLists(std::min(row, static_cast<int>(preBackup_.size()) - 1), PostRow());
}

void CSettingsActionsPage::RemovePost() {
    const int row = PostRow();
    if (row < 0)
        return;
    // Erases the same index from both parallel arrays, then reselects in the same way as
    // RemovePre.
    postBackup_.RemoveAt(static_cast<size_t>(row));
    conditions_.erase(conditions_.begin() + row);
    FillLists(preList_->currentRow(), std::min(row, static_cast<int>(postBackup_.size()) - 1));
}

void CSettingsActionsPage::MovePre(int delta) {
    const int row = preList_->currentRow();
    // A negative target from MovedEntryIndex means the entry cannot move, and nothing changes;
    // otherwise the two GUIDs swap and the moved entry stays selected at its new index.
    const int target = MovedEntryIndex(row, delta, static_cast<int>(preBackup_.size()));
    if (target < 0)
        return;
    std::swap(preBackup_[static_cast<size_t>(row)], preBackup_[static_cast<size_t>(target)]);
    FillLists(target, PostRow());
}

void CSettingsActionsPage::MovePost(int delta) {
    const int row = PostRow();
    const int target = MovedEntryIndex(row, delta, static_cast<int>(postBackup_.size()));
    if (target < 0)
        return;
    std::swap(postBackup_[static_cast<size_t>(row)], postBackup_[static_cast<size_t>(target)]);
    // The conditions swap with their actions so that each condition stays with its entry.
    std::swap(conditions_[static_cast<size_t>(row)], conditions_[static_cast<size_t>(target)]);
    FillLists(preList_->currentRow(), target);
}

}  // namespace vm
