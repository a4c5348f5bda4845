// Symbolic links packed with the real 7-Zip program: stored as links, never
// followed, in Zip and 7z archives alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/archive/file_packer.h"
#include "engine/archive/seven_zip_engine.h"
#include "platform/seven_zip_program.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Set as both the access time and the modification time of the link itself in Link. The listing
// check below compares each member's time against this value after FromFileTime.
constexpr std::int64_t kLinkTime = 1700000000;  // even: Zip keeps 2-second times

// name becomes the suffix of the test's name, format goes to AddFiles, archive is a file name
// under target/, and an empty password means no encryption.
struct FormatCase {
    const char* name;
    int format;
    const char* archive;
    const char* password;
};

class ArchiveSymlinkTest : public ::testing::TestWithParam<FormatCase> {
protected:
    // A fatal failure here keeps the test body from running, so no test runs without a 7-Zip
    // program.
    void SetUp() override {
        const std::string program = FindSevenZipProgram();
        ASSERT_FALSE(program.empty()) << SevenZipMissingText();
        engine_ = std::make_unique<CSevenZipEngine>(program);
        fs::create_directories(temp_.PathOf("target"));
    }

    // Each call builds a new packer over src/, so queued names are relative to it. The listing is
    // done by a second packer, which sees only what the archive on disk holds.
    std::unique_ptr<CFilePacker> MakePacker() {
        auto packer = std::make_unique<CFilePacker>(*engine_, temp_.PathOf("src/"));
        packer->SetArchive(temp_.PathOf(std::string("target/") + GetParam().archive));
        packer->SetEncryption(GetParam().password, false, CFilePacker::kAes256);
        return packer;
    }

    // AT_SYMLINK_NOFOLLOW sets the times of the link rather than of its target, which also works
    // for the dangling and absolute links. An ASSERT here ends only this helper, so callers wrap
    // it in ASSERT_NO_FATAL_FAILURE.
    void Link(const std::string& target, const std::string& name) {
        const std::string path = temp_.PathOf("src/" + name);
        fs::create_symlink(target, path);
        const timespec times[2] = {{kLinkTime, 0}, {kLinkTime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    TempDir temp_{"vm_links_"};
    std::unique_ptr<CSevenZipEngine> engine_;
};

TEST_P(ArchiveSymlinkTest, LinksAreStoredAsLinks) {
    temp_.Write("src/file.txt", "the file's data");
    temp_.Write("src/dir/inner.txt", "inside the linked directory");
    // A link to a file, one to a directory, a dangling one and an absolute one inside a
    // subdirectory.
    const std::map<std::string, std::string> links = {
        {"to-file", "file.txt"},
        {"to-dir", "dir"},
        {"dangling", "no/such/file"},
        {"sub/absolute", "/no/such/absolute/path"},
    };
    // sub must exist before a link can be created inside it.
    fs::create_directories(temp_.PathOf("src/sub"));
    for (const auto& [name, target] : links)
        ASSERT_NO_FATAL_FAILURE(Link(target, name));

    auto packer = MakePacker();
    // 15 is the length of "the file's data".
    packer->Queue("file.txt", 15);
    for (const auto& [name, target] : links)
        packer->Queue(name, target.size());
    ASSERT_EQ(packer->AddFiles(GetParam().format, 5, false), 0);

    // One member per link, with the link's own size and time; nothing of
    // the linked directory.
    auto listed = MakePacker();
    ASSERT_EQ(listed->ListArchive(), 0);
    // Four links plus file.txt make 5 members; dir/inner.txt would be a sixth had to-dir been
    // followed.
    EXPECT_EQ(listed->GetEntryCount(), links.size() + 1);
    CDateTime linkTime;
    linkTime.FromFileTime(kLinkTime);
    for (const auto& [name, target] : links) {
        SCOPED_TRACE(name);
        const std::ptrdiff_t index = listed->FindEntry(name);
        ASSERT_NE(index, CFilePacker::kNotFound);
        EXPECT_EQ(listed->GetEntrySize(static_cast<size_t>(index)), target.size());
        EXPECT_EQ(listed->GetEntryTime(static_cast<size_t>(index)), linkTime);
    }

    // Extracted, they are the links again.
    const std::string out = temp_.MakeDir("out");
    // Extracts with 7-Zip directly, with -snl so links come back as links. out is joined directly
    // to member names below, so it ends in a separator.
    ASSERT_EQ(engine_->CmdExec({}, {"x", "-spd", "-snl", "-o" + out, packer->GetArchivePath()},
                               GetParam().password),
              0);
    for (const auto& [name, target] : links) {
        if (target.front() == '/')
            continue;  // 7-Zip makes absolute targets relative when extracting
        ASSERT_TRUE(fs::is_symlink(out + name)) << name;
        EXPECT_EQ(fs::read_symlink(out + name).string(), target) << name;
    }
    // The regular file comes back with its content.
    EXPECT_EQ(TempDir::Read(out + "file.txt"), "the file's data");
}

// Every combination of Zip or 7z with and without a password; the lambda names each instance after
// FormatCase::name.
INSTANTIATE_TEST_SUITE_P(Formats, ArchiveSymlinkTest,
                         ::testing::Values(FormatCase{"Zip", CFilePacker::kZip, "arc.zip", ""},
                                           FormatCase{"ZipAes", CFilePacker::kZip, "arc.zip", "pw"},
                                           FormatCase{"SevenZip", CFilePacker::k7z, "arc.7z", ""},
                                           FormatCase{"SevenZipAes", CFilePacker::k7z, "arc.7z",
                                                      "pw"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vm
