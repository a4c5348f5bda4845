// Job and settings files are read only when they are regular files of a
// sensible size: devices, FIFOs, directories and huge files fail at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/ini_file.h"
#include "base/utf8_file.h"
#include "job/backup_job.h"
#include "platform/error_codes.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// Each test gets its own temporary directory for the FIFO, sparse files and directory it creates.
class DocumentInputTest : public ::testing::Test {
protected:
    TempDir temp_{"vm_doc_"};
};

TEST_F(DocumentInputTest, OnlyRegularFilesOfSensibleSizeLoad) {
    const std::string fifo = temp_.PathOf("fifo.vmj");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: takes no room on the disk.
    const std::string huge = temp_.Write("huge.vmj", "");
    // std::int64_t{3} << 30 is 3 GiB; the 64-bit operand keeps the shift from overflowing int.
    ASSERT_EQ(truncate(huge.c_str(), std::int64_t{3} << 30), 0);
    const std::string justTooLarge = temp_.Write("large.vmj", "");
    // One byte over kMaxDocumentSize is the smallest size that must be rejected.
    ASSERT_EQ(truncate(justTooLarge.c_str(), CUTF8File::kMaxDocumentSize + 1), 0);

    const struct {
        const char* name;
        std::string path;
        int error;
    } cases[] = {
        {"endless device", "/dev/zero", err::kNotRegularFile},
        {"FIFO without writer", fifo, err::kNotRegularFile},
        {"directory", temp_.MakeDir("dir.vmj"), err::kIsDirectory},
        {"sparse 3 GiB file", huge, err::kFileTooLarge},
        {"one byte above the limit", justTooLarge, err::kFileTooLarge},
        {"missing file", temp_.PathOf("missing.vmj"), err::kFileNotFound},
    };
    // CIniFile, CBackupJob and CSettings must all report the same code for each case. The job's
    // description must stay as it was set, so a failed Load leaves the job untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIniFile ini;
        EXPECT_FALSE(ini.Load(c.path));
        EXPECT_EQ(ini.LastError(), c.error);

        CBackupJob job;
        job.description = "unchanged";
        int error = 0;
        EXPECT_FALSE(job.Load(c.path, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(job.description, "unchanged");

        CSettings settings;
        EXPECT_FALSE(settings.Load(c.path, kConsoleScreen));
        EXPECT_EQ(settings.LastLoadError(), c.error);
    }
}

TEST_F(DocumentInputTest, AFileAtTheLimitStillLoads) {
    std::string text = "\xEF\xBB\xBF[Job]\r\nDescription=at the limit\r\n";
    // Pads with spaces to exactly kMaxDocumentSize bytes, BOM included. The padding sits on its
    // own line after the Description line, so the value still reads "at the limit".
    text.resize(static_cast<size_t>(CUTF8File::kMaxDocumentSize), ' ');
    CBackupJob job;
    int error = -1;
    ASSERT_TRUE(job.Load(temp_.Write("limit.vmj", text), error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(job.description, "at the limit");
}

TEST_F(DocumentInputTest, AFileThatGrowsWhileReadStopsAtTheLimit) {
    // The size checked on opening is small; what is read must be bounded
    // all the same.
    const std::string path = temp_.Write("growing.ini", "[A]\r\n");
    CUTF8File file;
    ASSERT_TRUE(file.OpenReadDocument(path));
    // Grows the file after OpenReadDocument has checked its size. Only the bound applied while
    // reading can then stop ReadToEnd.
    ASSERT_EQ(truncate(path.c_str(), std::int64_t{3} << 30), 0);
    std::string text;
    EXPECT_FALSE(file.ReadToEnd(text));
    EXPECT_EQ(file.LastError(), err::kFileTooLarge);
}

}  // namespace
}  // namespace vm
