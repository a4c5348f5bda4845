// A Zip job whose password 7-Zip cannot encrypt with, run by the real
// vaultmoor-cli.

#include <gtest/gtest.h>

#include <string>

#include "cli_job_fixture.h"
#include "engine/run_result.h"
#include "job/backup_job.h"

namespace vm::test {
namespace {

// kArchivePasswordNotAscii in the logs.
constexpr const char* kPasswordNotAscii = "536870923";

class CompressedPasswordTest : public CliJobTest {};

// The password holds a non-ASCII character, so each file of this Zip job is expected to fail on
// its own instead of the whole run failing.
TEST_F(CompressedPasswordTest, NonAsciiZipPasswordFailsEachFileWithTheReason) {
    job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    job_.compressionEnable = true;
    job_.compressionFormat = CBackupJob::kFormatZip;
    job_.encryptArchive = true;
    job_.encryptionMethod = CBackupJob::kAes256;
    job_.archivePassword = "Passwört";
    Source("a.txt", "alpha");
    Source("b.txt", "bravo");

    const CliResult result = Run({"-b"});
    EXPECT_EQ(result.exitCode, kResultErrors) << result.out << result.err;
    const LogFile log = LatestLog();
    const auto errors = EntriesBySource(log, "BackupErrors");
    // Two sources, a.txt and b.txt, give two BackupErrors entries, each carrying the not-ASCII
    // result code.
    ASSERT_EQ(errors.size(), 2u) << log.bytes;
    for (const auto& [source, entry] : errors)
        EXPECT_EQ(entry.at("BackupResult"), kPasswordNotAscii) << source;
    // No archive is left behind when every member failed.
    EXPECT_FALSE(Exists(dst_ + "-Files-.zip"));

    // The readable log says why, for each file.
    job_.logFormat = CBackupJob::kLogHumanReadable;
    // The second run fails in the same way; only its log is read, now in the readable format.
    EXPECT_EQ(Run({"-b"}).exitCode, kResultErrors);
    const std::string text = LatestLog().bytes;
    const std::string reason =
        "Zip archives can't be encrypted with a password that holds other than ASCII characters";
    size_t count = 0;
    // Counts each occurrence by restarting the search one past the last hit; two means one reason
    // per file.
    for (size_t at = text.find(reason); at != std::string::npos; at = text.find(reason, at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << text;
    // The failures stay per file: the readable log holds no fatal error.
    EXPECT_EQ(text.find("Fatal error"), std::string::npos) << text;
}

}  // namespace
}  // namespace vm::test
