/*
 * Shows the mounted drives as top-level items, with their subdirectories below them, in a
 * checkable tree; each item's tick and look come from a CDirectoryList. Children are listed only
 * when an item is first expanded or a path is revealed, and each item keeps its full path and
 * loaded flag in its own data roles. A user tick goes through OnItemChanged into
 * CFolderSelection::Toggle; every loaded item is then redrawn and CheckChanged is emitted. The
 * updating_ flag keeps the tree's own item changes off that path, and changed display options
 * rebuild the tree from the drive source and restore the selected path.
 */
#include "ui/main_window/folder_tree_ctrl.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <utility>

#include "platform/path_style.h"
#include "presentation/main_window/folder_selection.h"
#include "presentation/main_window/subdirectory_lister.h"

namespace vm {
namespace {

// Data kept in the items (column 0).
constexpr int kPathRole = Qt::UserRole;           // QString: the item's full path
// Set from the listed entry when the item is created. UpdateLook greys such items unless the
// partial colour applies.
constexpr int kDimmedRole = Qt::UserRole + 1;     // bool: hidden or system directory
// Set before the children are listed, so LoadChildren lists each item at most once.
constexpr int kLoadedRole = Qt::UserRole + 2;     // bool: children listed
constexpr int kDriveTypeRole = Qt::UserRole + 3;  // int: DriveType of a drive item

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

std::string PathOfItem(const QTreeWidgetItem* item) {
    return item->data(0, kPathRole).toString().toStdString();
}

bool IsDrive(const QTreeWidgetItem* item) {
    // Drives are exactly the top-level items.
    return item->parent() == nullptr;
}

// The first name the icon theme knows wins; if it knows none, the style's standard pixmap is used.
QIcon ThemeIcon(std::initializer_list<const char*> names, QStyle::StandardPixmap fallback) {
    for (const char* name : names) {
        const QString themeName = QString::fromLatin1(name);
        if (QIcon::hasThemeIcon(themeName))
            return QIcon::fromTheme(themeName);
    }
    return QApplication::style()->standardIcon(fallback);
}

QIcon DriveIcon(DriveType type, bool answered) {
    switch (type) {
        case DriveType::kRemovable:
            return ThemeIcon({"drive-removable-media"}, QStyle::SP_DriveFDIcon);
        case DriveType::kNetwork:
            // A network drive whose label could not be read gets an offline icon.
            if (!answered)
                return ThemeIcon({"network-offline", "network-error"}, QStyle::SP_DriveNetIcon);
            return ThemeIcon({"network-server", "folder-remote"}, QStyle::SP_DriveNetIcon);
        case DriveType::kOptical:
            return ThemeIcon({"drive-optical", "media-optical"}, QStyle::SP_DriveCDIcon);
        case DriveType::kRamDisk:
            return ThemeIcon({"media-flash", "drive-harddisk"}, QStyle::SP_DriveHDIcon);
        case DriveType::kFixed:
        case DriveType::kNone:
            break;
    }
    // Fixed drives and kNone fall through to the hard disk icon.
    return ThemeIcon({"drive-harddisk"}, QStyle::SP_DriveHDIcon);
}

QIcon FolderIcon(bool open) {
    return open ? ThemeIcon({"folder-open"}, QStyle::SP_DirOpenIcon)
                : ThemeIcon({"folder"}, QStyle::SP_DirClosedIcon);
}

QColor ToQColor(Color color) {
    // The lowest byte is red, the next green and the next blue; higher bits are ignored. For
    // example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                  static_cast<int>(color >> 16 & 0xFF));
}

// The path parts below `base` of `path` (both ending in the separator).
std::vector<std::string> PartsBelow(const std::string& path, size_t baseSize) {
    // Example with '/' as separator: path "/mnt/d/a//b/" with baseSize 7 ("/mnt/d/") gives "a" and
    // "b". Repeated separators add no empty parts, and a last part with no separator after it is
    // still taken.
    std::vector<std::string> parts;
    const PathStyle style = PathStyle::Native();
    size_t start = baseSize;
    for (size_t i = baseSize; i < path.size(); ++i) {
        if (style.IsSeparator(path[i])) {
            if (i > start)
                parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < path.size())
        parts.push_back(path.substr(start));
    return parts;
}

}  // namespace

class CFolderTreeCtrl::Impl {
public:
    explicit Impl(CFolderTreeCtrl& tree) : q_(tree) {}

    void LoadChildren(QTreeWidgetItem* item);
    void SetIndicator(QTreeWidgetItem* item, bool hasChildren);
    void UpdateLook(QTreeWidgetItem* item);
    void UpdateAllLooks();
    void OnItemChanged(QTreeWidgetItem* item);
    QTreeWidgetItem* RevealBelow(QTreeWidgetItem* drive, const std::string& path);

    CFolderTreeCtrl& q_;
    // The vm:: prefix selects the free function, since inside this nested class the bare name
    // would find CFolderTreeCtrl::ListDrives.
    DriveSource driveSource_ = [] { return vm::ListDrives(); };
    // Decides which drives and subdirectories are listed and how partial items are drawn;
    // SetDisplayOptions compares against it.
    FolderTreeOptions options_;
    // The selection state the ticks show; SetDirectoryLists replaces it and user ticks change it.
    CDirectoryList lists_;
    // Set while the tree itself changes items, so that only the user's
    // ticks count as clicks.
    bool updating_ = false;
};

void CFolderTreeCtrl::Impl::SetIndicator(QTreeWidgetItem* item, bool hasChildren) {
    // Shows the expand arrow before any children exist, so listing can wait until the first
    // expansion.
    item->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicator);
}

void CFolderTreeCtrl::Impl::LoadChildren(QTreeWidgetItem* item) {
    if (item->data(0, kLoadedRole).toBool())
        return;
    // The old value is saved and restored rather than cleared, so a call nested in another guarded
    // call leaves the outer guard set.
    const bool wasUpdating = std::exchange(updating_, true);
    // Marked before listing, so a re-entrant expansion of the same item returns at once.
    item->setData(0, kLoadedRole, true);
    const std::string path = PathOfItem(item);
    const CSubdirectoryLister lister(options_);
    QList<QTreeWidgetItem*> children;
    for (const SubdirectoryEntry& entry : lister.List(path)) {
        auto* child = new QTreeWidgetItem();
        // Child paths end in the native separator, so PartsBelow and the prefix tests in
        // RevealPath work on them.
        const std::string childPath = path + entry.name + PathStyle::Native().separator;
        child->setText(0, FromStd(entry.name));
        child->setData(0, kPathRole, FromStd(childPath));
        child->setData(0, kDimmedRole, entry.Dimmed());
        child->setIcon(0, FolderIcon(false));
        child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Only checks whether the child has any subdirectory, to decide its arrow, without listing
        // them.
        SetIndicator(child, lister.HasAny(childPath));
        children.push_back(child);
    }
    // Drawn before they enter the tree: a change of an item in the tree
    // makes the view measure its rows again.
    for (QTreeWidgetItem* child : children)
        UpdateLook(child);
    item->addChildren(children);
    // The arrow is corrected once the real children are known: an item whose listing came back
    // empty loses it.
    SetIndicator(item, !children.isEmpty());
    updating_ = wasUpdating;
}

void CFolderTreeCtrl::Impl::UpdateLook(QTreeWidgetItem* item) {
    const bool wasUpdating = std::exchange(updating_, true);
    const FolderLook look = CFolderSelection::LookOf(lists_, PathOfItem(item));
    const Qt::CheckState state = look.checked ? Qt::Checked : Qt::Unchecked;
    // The state is also set when none is stored yet, because a new item shows no check box until
    // CheckStateRole is set.
    if (item->checkState(0) != state || !item->data(0, Qt::CheckStateRole).isValid())
        item->setCheckState(0, state);

    QFont font = q_.font();
    font.setBold(look.bold);
    font.setItalic(look.partial && options_.partialItalic);
    // Each property is set only when it differs, so unchanged items emit no itemChanged and cause
    // no new measuring.
    if (item->font(0) != font)
        item->setFont(0, font);

    QVariant foreground;
    // The partial colour takes precedence over the dimmed grey. With neither, the invalid QVariant
    // clears the role and the view's default text colour applies.
    if (look.partial && options_.partialColored)
        foreground = QBrush(ToQColor(options_.partialColor));
    else if (item->data(0, kDimmedRole).toBool())
        foreground = QBrush(q_.palette().color(QPalette::Disabled, QPalette::Text));
    if (item->data(0, Qt::ForegroundRole) != foreground)
        item->setData(0, Qt::ForegroundRole, foreground);
    updating_ = wasUpdating;
}

void CFolderTreeCtrl::Impl::UpdateAllLooks() {
    // The column is fitted to its contents once at the end, not after every
    // changed item.
    QHeaderView* header = q_.header();
    // Interactive mode stops ResizeToContents from measuring after every item; switching back at
    // the end measures once.
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    // Every loaded item, since a directory may show in two places (a drive
    // mounted inside another drive).
    for (QTreeWidgetItemIterator it(&q_); *it != nullptr; ++it)
        UpdateLook(*it);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

void CFolderTreeCtrl::Impl::OnItemChanged(QTreeWidgetItem* item) {
    if (updating_)
        return;
    const std::string path = PathOfItem(item);
    const bool checked = item->checkState(0) == Qt::Checked;
    // The tick already matches the lists, e.g. after a text change, so it is not treated as a
    // click.
    if (checked == lists_.IsSelected(path))
        return;  // some other change of the item
    // The ticked item becomes current, which emits SelectionChanged before CheckChanged.
    q_.setCurrentItem(item);
    CFolderSelection::Toggle(lists_, path, checked);
    // A toggle can change the look of ancestors, descendants and other places that show the same
    // directory, so every loaded item is redrawn.
    UpdateAllLooks();
    emit q_.CheckChanged();
}

QTreeWidgetItem* CFolderTreeCtrl::Impl::RevealBelow(QTreeWidgetItem* drive,
                                                    const std::string& path) {
    QTreeWidgetItem* item = drive;
    // One path part per level: each level's children are loaded on demand, and an item must match
    // the part's text exactly.
    for (const std::string& part : PartsBelow(path, PathOfItem(drive).size())) {
        LoadChildren(item);
        QTreeWidgetItem* found = nullptr;
        const QString name = FromStd(part);
        for (int i = 0; i < item->childCount() && found == nullptr; ++i) {
            if (item->child(i)->text(0) == name)
                found = item->child(i);
        }
        // A part with no item, e.g. a directory the options leave out, ends the walk with null.
        if (found == nullptr)
            return nullptr;
        item = found;
    }
    // Expanding the ancestors fires itemExpanded, which sets the open-folder icon; the found item
    // itself stays collapsed.
    for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent())
        parent->setExpanded(true);
    q_.scrollToItem(item);
    return item;
}

// --- CFolderTreeCtrl -------------------------------------------------------------

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent)
    : QTreeWidget(parent), impl_(std::make_unique<Impl>(*this)) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The single column grows to its widest item and does not stretch, so long names make the tree
    // scroll sideways.
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);

    // Expansion is where children are first listed. Drives keep their drive icon rather than
    // taking the open folder.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        impl_->LoadChildren(item);
        if (!IsDrive(item))
            item->setIcon(0, FolderIcon(true));
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (!IsDrive(item))
            item->setIcon(0, FolderIcon(false));
    });
    connect(this, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { impl_->OnItemChanged(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // A null current item, e.g. while the tree is cleared, emits nothing.
        if (current != nullptr)
            emit SelectionChanged();
    });
}

CFolderTreeCtrl::~CFolderTreeCtrl() {
    // Items go before the state they were drawn from.
    impl_->updating_ = true;
    clear();
}

void CFolderTreeCtrl::SetDriveSource(DriveSource source) {
    impl_->driveSource_ = std::move(source);
}

bool CFolderTreeCtrl::AddDrive(const MountedVolume& drive) {
    if (!impl_->options_.ShowsDrive(drive))
        return false;
    int index = 0;
    for (; index < topLevelItemCount(); ++index) {
        // Drives stay sorted by ComparePaths. With C: and E: shown, adding D: compares C: below
        // and E: above it, so D: is inserted at index 1.
        const int order = ComparePaths(PathOfItem(topLevelItem(index)), drive.mountPoint);
        // A mount point already shown is not added twice.
        if (order == 0)
            return false;
        if (order > 0)
            break;
    }
    std::string label;
    // Whether the label could be read decides the network icon; the label itself goes into the
    // item text.
    const bool answered = ReadVolumeLabel(drive, label);

    const bool wasUpdating = std::exchange(impl_->updating_, true);
    auto* item = new QTreeWidgetItem();
    item->setText(0, FromStd(DriveItemText(drive.mountPoint, label)));
    item->setData(0, kPathRole, FromStd(drive.mountPoint));
    item->setData(0, kDriveTypeRole, static_cast<int>(drive.type));
    item->setIcon(0, DriveIcon(drive.type, answered));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Drives get their arrow from the same quick check as folders in LoadChildren.
    impl_->SetIndicator(item, CSubdirectoryLister(impl_->options_).HasAny(drive.mountPoint));
    insertTopLevelItem(index, item);
    impl_->UpdateLook(item);
    impl_->updating_ = wasUpdating;
    return true;
}

void CFolderTreeCtrl::RemoveDrive(const std::string& mountPoint) {
    // Backwards, so removing an item does not shift those still to be checked; every matching item
    // is removed.
    for (int index = topLevelItemCount() - 1; index >= 0; --index) {
        if (PathsEqual(PathOfItem(topLevelItem(index)), mountPoint))
            delete takeTopLevelItem(index);
    }
}

void CFolderTreeCtrl::ListDrives() {
    const bool wasUpdating = std::exchange(impl_->updating_, true);
    // clear() deletes every item, and with them all loaded children and expansion state.
    clear();
    for (const MountedVolume& drive : impl_->driveSource_())
        AddDrive(drive);
    impl_->updating_ = wasUpdating;
}

void CFolderTreeCtrl::RebuildTree() {
    // The selected path is kept as text, since clearing the tree deletes its item.
    const std::string selected = SelectedPath();
    clearSelection();
    ListDrives();
    impl_->UpdateAllLooks();
    if (selected.empty())
        return;
    // The path may be gone or hidden by new options; then no item becomes current.
    if (QTreeWidgetItem* item = RevealPath(selected))
        setCurrentItem(item);
}

QTreeWidgetItem* CFolderTreeCtrl::RevealPath(const std::string& path) {
    // The drives that hold the path, the innermost first.
    std::vector<QTreeWidgetItem*> drives;
    for (int index = 0; index < topLevelItemCount(); ++index) {
        QTreeWidgetItem* drive = topLevelItem(index);
        if (PathStartsWith(path, PathOfItem(drive)))
            drives.push_back(drive);
    }
    // Longest mount point first, so a drive mounted inside another is tried before the outer one:
    // for "/mnt/usb/x", "/mnt/usb/" comes before "/". The stable sort keeps tree order among paths
    // of equal length.
    std::stable_sort(drives.begin(), drives.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return PathOfItem(a).size() > PathOfItem(b).size();
    });
    for (QTreeWidgetItem* drive : drives) {
        // If the inner drive does not hold the path, the next outer drive is tried.
        if (QTreeWidgetItem* item = impl_->RevealBelow(drive, path))
            return item;
    }
    return nullptr;
}

void CFolderTreeCtrl::ExpandSelected() {
    // The item at the top of the viewport, used to restore the scroll position after the reveals.
    QTreeWidgetItem* first = itemAt(0, 0);
    // Updates are off, so the many expansions lead to a single repaint.
    setUpdatesEnabled(false);
    // Each included path is revealed by expanding its ancestors; a path that cannot be found is
    // skipped.
    for (const std::string& include : impl_->lists_.Includes())
        RevealPath(include);
    if (first != nullptr)
        scrollToItem(first, QAbstractItemView::PositionAtTop);
    setUpdatesEnabled(true);
}

void CFolderTreeCtrl::CollapseEverything() {
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(this); *it != nullptr; ++it)
        items.push_back(*it);
    // The iterator goes down before it goes on, so backwards is deepest
    // first.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if ((*it)->isExpanded())
            (*it)->setExpanded(false);
    }
}

void CFolderTreeCtrl::SetDisplayOptions(const FolderTreeOptions& options) {
    // Equal options leave everything as it is and avoid a full rebuild and new listing.
    if (options == impl_->options_)
        return;
    impl_->options_ = options;
    RebuildTree();
}

const FolderTreeOptions& CFolderTreeCtrl::DisplayOptions() const {
    return impl_->options_;
}

void CFolderTreeCtrl::SetDirectoryLists(const CDirectoryList& lists) {
    // The tree keeps its own copy, which user ticks change and Lists() returns; items loaded later
    // take their look from it in LoadChildren.
    impl_->lists_ = lists;
    impl_->UpdateAllLooks();
}

const CDirectoryList& CFolderTreeCtrl::Lists() const {
    return impl_->lists_;
}

std::string CFolderTreeCtrl::PathOf(const QTreeWidgetItem* item) const {
    // A null item gives an empty path, which RebuildTree takes to mean nothing is selected.
    return item != nullptr ? PathOfItem(item) : std::string();
}

std::string CFolderTreeCtrl::SelectedPath() const {
    return PathOf(currentItem());
}

}  // namespace vm

#include "moc_folder_tree_ctrl.cpp"
