// Entries that carry the names of an archive update's leftovers but not
// their form: a directory, a link, a file of other contents. Recovery leaves
// them and the archive alone; only the program's own leftovers count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/archive/archive_replacement.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

enum class Kind { kDirectory, kLink, kEmptyFile, kOtherFile };

struct FormCase {
    const char* name;  // beside the archive "a.zip"
    Kind kind;
};

const FormCase kForms[] = {
    {".a.zip.vmnew", Kind::kDirectory}, {".a.zip.vmnew", Kind::kLink},
    {".a.zip.vmnew", Kind::kEmptyFile}, {".a.zip.vmnew", Kind::kOtherFile},
    {".a.zip.vmold", Kind::kDirectory}, {".a.zip.vmold", Kind::kLink},
    {".a.zip.vmold", Kind::kEmptyFile}, {".a.zip.vmold", Kind::kOtherFile},
    {"a.zip.tmp", Kind::kDirectory},    {"a.zip.tmp", Kind::kLink},
    {"a.zip.tmp1", Kind::kDirectory},
};

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::kDirectory:
            return "directory";
        case Kind::kLink:
            return "link";
        case Kind::kEmptyFile:
            return "empty file";
        default:
            return "other file";
    }
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ArchiveLeftoverFormTest, OnlyTheProgramsOwnLeftoversCount) {
    const std::string archiveBytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(std::string(c.name) + " as " + KindName(c.kind));
        TempDir dir;
        const std::string archive = dir.PathOf("a.zip");
        const std::string planted = dir.PathOf(c.name);
        Write(archive, archiveBytes);
        Write(dir.PathOf("elsewhere.zip"), "PK\x03\x04 not the archive");
        switch (c.kind) {
            case Kind::kDirectory:
                fs::create_directory(planted);
                Write(planted + "/inside.txt", "inside");
                break;
            case Kind::kLink:
#ifdef _WIN32
                continue;
#else
                fs::create_symlink("elsewhere.zip", planted);
                break;
#endif
            case Kind::kEmptyFile:
                Write(planted, "");
                break;
            case Kind::kOtherFile:
                Write(planted, "a user's file");
                break;
        }
        const auto before = fs::symlink_status(planted).type();

        EXPECT_EQ(ArchiveOfLeftoverFile(dir.Path(), c.name), "");
        RecoverArchive(archive);
        const ArchiveUpdate update = BeginArchiveUpdate(archive);
        FinishArchiveUpdate(archive, update);

        EXPECT_EQ(Read(archive), archiveBytes);
        // A new archive, written where the marker's name is taken.
        fs::remove(archive);
        const ArchiveUpdate fresh = BeginArchiveUpdate(archive);
        Write(archive, archiveBytes);
        FinishArchiveUpdate(archive, fresh);
        RecoverArchive(archive);

        EXPECT_EQ(Read(archive), archiveBytes);
        EXPECT_EQ(fs::symlink_status(planted).type(), before);
        if (c.kind == Kind::kDirectory) {
            EXPECT_EQ(Read(planted + "/inside.txt"), "inside");
        }
        if (c.kind == Kind::kOtherFile) {
            EXPECT_EQ(Read(planted), "a user's file");
        }
        EXPECT_EQ(Read(dir.PathOf("elsewhere.zip")), "PK\x03\x04 not the archive");
    }
}

// What an update leaves is recognised by its form, and put right.
TEST(ArchiveLeftoverFormTest, TheProgramsOwnLeftoversArePutRight) {
    const std::string oldBytes = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    TempDir dir;
    const std::string archive = dir.PathOf("a.zip");

    // A recovery link made by Begin, and a new archive that was never
    // flushed: the old one comes back.
    Write(archive, oldBytes);
    BeginArchiveUpdate(archive);
    fs::remove(archive);
    Write(archive, "PK\x03\x04 unflushed");
    EXPECT_EQ(ArchiveOfLeftoverFile(dir.Path(), ".a.zip.vmold"), "a.zip");
    RecoverArchive(archive);
    EXPECT_EQ(Read(archive), oldBytes);
    EXPECT_FALSE(fs::exists(dir.PathOf(".a.zip.vmold")));

    // A marker made by Begin for a new archive: the archive was never
    // flushed and goes with it.
    fs::remove(archive);
    BeginArchiveUpdate(archive);
    Write(archive, "PK\x03\x04 unflushed");
    EXPECT_EQ(ArchiveOfLeftoverFile(dir.Path(), ".a.zip.vmnew"), "a.zip");
    RecoverArchive(archive);
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(dir.PathOf(".a.zip.vmnew")));

    // 7-Zip's temporary archives are regular files.
    Write(dir.PathOf("a.zip.tmp"), "half");
    EXPECT_EQ(ArchiveOfLeftoverFile(dir.Path(), "a.zip.tmp"), "a.zip");
    RecoverArchive(archive);
    EXPECT_FALSE(fs::exists(dir.PathOf("a.zip.tmp")));
}

}  // namespace
}  // namespace vm
