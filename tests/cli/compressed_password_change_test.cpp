// A job whose archive password changed, run by the real vaultmoor-cli with
// the real 7-Zip: the archive is written anew under the new password, never
// left with members under two passwords.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "cli_job_fixture.h"
#include "engine/run_result.h"
#include "job/backup_job.h"
#include "seven_zip_cli.h"

namespace vm::test {
namespace {

constexpr const char* kOldPassword = "FirstPass1";
constexpr const char* kNewPassword = "SecondPass2";
constexpr const char* kRebuiltNote = "did not open with the job's password";

struct PasswordCase {
    std::string name;
    int format;
    int method;  // CBackupJob encryption method (Zip)
    bool encryptHeaders;
};

void PrintTo(const PasswordCase& c, std::ostream* out) {
    *out << c.name;
}

class PasswordChangeTest : public CliJobTest, public ::testing::WithParamInterface<PasswordCase> {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        const PasswordCase& c = GetParam();
        job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        job_.compressionEnable = true;
        job_.compressionFormat = c.format;
        job_.compressionLevel = 1;
        job_.granularityEnable = false;
        job_.encryptArchive = true;
        job_.encryptionMethod = c.method;
        job_.encryptHeaders = c.encryptHeaders;
        job_.archivePassword = kOldPassword;
        job_.logFormat = CBackupJob::kLogHumanReadable;
        archive_ = dst_ + (c.format == CBackupJob::kFormat7z ? "-Files-.7z" : "-Files-.zip");
    }

    void RunOk() {
        const CliResult result = Run({"-b", "-c"});
        ASSERT_EQ(result.exitCode, kResultNoError) << result.out << result.err;
    }

    // Each file extracts with `password` and holds its contents.
    void ExpectArchiveOpensWith(const std::string& password, const std::set<std::string>& files) {
        EXPECT_EQ(MembersOf(archive_, password), files);
        const std::string out = tree_.Dir("out_" + password);
        EXPECT_TRUE(ExtractArchive(archive_, out, password));
        for (const std::string& file : files)
            EXPECT_EQ(ReadFile(out + file), ReadFile(src_ + file)) << file;
    }

    std::string archive_;
};

TEST_P(PasswordChangeTest, ArchiveIsWrittenAnewUnderTheNewPassword) {
    Source("a.txt", "alpha");
    Source("b.txt", "bravo");
    Source("gone.txt", "gone");
    ASSERT_NO_FATAL_FAILURE(RunOk());
    ExpectArchiveOpensWith(kOldPassword, {"a.txt", "b.txt", "gone.txt"});

    // The password changes, one file changes and one goes.
    job_.archivePassword = kNewPassword;
    Source("b.txt", "bravo, changed", kSourceTime + 100);
    std::filesystem::remove(src_ + "gone.txt");
    ASSERT_NO_FATAL_FAILURE(RunOk());
    ExpectArchiveOpensWith(kNewPassword, {"a.txt", "b.txt"});
    EXPECT_FALSE(ExtractArchive(archive_, tree_.Dir("old"), kOldPassword));
    const std::string log = LatestLog().bytes;
    EXPECT_NE(log.find(kRebuiltNote), std::string::npos) << log;
    // Without the old password the member of the file that went cannot be
    // carried over; where the names were encrypted too, nothing was listed.
    const bool listed = !GetParam().encryptHeaders;
    EXPECT_EQ(log.find("1 files of the old archive") != std::string::npos, listed) << log;
    EXPECT_EQ(log.find(kOldPassword), std::string::npos);
    EXPECT_EQ(log.find(kNewPassword), std::string::npos);

    // Then the archive is the job's again: nothing is written anew.
    ASSERT_NO_FATAL_FAILURE(RunOk());
    EXPECT_EQ(LatestLog().bytes.find(kRebuiltNote), std::string::npos);
    ExpectArchiveOpensWith(kNewPassword, {"a.txt", "b.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PasswordChangeTest,
    ::testing::Values(PasswordCase{"SevenZip", CBackupJob::kFormat7z, 0, false},
                      PasswordCase{"SevenZipEncryptedNames", CBackupJob::kFormat7z, 0, true},
                      PasswordCase{"ZipAes", CBackupJob::kFormatZip, CBackupJob::kAes256, false},
                      PasswordCase{"ZipCrypto", CBackupJob::kFormatZip, CBackupJob::kZipCrypto,
                                   false}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace vm::test
