// Zip archives and passwords 7-Zip refuses to encrypt them with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/archive/archive_result.h"
#include "engine/archive/file_packer.h"
#include "engine/archive/seven_zip_engine.h"
#include "platform/seven_zip_program.h"
#include "seven_zip_fixture.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Own fixture with the sources a.txt and b.txt in src/ and an empty target/; program_ stays empty
// when no 7-Zip is found, and the tests that run it first call VM_REQUIRE_SEVEN_ZIP.
class ZipPasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The refusals come before 7-Zip would run; the other tests need it.
        program_ = FindSevenZipProgram();
        engine_ = std::make_unique<CSevenZipEngine>(program_);
        temp_.Write("src/a.txt", "a");
        temp_.Write("src/b.txt", "b");
        fs::create_directories(temp_.PathOf("target"));
    }

    CFilePacker MakePacker(const std::string& archive, const std::string& password) {
        CFilePacker packer(*engine_, temp_.PathOf("src/"));
        packer.SetArchive(temp_.PathOf("target/" + archive));
        // Every packer gets AES-256 without header encryption, and SetEncryption is called here
        // even for an empty password.
        packer.SetEncryption(password, false, CFilePacker::kAes256);
        return packer;
    }

    std::string program_;
    TempDir temp_{"vm_zippw_"};
    std::unique_ptr<CSevenZipEngine> engine_;
};

TEST_F(ZipPasswordTest, NonAsciiPasswordFailsEveryFileWithItsOwnText) {
    CFilePacker packer = MakePacker("arc.zip", "pässwort");
    packer.Queue("a.txt", 1);
    packer.Queue("b.txt", 1);
    // A non-ASCII zip password fails the whole add with kArchivePasswordNotAscii, and every queued
    // file gets that same result.
    EXPECT_EQ(packer.AddFiles(CFilePacker::kZip, 5, false), kArchivePasswordNotAscii);
    for (const char* name : {"a.txt", "b.txt"})
        EXPECT_EQ(packer.GetAddResultOf(name), kArchivePasswordNotAscii) << name;
    // No archive file is made at all.
    EXPECT_FALSE(fs::exists(temp_.PathOf("target/arc.zip")));
    const std::string text = ArchiveResultText(kArchivePasswordNotAscii);
    EXPECT_NE(text.find("ASCII"), std::string::npos) << text;
}

TEST_F(ZipPasswordTest, DeletingFromAZipIsRefusedToo) {
    VM_REQUIRE_SEVEN_ZIP(program_);
    CFilePacker writer = MakePacker("arc.zip", "");
    writer.Queue("a.txt", 1);
    ASSERT_EQ(writer.AddFiles(CFilePacker::kZip, 5, false), 0);

    CFilePacker packer = MakePacker("arc.zip", "€uro");
    // Listing the unencrypted zip still works with a non-ASCII password, but deleting from it is
    // refused, and the marked entry gets the same result.
    ASSERT_EQ(packer.ListArchive(), 0);
    packer.Mark(static_cast<size_t>(packer.FindEntry("a.txt")));
    EXPECT_EQ(packer.DeleteEntries(), kArchivePasswordNotAscii);
    EXPECT_EQ(packer.GetDeleteResultOf("a.txt"), kArchivePasswordNotAscii);
}

TEST_F(ZipPasswordTest, SevenZipAndAsciiZipPasswordsAreTaken) {
    VM_REQUIRE_SEVEN_ZIP(program_);
    const struct {
        const char* archive;
        int format;
        const char* password;
    } cases[] = {
        {"arc.7z", CFilePacker::k7z, "pässwort"},
        {"arc.zip", CFilePacker::kZip, "plain ~!@ password"},
    };
    for (const auto& c : cases) {
        CFilePacker packer = MakePacker(c.archive, c.password);
        packer.Queue("a.txt", 1);
        EXPECT_EQ(packer.AddFiles(c.format, 5, false), 0) << c.archive;
    }
}

}  // namespace
}  // namespace vm
