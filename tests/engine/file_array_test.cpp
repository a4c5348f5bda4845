/*
 * Checks CFileArray, which keeps ENTRY records ordered by path, and CFolderArray, which keeps
 * CFolderInfo records the same way. Each array takes a PathStyle that decides how its paths
 * compare: byte by byte for POSIX, and without case for Windows. Find, FindPrefix and FindFrom are
 * checked against one another. When a path is not found, the answer is the one's complement of
 * where it would be inserted. InsertOrReplace keeps the order on every call, while Append leaves
 * ordering to Sort, which also keeps only the last of equal paths.
 */
#include "engine/file_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/folder_array.h"

namespace vm {
namespace {

// The style passed to an array decides how its paths compare, so the same paths can order and
// match differently in the two kinds of array.
constexpr PathStyle kWin = PathStyle::Windows();
constexpr PathStyle kPosix = PathStyle::Posix();

// Builds an entry with only its path and size set; every other field keeps the default that
// NewEntryIsUnprocessed checks.
ENTRY Entry(std::string path, std::int64_t size = 0) {
    ENTRY entry;
    entry.Path = std::move(path);
    entry.Size = size;
    return entry;
}

// Lists the paths in iteration order, which is the array's sort order, so one comparison checks
// both the content and the order.
std::vector<std::string> Paths(const CFileArray& array) {
    std::vector<std::string> paths;
    for (const ENTRY& entry : array)
        paths.push_back(entry.Path.Str());
    return paths;
}

TEST(FileArrayTest, NewEntryIsUnprocessed) {
    const ENTRY entry;
    EXPECT_EQ(entry.State, 0);
    EXPECT_EQ(entry.Size, 0);
    // An untouched entry carries kCancelled as its result, the same value that a stopped run
    // leaves on entries it never reached.
    EXPECT_EQ(entry.Result, err::kCancelled);
    EXPECT_EQ(entry.Packer, nullptr);
    EXPECT_EQ(entry.Time, CDateTime());
}

TEST(FileArrayTest, KeepsPosixPathsSortedByBytes) {
    CFileArray array(kPosix);
    for (const char* path : {"/d/b.txt", "/d/a/x", "/d/A.txt", "/d/a-file", "/d/a.txt"})
        array.InsertOrReplace(Entry(path));
    // Case matters: a.txt and A.txt are two files.
    EXPECT_EQ(Paths(array), (std::vector<std::string>{"/d/A.txt", "/d/a-file", "/d/a.txt", "/d/a/x",
                                                      "/d/b.txt"}));
    // Byte order puts 'A' (0x41) before 'a', and '-' (0x2D) before '.' (0x2E) before '/' (0x2F);
    // that gives the order above, with "/d/a.txt" at index 2.
    EXPECT_EQ(array.Find("/d/a.txt"), 2);
    EXPECT_EQ(array.Find("/d/A.txt"), 0);
    // Not found: the one's complement of the insertion point.
    EXPECT_EQ(array.Find("/d/0"), ~0);
    // "/d/a.zzz" sorts after "/d/a.txt" and before "/d/a/x", because '.' precedes '/'; it would go
    // in at 3, so Find answers ~3, which is -4. "/d/0" would go first, because '0' (0x30) precedes
    // 'A'.
    EXPECT_EQ(array.Find("/d/a.zzz"), ~3);
    EXPECT_EQ(array.Find("/z"), ~5);
    // On an empty array every miss is ~0, which is -1 and still negative.
    EXPECT_EQ(CFileArray(kPosix).Find("/x"), ~0);
}

TEST(FileArrayTest, WindowsPathsCompareWithoutCase) {
    CFileArray array(kWin);
    // The second path equals the first once case is ignored, so it replaces that entry instead of
    // adding one; the size stays 2, and "a.txt" sorts before "report.txt".
    array.InsertOrReplace(Entry(R"(C:\Data\report.TXT)", 1));
    array.InsertOrReplace(Entry(R"(C:\data\Report.txt)", 2));
    array.InsertOrReplace(Entry(R"(C:\Data\a.txt)", 3));
    ASSERT_EQ(array.Size(), 2);
    EXPECT_EQ(array.Find(R"(c:\DATA\REPORT.txt)"), 1);
    // The replacement brings its own path spelling.
    EXPECT_EQ(array.Get(1).Path, R"(C:\data\Report.txt)");
    EXPECT_EQ(array.Get(1).Size, 2);
}

TEST(FileArrayTest, InsertOrReplaceReturnsTheIndex) {
    CFileArray array(kPosix);
    EXPECT_EQ(array.InsertOrReplace(Entry("/b")), 0);
    EXPECT_EQ(array.InsertOrReplace(Entry("/a")), 0);
    EXPECT_EQ(array.InsertOrReplace(Entry("/c")), 2);
    ENTRY changed = Entry("/b", 42);
    changed.State = 3;
    changed.Result = 0;
    // The replacement takes over every field, not only the size, and the index returned is the
    // index of the replaced entry.
    EXPECT_EQ(array.InsertOrReplace(changed), 1);
    EXPECT_EQ(array.Size(), 3);
    EXPECT_EQ(array[1].Size, 42);
    EXPECT_EQ(array[1].State, 3);
    EXPECT_EQ(array[1].Result, 0);
}

// FindPrefix answers the index of an entry whose path begins with the prefix, or a negative value
// when no entry does.
TEST(FileArrayTest, FindPrefixFindsAnEntryBelowADirectory) {
    CFileArray array(kPosix);
    for (const char* path : {"/a/x.txt", "/b", "/b-c/y", "/b/sub/z.txt", "/c/"})
        array.InsertOrReplace(Entry(path));
    // "/b" does not itself start with "/b/", and "/b-c/y" sorts before "/b/" because '-' precedes
    // '/'; that leaves "/b/sub/z.txt" as the only match.
    EXPECT_EQ(array.FindPrefix("/b/"), array.Find("/b/sub/z.txt"));
    EXPECT_EQ(array.FindPrefix("/b/sub/"), array.Find("/b/sub/z.txt"));
    EXPECT_EQ(array.FindPrefix("/c/"), array.Find("/c/"));  // the directory itself
    EXPECT_EQ(array.FindPrefix("/a/"), 0);
    EXPECT_LT(array.FindPrefix("/d/"), 0);
    // A miss is answered exactly as Find answers it: the complement of the place where the prefix
    // would be inserted.
    EXPECT_EQ(array.FindPrefix("/d/"), array.Find("/d/"));
    EXPECT_LT(array.FindPrefix("/B/"), 0);  // case-sensitive on POSIX
    EXPECT_LT(CFileArray(kPosix).FindPrefix("/"), 0);

    CFileArray win(kWin);
    win.InsertOrReplace(Entry(R"(C:\Data\Sub\x.txt)"));
    EXPECT_EQ(win.FindPrefix(R"(c:\data\)"), 0);
    // A prefix longer than every stored path matches nothing, even though the stored path begins
    // its text.
    EXPECT_LT(win.FindPrefix(R"(c:\data\sub\x\)"), 0);
}

// FindFrom takes a starting index as a hint; whether the hint is inside the array, at an edge or
// out of range, the answer must be the one Find gives.
TEST(FileArrayTest, FindFromAnyHintAnswersAsFind) {
    CFileArray array(kPosix);
    for (const char* path : {"/d/A.txt", "/d/a-file", "/d/a.txt", "/d/a/x", "/d/b.txt"})
        array.InsertOrReplace(Entry(path));
    const char* const paths[] = {"/d/A.txt", "/d/a.txt", "/d/b.txt", "/d/0", "/d/a.zzz", "/z"};
    for (const char* path : paths) {
        // The hints run from -2 to Size()+1, so positions beyond both ends of the array are tried
        // as well.
        for (std::ptrdiff_t hint = -2; hint <= array.Size() + 1; ++hint)
            EXPECT_EQ(array.FindFrom(hint, path), array.Find(path)) << path << " from " << hint;
    }
    CFileArray win(kWin);
    win.InsertOrReplace(Entry(R"(C:\Data\a.txt)"));
    win.InsertOrReplace(Entry(R"(C:\Data\B.txt)"));
    EXPECT_EQ(win.FindFrom(0, R"(c:\data\b.TXT)"), 1);
    EXPECT_EQ(win.FindFrom(1, R"(c:\data\A.txt)"), 0);
    EXPECT_EQ(CFileArray(kPosix).FindFrom(0, "/x"), ~0);
}

TEST(FileArrayTest, SetAndRemoveAll) {
    CFileArray array(kPosix);
    array.InsertOrReplace(Entry("/a"));
    ENTRY entry = array.Get(0);
    entry.Result = 0;
    array.Set(0, entry);
    EXPECT_EQ(array.Get(0).Result, 0);
    // At gives writable access to the stored entry, unlike Set, which stores a whole entry.
    array.At(0).State = 4;
    EXPECT_EQ(array.Get(0).State, 4);
    array.RemoveAll();
    EXPECT_TRUE(array.Empty());
    EXPECT_EQ(array.Size(), 0);
}

// Append adds entries without ordering them; Sort then orders the array and, among equal paths,
// keeps the entry appended last.
TEST(FileArrayTest, BulkAppendSortsAndKeepsTheLastOfEqualPaths) {
    CFileArray array(kPosix);
    array.InsertOrReplace(Entry("/m", 1));
    array.Append(Entry("/z", 1));
    array.Append(Entry("/a", 1));
    array.Append(Entry("/m", 2));
    array.Append(Entry("/a", 2));
    array.Append(Entry("/a", 3));
    array.Sort();
    EXPECT_EQ(Paths(array), (std::vector<std::string>{"/a", "/m", "/z"}));
    // "/a" was appended with sizes 1, 2 and 3, so size 3 stays; "/m" keeps size 2 from its append,
    // over the 1 it was inserted with.
    EXPECT_EQ(array[0].Size, 3);
    EXPECT_EQ(array[1].Size, 2);
    EXPECT_EQ(array[2].Size, 1);
    // Sorted again, later finds and inserts work as usual.
    EXPECT_EQ(array.Find("/m"), 1);
    // "/b" falls between "/a" and "/m", so it goes in at index 1.
    EXPECT_EQ(array.InsertOrReplace(Entry("/b")), 1);

    // Appends in order are kept as they are.
    CFileArray ordered(kPosix);
    for (const char* path : {"/a", "/b", "/c"})
        ordered.Append(Entry(path));
    ordered.Sort();
    EXPECT_EQ(Paths(ordered), (std::vector<std::string>{"/a", "/b", "/c"}));
}

TEST(FolderArrayTest, KeepsFolderRecordsSortedByPath) {
    CFolderArray folders(kPosix);
    CFolderInfo info;
    info.Path = "/home/me/";
    info.Valid = true;
    info.Streams.push_back({"user.comment", 5});
    folders.InsertOrReplace(info);
    info.Path = "/home/";
    info.Streams.clear();
    folders.InsertOrReplace(info);
    info.Path = "/home/me/";
    info.Valid = false;
    folders.InsertOrReplace(info);  // replaces, streams and all
    ASSERT_EQ(folders.Size(), 2);
    EXPECT_EQ(folders.Get(0).Path, "/home/");
    EXPECT_FALSE(folders.Get(1).Valid);
    EXPECT_TRUE(folders.Get(1).Streams.empty());
    EXPECT_EQ(folders.FindPrefix("/home/me/"), 1);
    // Both records begin with "/ho"; the answer here is the first of them, index 0.
    EXPECT_EQ(folders.FindPrefix("/ho"), 0);
    EXPECT_LT(folders.Find("/other/"), 0);
}

TEST(FolderArrayTest, AttributeDataFromFileInfo) {
    FileInfo info;
    info.type = EntryType::kDirectory;
    info.attributes = attr::kDirectory | attr::kHidden;
    info.mode = 0750;
    info.size = 4096;
    info.lastWrite = {1700000000, 5};
    info.lastAccess = {1700000100, 0};
    // Attributes, mode, size, and the write and access times carry over; creationTime comes out as
    // a default FileTime.
    const FolderAttributeData data = FolderAttributeData::FromFileInfo(info);
    EXPECT_EQ(data.attributes, attr::kDirectory | attr::kHidden);
    EXPECT_EQ(data.mode, 0750u);
    EXPECT_EQ(data.size, 4096);
    EXPECT_EQ(data.lastWriteTime, (FileTime{1700000000, 5}));
    EXPECT_EQ(data.lastAccessTime, (FileTime{1700000100, 0}));
    EXPECT_EQ(data.creationTime, FileTime{});
}

}  // namespace
}  // namespace vm
