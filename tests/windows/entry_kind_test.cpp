// What an entry is, from the attributes and the reparse tag the system
// reports. Wine cannot make reparse points (its directory links report tag
// 0 and are followed by Wine itself), so the system's reports are given
// here as NTFS makes them.

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/system_path.h"

namespace vm {
namespace {

TEST(EntryKind, OnlyLinksAndJunctionsAreLinksOtherReparsePointsAreWhatTheyHold) {
    // Tags of reparse points that only store a file differently.
    constexpr DWORD kDedup = 0x80000013;       // IO_REPARSE_TAG_DEDUP
    constexpr DWORD kCloudFiles = 0x9000001A;  // IO_REPARSE_TAG_CLOUD_6 (a cloud placeholder)
    struct Case {
        const char* what;
        DWORD attributes;
        DWORD tag;
        EntryType type;
        std::uint32_t mode;
    };
    const Case cases[] = {
        {"file", FILE_ATTRIBUTE_ARCHIVE, 0, EntryType::kFile, 0666},
        {"read-only file", FILE_ATTRIBUTE_READONLY, 0, EntryType::kFile, 0444},
        {"directory", FILE_ATTRIBUTE_DIRECTORY, 0, EntryType::kDirectory, 0777},
        {"symbolic link to a file", FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK,
         EntryType::kSymlink, 0666},
        {"symbolic link to a directory", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY,
         IO_REPARSE_TAG_SYMLINK, EntryType::kSymlink, 0777},
        {"junction", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY,
         IO_REPARSE_TAG_MOUNT_POINT, EntryType::kSymlink, 0777},
        {"deduplicated file", FILE_ATTRIBUTE_REPARSE_POINT, kDedup, EntryType::kFile, 0666},
        {"cloud folder", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, kCloudFiles,
         EntryType::kDirectory, 0777},
        {"device", FILE_ATTRIBUTE_DEVICE, 0, EntryType::kOther, 0666},
    };
    const FILETIME time{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileInfo info;
        FillInfo(c.attributes, c.tag, 1234, time, time, info);
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.mode, c.mode);
        EXPECT_EQ(info.attributes, c.attributes);
        // Only files have a size; a link's size is not its target's.
        EXPECT_EQ(info.size, c.type == EntryType::kFile ? 1234 : 0);
    }
}

}  // namespace
}  // namespace vm
