/*
 * Exercises CFolderTreeCtrl against a private tmpfs mounted inside a temporary directory, so the
 * tree shows exactly one known drive. The fixture limits the tree's drive source to that mount
 * point, builds the directory layout, lists drives and shows the widget. Tests then reach items
 * through RevealPath, which loads and expands as needed, or through Loaded, which only walks items
 * already created. Ticking items drives the include and exclude lists read back through Lists(),
 * while display options change fonts, colours and which directories and drives appear. Two tests
 * mount further tmpfs file systems to check live drive arrival, ordering and nested mount points.
 */
#include "ui/main_window/folder_tree_ctrl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <cstring>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/scoped_tmpfs.h"
#include "support/temp_dir.h"
#include "ui/main_window/mount_watcher.h"

namespace vm {
namespace {

using Paths = std::vector<std::string>;

// Copies the sorted array into a vector so gtest can compare and print it.
Paths ToVector(const CSortedStringArray& list) {
    return Paths(list.begin(), list.end());
}

// A tree over one tmpfs drive holding
//   data/temp/sub  data/keep  work/x  .hidden/inner  onlyhidden/.secret
//   files/ (only a file)
class FolderTreeTest : public ::testing::Test {
protected:
    // The tmpfs goes over drive_ before any directory is made, so the directories land on the new
    // file system and not on the plain temp directory. Without mount rights the test is skipped
    // with the errno text.
    void SetUp() override {
        tmpfs_ = std::make_unique<ScopedTmpfs>(drive_);
        if (!tmpfs_->Mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(tmpfs_->Error());
        for (const char* dir :
             {"data/temp/sub", "data/keep", "work/x", ".hidden/inner", "onlyhidden/.secret"})
            temp_.MakeDir("drive/" + std::string(dir));
        temp_.Write("drive/files/readme.txt", "x");
        // Only the test's drive, as the system lists it.
        tree_.SetDriveSource([this] {
            std::vector<MountedVolume> drives;
            for (const MountedVolume& drive : ListDrives())
                if (drive.mountPoint == drive_)
                    drives.push_back(drive);
            return drives;
        });
        // Builds the top-level items from the source just set.
        tree_.ListDrives();
        tree_.resize(400, 600);
        // Shown so that visual rectangles, focus and key clicks work in the tests.
        tree_.show();
    }

    // Paths here are relative to the drive and end in a slash, with "" for the drive itself. The
    // tests show RevealPath returns null when the path is not in the tree.
    QTreeWidgetItem* Item(const std::string& relative) {
        return tree_.RevealPath(drive_ + relative);
    }
    // Ticks or unticks as the check box does when the user clicks it.
    void Tick(const std::string& relative, bool checked) {
        QTreeWidgetItem* item = Item(relative);
        // ASSERT_NE returns from this helper only, so the calling test goes on after a failed
        // lookup.
        ASSERT_NE(item, nullptr) << relative;
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    // An item already loaded, found without loading or expanding anything.
    QTreeWidgetItem* Loaded(const std::string& relative) {
        // Walks every created item in order, collapsed ones included, and compares full paths.
        for (QTreeWidgetItemIterator it(&tree_); *it != nullptr; ++it)
            if (tree_.PathOf(*it) == drive_ + relative)
                return *it;
        return nullptr;
    }
    Paths Includes() { return ToVector(tree_.Lists().Includes()); }
    Paths Excludes() { return ToVector(tree_.Lists().Excludes()); }
    std::string P(const std::string& relative) { return drive_ + relative; }

    // temp_ is declared first so drive_ can be made inside it during construction. Members are
    // destroyed in reverse order: tree_ first, then tmpfs_, before temp_.
    TempDir temp_{"vm_folder_tree_"};
    const std::string drive_ = temp_.MakeDir("drive");
    std::unique_ptr<ScopedTmpfs> tmpfs_;
    CFolderTreeCtrl tree_;
};

TEST_F(FolderTreeTest, DriveItemOfTheMountedFileSystem) {
    ASSERT_EQ(tree_.topLevelItemCount(), 1);
    QTreeWidgetItem* drive = tree_.topLevelItem(0);
    EXPECT_EQ(tree_.PathOf(drive), drive_);
    EXPECT_EQ(drive->text(0).toStdString() + "/", drive_);  // no label on a tmpfs
    EXPECT_EQ(drive->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(drive->childCount(), 0);  // loaded when opened
    drive->setExpanded(true);
    QStringList names;
    for (int i = 0; i < drive->childCount(); ++i)
        names << drive->child(i)->text(0);
    // Children come sorted by name and .hidden is left out, as hidden directories are not shown
    // with the options in force here.
    EXPECT_EQ(names, (QStringList{"data", "files", "onlyhidden", "work"}));
    // A directory with only a file, or only a hidden directory, opens to
    // nothing.
    EXPECT_EQ(Item("files/")->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(Item("onlyhidden/")->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(Item("data/")->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
}

TEST_F(FolderTreeTest, TicksGiveTheIncludeAndExcludeLists) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> ticks;
        Paths includes;  // relative to the drive
        Paths excludes;
    };
    // Each case starts from empty lists. Unticking the parent drops the child's exclude too, and
    // ticking the drive replaces the two directory includes with one include for the drive.
    const Case cases[] = {
        {"untick below a tick",
         {{"data/", true}, {"data/temp/", false}},
         {"data/"},
         {"data/temp/"}},
        {"tick the unticked again",
         {{"data/", true}, {"data/temp/", false}, {"data/temp/", true}},
         {"data/"},
         {}},
        {"untick the parent", {{"data/", true}, {"data/temp/", false}, {"data/", false}}, {}, {}},
        {"tick the drive after two directories",
         {{"data/", true}, {"work/", true}, {"", true}},
         {""},
         {}},
    };
    for (const Case& c : cases) {
        // Resets the lists between cases so each starts with nothing ticked.
        tree_.SetDirectoryLists(CDirectoryList());
        // The spy is made per case, so it counts only this case's ticks: one CheckChanged per
        // tick, also when a tick only reverses an earlier one.
        QSignalSpy changed(&tree_, &CFolderTreeCtrl::CheckChanged);
        for (const auto& [path, checked] : c.ticks)
            Tick(path, checked);
        Paths includes, excludes;
        for (const std::string& p : c.includes)
            includes.push_back(P(p));
        for (const std::string& p : c.excludes)
            excludes.push_back(P(p));
        EXPECT_EQ(Includes(), includes) << c.name;
        EXPECT_EQ(Excludes(), excludes) << c.name;
        EXPECT_EQ(changed.count(), static_cast<int>(c.ticks.size())) << c.name;
        // The boxes follow the lists, also in loaded subtrees.
        EXPECT_EQ(Item("data/keep/")->checkState(0) == Qt::Checked,
                  tree_.Lists().IsSelected(P("data/keep/")))
            << c.name;
    }
}

TEST_F(FolderTreeTest, ClickAndSpaceOnTheCheckBox) {
    QTreeWidgetItem* data = Item("data/");
    ASSERT_NE(data, nullptr);
    tree_.scrollToItem(data);
    // Builds the style option the view paints with, to find where the check indicator sits inside
    // the item's rectangle. Clicking its centre ticks the box and does not only select the row.
    QStyleOptionViewItem option;
    option.initFrom(tree_.viewport());
    option.rect = tree_.visualItemRect(data);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect box =
        tree_.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree_);
    // The click ticks data/ and also makes it the current item.
    QTest::mouseClick(tree_.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(Includes(), Paths{P("data/")});
    EXPECT_EQ(tree_.currentItem(), data);

    QTreeWidgetItem* temp = Item("data/temp/");
    tree_.setCurrentItem(temp);
    tree_.setFocus();
    // data/temp/ is ticked through its parent, so Space on it unticks it and turns it into an
    // exclude, and its child sub/ follows.
    QTest::keyClick(&tree_, Qt::Key_Space);
    EXPECT_EQ(Excludes(), Paths{P("data/temp/")});
    EXPECT_EQ(temp->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Item("data/temp/sub/")->checkState(0), Qt::Unchecked);
}

TEST_F(FolderTreeTest, BoldAndPartiallySelectedLooks) {
    // Options are read, changed and written back whole, so the other settings keep their values.
    FolderTreeOptions options = tree_.DisplayOptions();
    options.partialColored = true;
    options.partialColor = 0x0000FF;  // red
    tree_.SetDisplayOptions(options);
    Tick("data/", true);
    Tick("data/temp/", false);

    struct Case {
        const char* path;
        bool checked, bold, partial;
    };
    // data/ is bold as selected and partial because of the exclude below it; the drive is unticked
    // but bold and partial as it holds an include; data/keep/ is fully selected; the excluded
    // data/temp/ and the untouched work/ stay plain.
    const Case cases[] = {
        {"", false, true, true},      // contains a selection
        {"data/", true, true, true},  // an exclude below it
        {"data/keep/", true, true, false}, {"data/temp/", false, false, false},
        {"work/", false, false, false},
    };
    // work/ is never ticked, so its brush is the plain foreground the other items are compared
    // with.
    const QBrush plain = Item("work/")->foreground(0);
    for (const Case& c : cases) {
        QTreeWidgetItem* item = Item(c.path);
        ASSERT_NE(item, nullptr) << c.path;
        EXPECT_EQ(item->checkState(0) == Qt::Checked, c.checked) << c.path;
        EXPECT_EQ(item->font(0).bold(), c.bold) << c.path;
        EXPECT_EQ(item->font(0).italic(), c.partial) << c.path;
        EXPECT_EQ(item->foreground(0).color(), c.partial ? QColor(255, 0, 0) : plain.color())
            << c.path;
    }

    // Without the italic option only the colour tells.
    options.partialItalic = false;
    tree_.SetDisplayOptions(options);
    EXPECT_FALSE(Item("data/")->font(0).italic());
    EXPECT_TRUE(Item("data/")->font(0).bold());
    EXPECT_EQ(Item("data/")->foreground(0).color(), QColor(255, 0, 0));
}

TEST_F(FolderTreeTest, HiddenDirectoriesDimmedOrAbsent) {
    FolderTreeOptions options = tree_.DisplayOptions();
    options.showHiddenDirs = true;
    tree_.SetDisplayOptions(options);
    QTreeWidgetItem* hidden = Item(".hidden/");
    ASSERT_NE(hidden, nullptr);
    // Hidden directories use the palette's disabled text colour.
    EXPECT_EQ(hidden->foreground(0).color(),
              tree_.palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_NE(Item("data/")->foreground(0).color(), hidden->foreground(0).color());
    // With hidden directories shown, onlyhidden/ now has a child to open to.
    EXPECT_EQ(Item("onlyhidden/")->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_NE(Item("onlyhidden/.secret/"), nullptr);

    options.showHiddenDirs = false;
    tree_.SetDisplayOptions(options);
    // Hiding them again removes the items, so RevealPath finds nothing.
    EXPECT_EQ(Item(".hidden/"), nullptr);
    EXPECT_EQ(Item("onlyhidden/")->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

TEST_F(FolderTreeTest, RevealPathLoadsAndExpands) {
    QTreeWidgetItem* sub = Item("data/temp/sub/");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(tree_.PathOf(sub), P("data/temp/sub/"));
    for (QTreeWidgetItem* up = sub->parent(); up != nullptr; up = up->parent())
        EXPECT_TRUE(up->isExpanded()) << tree_.PathOf(up);
    // A missing directory on a listed drive and a path on no listed drive both give null.
    EXPECT_EQ(Item("data/missing/"), nullptr);
    EXPECT_EQ(tree_.RevealPath("/vm-no-such-drive/data/"), nullptr);

    // The selection survives a rebuild.
    tree_.setCurrentItem(sub);
    // The check after the rebuild goes through SelectedPath, not through the sub pointer.
    tree_.RebuildTree();
    EXPECT_EQ(tree_.SelectedPath(), P("data/temp/sub/"));

    // Collapsing keeps the loaded items, so Loaded still finds each of them, now closed.
    tree_.CollapseEverything();
    for (const char* path : {"", "data/", "data/temp/"}) {
        ASSERT_NE(Loaded(path), nullptr) << path;
        EXPECT_FALSE(Loaded(path)->isExpanded()) << path;
    }
}

TEST_F(FolderTreeTest, ExpandSelectedPassesByMissingDrives) {
    CDirectoryList lists;
    lists.AddInclude("/vm-removed-drive/photos/");
    lists.AddInclude(P("data/temp/sub/"));
    lists.AddInclude(P("work/x/"));
    tree_.SetDirectoryLists(lists);
    tree_.CollapseEverything();
    // ExpandSelected opens the parents of each include on a listed drive and passes over the one
    // on /vm-removed-drive/.
    tree_.ExpandSelected();
    for (const char* path : {"", "data/", "data/temp/", "work/"}) {
        ASSERT_NE(Loaded(path), nullptr) << path;
        EXPECT_TRUE(Loaded(path)->isExpanded()) << path;
    }
    // data/keep/ is loaded as a child of an opened parent but holds no include, so it stays
    // closed.
    ASSERT_NE(Loaded("data/keep/"), nullptr);
    EXPECT_FALSE(Loaded("data/keep/")->isExpanded());
    EXPECT_EQ(tree_.Lists(), lists);  // a missing directory stays listed
}

TEST_F(FolderTreeTest, IgnoredDrivesNeverShow) {
    FolderTreeOptions options = tree_.DisplayOptions();
    // drivesToIgnore is a semicolon-separated list of mount points; the test's drive is the second
    // entry.
    options.drivesToIgnore = "/vm-other;" + drive_;
    tree_.SetDisplayOptions(options);
    EXPECT_EQ(tree_.topLevelItemCount(), 0);
    // AddDrive refuses an ignored drive, returns false and adds no item.
    EXPECT_FALSE(tree_.AddDrive({drive_, "vm_test_tmpfs", "tmpfs", DriveType::kRamDisk}));
    EXPECT_EQ(tree_.topLevelItemCount(), 0);

    options.drivesToIgnore.clear();
    // The drive types act as a filter; the tmpfs counts as a RAM disk.
    options.driveTypesToShow = CSettings::kFixed;  // RAM disks not shown
    tree_.SetDisplayOptions(options);
    EXPECT_EQ(tree_.topLevelItemCount(), 0);
    options.driveTypesToShow = CSettings::kRamDisk;
    tree_.SetDisplayOptions(options);
    EXPECT_EQ(tree_.topLevelItemCount(), 1);
}

TEST_F(FolderTreeTest, DrivesArriveAndLeaveInMountPointOrder) {
    // The system's drives as they are now.
    tree_.SetDriveSource([] { return ListDrives(); });
    tree_.RebuildTree();
    const int before = tree_.topLevelItemCount();
    // Only this test's own mounts reach the tree: tests running beside it
    // mount and unmount file systems of their own.
    CMountWatcher watcher;
    // Only mounts under the test's temp directory are passed on to the tree.
    const auto ours = [this](const MountedVolume& drive) {
        return drive.mountPoint.starts_with(temp_.Path());
    };
    QObject::connect(&watcher, &CMountWatcher::DriveArrived, &tree_,
                     [this, ours](const MountedVolume& drive) {
                         if (ours(drive))
                             tree_.AddDrive(drive);
                     });
    QObject::connect(&watcher, &CMountWatcher::DriveRemoved, &tree_,
                     [this, ours](const MountedVolume& drive) {
                         if (ours(drive))
                             tree_.RemoveDrive(drive.mountPoint);
                     });

    const std::string second = temp_.MakeDir("second");
    // The watcher reports the new mount asynchronously, so the test waits for the item instead of
    // checking at once.
    ScopedTmpfs tmpfs(second);
    ASSERT_TRUE(tmpfs.Mounted());
    const auto itemOf = [this](const std::string& mountPoint) {
        for (int i = 0; i < tree_.topLevelItemCount(); ++i)
            if (tree_.PathOf(tree_.topLevelItem(i)) == mountPoint)
                return i;
        return -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemOf(second) >= 0; }));
    EXPECT_EQ(tree_.topLevelItemCount(), before + 1);
    EXPECT_EQ(itemOf(second), itemOf(drive_) + 1);  // ".../drive/" < ".../second/"
    // Top-level items stay sorted by mount point across all drives, not only the test's.
    for (int i = 1; i < tree_.topLevelItemCount(); ++i)
        EXPECT_LT(tree_.PathOf(tree_.topLevelItem(i - 1)), tree_.PathOf(tree_.topLevelItem(i)));
    // Added twice is there once.
    EXPECT_FALSE(tree_.AddDrive({second, "vm_test_tmpfs", "tmpfs", DriveType::kRamDisk}));

    // Unmounting makes the watcher report the removal; RemoveDrive takes the item out and the
    // count returns to before.
    ASSERT_TRUE(tmpfs.Unmount());
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemOf(second) < 0; }));
    EXPECT_EQ(tree_.topLevelItemCount(), before);
}

TEST_F(FolderTreeTest, AMountPointInsideADriveShowsTwice) {
    const std::string inner = temp_.MakeDir("drive/data/inner");
    // The inner tmpfs is mounted inside the drive, so photos/ made afterwards lives on the inner
    // file system.
    ScopedTmpfs tmpfs(inner);
    ASSERT_TRUE(tmpfs.Mounted());
    temp_.MakeDir("drive/data/inner/photos");
    // Both mount points start with drive_, giving two top-level items: drive_ first and the inner
    // mount second, in mount-point order.
    tree_.SetDriveSource([this] {
        std::vector<MountedVolume> drives;
        for (const MountedVolume& drive : ListDrives())
            if (drive.mountPoint.starts_with(drive_))
                drives.push_back(drive);
        return drives;
    });
    tree_.RebuildTree();
    ASSERT_EQ(tree_.topLevelItemCount(), 2);
    // The innermost drive serves a path below it; the directory item below
    // the outer drive shows the same state.
    QTreeWidgetItem* viaDrive = tree_.RevealPath(inner + "photos/");
    ASSERT_NE(viaDrive, nullptr);
    EXPECT_EQ(viaDrive->parent(), tree_.topLevelItem(1));
    QTreeWidgetItem* asDirectory = Item("data/");
    asDirectory->setExpanded(true);
    QTreeWidgetItem* innerDir = nullptr;
    for (int i = 0; i < asDirectory->childCount(); ++i)
        if (asDirectory->child(i)->text(0) == QStringLiteral("inner"))
            innerDir = asDirectory->child(i);
    ASSERT_NE(innerDir, nullptr);
    // Ticking through the inner drive item gives a single include, and both the directory item
    // under the outer drive and the inner drive item turn bold.
    viaDrive->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Includes(), Paths{inner + "photos/"});
    EXPECT_TRUE(innerDir->font(0).bold());
    EXPECT_TRUE(tree_.topLevelItem(1)->font(0).bold());
}

}  // namespace
}  // namespace vm
