#pragma once

#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "job/directory_list.h"
#include "platform/volumes.h"
#include "presentation/main_window/folder_tree_options.h"

namespace vm {

// The tree of drives (mounted file systems) and their directories with check
// boxes: ticking and unticking turns into the minimal include and exclude
// lists. Children load when a node opens first.
//
// The path of an item is the drive's mount point followed by the names of
// the directories down to the item, each ending in the separator. A drive
// mounted inside another one shows both as its own top-level item and as a
// directory below the other.
class CFolderTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Where the tree takes the system's drives from (tests give their own).
    using DriveSource = std::function<std::vector<MountedVolume>()>;

    explicit CFolderTreeCtrl(QWidget* parent = nullptr);
    ~CFolderTreeCtrl() override;

    // Replaces vm::ListDrives as the source of ListDrives and RebuildTree.
    void SetDriveSource(DriveSource source);

    // Adds a drive at its place in mount-point order unless the display
    // options leave it out or it is there already. True when added.
    bool AddDrive(const MountedVolume& drive);
    // Removes the drive item of `mountPoint` with everything below it.
    void RemoveDrive(const std::string& mountPoint);
    // Removes every item and adds every drive of the system.
    void ListDrives();
    // ListDrives, keeping the selected directory selected where it still
    // shows.
    void RebuildTree();

    // Loads the items down to `path` (a directory ending in the separator),
    // expands its ancestors and returns its item; null when some part of it
    // does not show.
    QTreeWidgetItem* RevealPath(const std::string& path);
    // Reveals every include directory (those that do not show are passed
    // by), keeping the view where it was.
    void ExpandSelected();
    // Collapses every item, deepest first.
    void CollapseEverything();

    // Rebuilds the tree when the options differ from the current ones.
    void SetDisplayOptions(const FolderTreeOptions& options);
    const FolderTreeOptions& DisplayOptions() const;

    // The include and exclude lists; setting them redraws every loaded item.
    void SetDirectoryLists(const CDirectoryList& lists);
    const CDirectoryList& Lists() const;

    // The path of an item, and of the selected item (empty when none).
    std::string PathOf(const QTreeWidgetItem* item) const;
    std::string SelectedPath() const;

signals:
    // An item became the selected one.
    void SelectionChanged();
    // The user ticked or unticked a directory; the lists have changed.
    void CheckChanged();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vm
