/*
 * Assembles the job settings page and moves data between its controls and the job it edits. Build
 * puts the description box and folder tree on the left and the settings sheet over the run buttons
 * on the right, then wires them together. Tree selection and check changes are posted to the page
 * as CRunEvents and handled later in event. The run buttons store the job before RunRequested is
 * emitted. ShowJob copies the job into the controls and StoreJob copies them back; the description
 * is written back only when its text differs from what ShowJob put in the box.
 */
#include "ui/main_window/main_settings_page.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/run_options.h"
#include "job/backup_job.h"
#include "presentation/main_window/folder_tree_options.h"
#include "settings/settings.h"
#include "ui/job_settings/settings_sheet.h"
#include "ui/main_window/folder_tree_ctrl.h"
#include "ui/run/run_event.h"
#include "ui/widgets/ui_text.h"

namespace vm {
namespace {

// Lines of the description box.
constexpr int kDescriptionLines = 3;

// Auto-default is off, so a focused button never becomes the button that Enter presses.
QPushButton* MakeButton(TextId textId, const char* name, QWidget* parent) {
    auto* button = new QPushButton(UiText(textId), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

class CMainSettingsPage::Impl {
public:
    Impl(CMainSettingsPage& page, CBackupJob& job) : q_(page), job_(job) {}

    void Build(const CSettings& settings);
    void RequestRun(RunOperation operation);
    void CheckChanged();

    CMainSettingsPage& q_;
    // Held by reference: the page reads and writes the caller's job in place and never owns it.
    CBackupJob& job_;
    QPlainTextEdit* description_ = nullptr;
    CFolderTreeCtrl* tree_ = nullptr;
    CSettingsSheet* sheet_ = nullptr;
    // The description as shown last, so that an untouched box never counts
    // as an edit (line ends may be shown differently from how they are kept).
    QString shownDescription_;
};

void CMainSettingsPage::Impl::Build(const CSettings& settings) {
    auto* descriptionGroup = new QGroupBox(UiText(TextId::kJobDescriptionGroup), &q_);
    descriptionGroup->setObjectName(QStringLiteral("descriptionGroup"));
    description_ = new QPlainTextEdit(descriptionGroup);
    description_->setObjectName(QStringLiteral("descriptionEdit"));
    description_->setTabChangesFocus(true);
    // The text wraps at the box's width.
    description_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sized for exactly kDescriptionLines lines: line spacing times three, plus the frame on both
    // sides, plus the document margin above and below. With 17-pixel lines, a 1-pixel frame and a
    // margin of 4, the box is 51 + 2 + 8 = 61 pixels high.
    const QFontMetrics metrics(description_->font());
    description_->setFixedHeight(metrics.lineSpacing() * kDescriptionLines +
                                 2 * description_->frameWidth() +
                                 static_cast<int>(description_->document()->documentMargin() * 2));
    auto* descriptionLayout = new QVBoxLayout(descriptionGroup);
    descriptionLayout->addWidget(description_);
    // The fixed vertical policy holds the group at that height, so extra window height goes to the
    // directories group (stretch 1 below).
    descriptionGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* directoriesGroup = new QGroupBox(UiText(TextId::kDirectoriesGroup), &q_);
    directoriesGroup->setObjectName(QStringLiteral("directoriesGroup"));
    tree_ = new CFolderTreeCtrl(directoriesGroup);
    tree_->setObjectName(QStringLiteral("folderTree"));
    QPushButton* expand =
        MakeButton(TextId::kExpandSelected, "expandSelectedButton", directoriesGroup);
    QPushButton* collapse = MakeButton(TextId::kCollapseAll, "collapseAllButton", directoriesGroup);
    QPushButton* refresh = MakeButton(TextId::kRefresh, "refreshButton", directoriesGroup);
    auto* expandRow = new QHBoxLayout();
    expandRow->addWidget(expand);
    expandRow->addWidget(collapse);
    auto* directoriesLayout = new QVBoxLayout(directoriesGroup);
    directoriesLayout->addWidget(tree_, 1);
    directoriesLayout->addLayout(expandRow);
    directoriesLayout->addWidget(refresh);

    auto* left = new QVBoxLayout();
    left->addWidget(descriptionGroup);
    left->addWidget(directoriesGroup, 1);

    // The settings sheet stands at the right in its own width, over the
    // run buttons.
    sheet_ = new CSettingsSheet(job_, settings, &q_);
    sheet_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QPushButton* backup = MakeButton(TextId::kBackupNow, "backupNowButton", &q_);
    QPushButton* cleanup = MakeButton(TextId::kBackupAndCleanup, "backupCleanupButton", &q_);
    auto* runRow = new QHBoxLayout();
    runRow->addWidget(backup);
    runRow->addWidget(cleanup);
    auto* right = new QVBoxLayout();
    right->addWidget(sheet_, 1);
    right->addLayout(runRow);

    auto* layout = new QHBoxLayout(&q_);
    layout->addLayout(left, 1);
    // Stretch 1 for the left column and 0 for the right: widening the window widens only the tree
    // side, while the sheet keeps its fixed width.
    layout->addLayout(right, 0);

    QObject::connect(expand, &QPushButton::clicked, &q_, [this] { tree_->ExpandSelected(); });
    // Collapsing is followed by the same posted selection event as a tree selection change, so
    // SelectedDirectoryChanged reports the selection as it stands after the collapse.
    QObject::connect(collapse, &QPushButton::clicked, &q_, [this] {
        tree_->CollapseEverything();
        QCoreApplication::postEvent(&q_, new CRunEvent(WM_TREE_SELECTION_CHANGED));
    });
    QObject::connect(refresh, &QPushButton::clicked, &q_, [this] { tree_->RebuildTree(); });
    QObject::connect(backup, &QPushButton::clicked, &q_,
                     [this] { RequestRun(RunOperation::kBackup); });
    QObject::connect(cleanup, &QPushButton::clicked, &q_,
                     [this] { RequestRun(RunOperation::kBackupAndCleanup); });
    QObject::connect(&q_, &CMainSettingsPage::SelectedDirectoryChanged, sheet_,
                     &CSettingsSheet::SelectDirectory);
    // Queued: the reveal runs from the event loop after the sheet's signal handler has returned,
    // not inside it.
    QObject::connect(sheet_, &CSettingsSheet::RevealRequested, &q_,
                     &CMainSettingsPage::RevealDirectory, Qt::QueuedConnection);
    // The change is posted rather than handled at once: the tree's signal returns first, and
    // SelectedPath is read only when event receives the posted event.
    QObject::connect(tree_, &CFolderTreeCtrl::SelectionChanged, &q_, [this] {
        QCoreApplication::postEvent(&q_, new CRunEvent(WM_TREE_SELECTION_CHANGED));
    });
    // Posted the same way, so CheckChanged runs after the tree has finished its own update of the
    // lists.
    QObject::connect(tree_, &CFolderTreeCtrl::CheckChanged, &q_, [this] {
        QCoreApplication::postEvent(&q_, new CRunEvent(WM_TREE_CHECK_CHANGED));
    });

    tree_->SetDisplayOptions(FolderTreeOptions::FromSettings(settings));
    // Unchanged options do not rebuild: the tree is filled here once.
    if (tree_->topLevelItemCount() == 0)
        tree_->ListDrives();
}

// The job is stored first so that the run sees the current edits. The Rebuild all archives tick is
// read from the sheet at this moment and passed as a run option.
void CMainSettingsPage::Impl::RequestRun(RunOperation operation) {
    q_.StoreJob();
    const RunOptions options =
        sheet_->RebuildArchives() ? RunOptions::kRebuildArchives : RunOptions::kNone;
    emit q_.RunRequested(operation, options);
}

// The sheet stores its pages first so that the ShowJob below, which redraws them from the job,
// does not throw away their unstored edits. Only between the two calls are the new lists written
// into the job.
void CMainSettingsPage::Impl::CheckChanged() {
    // Pages of the settings sheet that depend on the selected directories
    // follow the new lists.
    sheet_->StoreJob();
    job_.directories = tree_->Lists();
    sheet_->ShowJob();
}

// --- CMainSettingsPage -------------------------------------------------------

CMainSettingsPage::CMainSettingsPage(CBackupJob& job, const CSettings& settings, QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>(*this, job)) {
    setObjectName(QStringLiteral("jobSettingsPage"));
    impl_->Build(settings);
}

CMainSettingsPage::~CMainSettingsPage() {
    // The tree reports its last selection change while it goes; the page's
    // state it reports to must still be there.
    delete impl_->tree_;
}

void CMainSettingsPage::ShowJob() {
    impl_->description_->setPlainText(QString::fromStdString(impl_->job_.description));
    // Read back from the box instead of copied from the job, so that StoreJob compares the box's
    // text with the box's own form of it.
    impl_->shownDescription_ = impl_->description_->toPlainText();
    impl_->tree_->SetDirectoryLists(impl_->job_.directories);
    impl_->sheet_->ShowJob();
}

// Order is sheet, then description, then lists. The directory lists are always overwritten with
// the tree's, even when nothing changed.
void CMainSettingsPage::StoreJob() {
    impl_->sheet_->StoreJob();
    const QString text = impl_->description_->toPlainText();
    // An untouched box leaves job_.description exactly as it was. After an edit, shownDescription_
    // follows the new text, so a second StoreJob writes nothing new.
    if (text != impl_->shownDescription_) {
        impl_->job_.description = text.toStdString();
        impl_->shownDescription_ = text;
    }
    impl_->job_.directories = impl_->tree_->Lists();
}

void CMainSettingsPage::ClearRebuildArchives() {
    impl_->sheet_->ClearRebuildArchives();
}

void CMainSettingsPage::SetDisplayOptions(const CSettings& settings) {
    impl_->tree_->SetDisplayOptions(FolderTreeOptions::FromSettings(settings));
}

void CMainSettingsPage::AddDrive(const MountedVolume& drive) {
    impl_->tree_->AddDrive(drive);
}

void CMainSettingsPage::RemoveDrive(const MountedVolume& drive) {
    impl_->tree_->RemoveDrive(drive.mountPoint);
}

void CMainSettingsPage::RevealDirectory(const QString& path) {
    // The item is selected only when RevealPath found it; a path that does not show leaves the
    // current selection as it was.
    if (QTreeWidgetItem* item = impl_->tree_->RevealPath(path.toStdString()))
        impl_->tree_->setCurrentItem(item);
}

CFolderTreeCtrl* CMainSettingsPage::FolderTree() const {
    return impl_->tree_;
}

// Handles the two private event types posted in Build, comparing the event type as an unsigned
// number with the page's message constants. Every other event goes to QWidget.
bool CMainSettingsPage::event(QEvent* event) {
    switch (static_cast<std::uint32_t>(event->type())) {
        case WM_TREE_SELECTION_CHANGED:
            // The path is read when the event is delivered, so several events posted in a row all
            // report the latest selection.
            emit SelectedDirectoryChanged(QString::fromStdString(impl_->tree_->SelectedPath()));
            return true;
        case WM_TREE_CHECK_CHANGED:
            impl_->CheckChanged();
            return true;
        default:
            return QWidget::event(event);
    }
}

}  // namespace vm

#include "moc_main_settings_page.cpp"
