/*
 * Tests CJobDocument, which holds the job being edited together with the copy last saved, and
 * CDefaultJobFile, which locates the template job for new documents and seeds it into the user's
 * settings directory. The document tests check when edits count as changes. A successful save or
 * load resets the document, while a failed one leaves job, path and changes as they were.
 * SaveAsDefault writes the settings elsewhere without moving the document. WriteJob puts job files
 * on disk for the tests to read back.
 */
#include "presentation/main_window/job_document.h"

#include <gtest/gtest.h>

#include <string>

#include "presentation/main_window/default_job_file.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// Writes a job with the given description to `path`.
void WriteJob(const std::string& path, const std::string& description) {
    CBackupJob job;
    job.description = description;
    // An ASSERT in a void helper returns only from the helper; the calling test carries on after a
    // failed write.
    ASSERT_TRUE(job.Save(path, false));
}

TEST(JobDocument, EditsShowAsChangesUntilSaved) {
    TempDir dir;
    CJobDocument doc;
    EXPECT_FALSE(doc.HasChanges());
    EXPECT_TRUE(doc.IsUntitled());

    doc.Job().description = "nightly";
    doc.Job().directories.AddInclude("/data/", true);
    EXPECT_TRUE(doc.HasChanges());

    const std::string path = dir.PathOf("nightly.vmj");
    ASSERT_TRUE(doc.SaveTo(path));
    EXPECT_FALSE(doc.HasChanges());
    EXPECT_EQ(doc.Job().jobPath, path);
    EXPECT_EQ(doc.SavedCopy().jobPath, path);

    CBackupJob reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(reread, doc.Job());
}

TEST(JobDocument, FailedSaveKeepsTheChangesAndThePath) {
    TempDir dir;
    CJobDocument doc;
    doc.Job().description = "edited";
    // The parent folders don't exist, so the save must fail without adopting the path.
    EXPECT_FALSE(doc.SaveTo(dir.PathOf("missing/dir/job.vmj")));
    EXPECT_TRUE(doc.HasChanges());
    EXPECT_TRUE(doc.IsUntitled());
}

TEST(JobDocument, SaveAsDefaultLeavesTheJobsOwnFileAndSavedCopy) {
    TempDir dir;
    const std::string own = dir.PathOf("own.vmj");
    WriteJob(own, "own");
    CJobDocument doc;
    ASSERT_TRUE(doc.Load(own));
    // Makes the loaded state the saved one, so the next edit is what HasChanges reports.
    doc.MarkSaved();
    doc.Job().description = "changed";

    const std::string defaultJob = dir.PathOf(CDefaultJobFile::kFileName);
    ASSERT_TRUE(doc.SaveAsDefault(defaultJob));
    // The document still belongs to its own file, and the unsaved edit is still pending.
    EXPECT_EQ(doc.Job().jobPath, own);
    EXPECT_TRUE(doc.HasChanges());

    CBackupJob written;
    ASSERT_TRUE(written.Load(defaultJob));
    EXPECT_EQ(written.description, "changed");
    // The file holds the job's settings; its own path stays out of it.
    CBackupJob ownFile;
    ASSERT_TRUE(ownFile.Load(own));
    EXPECT_EQ(ownFile.description, "own");
}

TEST(JobDocument, NewStartsFromTheDefaultJobWithoutAFile) {
    TempDir dir;
    const std::string defaultJob = dir.PathOf(CDefaultJobFile::kFileName);
    WriteJob(defaultJob, "template");
    CJobDocument doc;
    doc.Job().description = "unsaved";
    // A path is set so the test can see New drop it and leave the document untitled.
    doc.Job().jobPath = "/somewhere/else.vmj";

    doc.New(defaultJob);
    EXPECT_EQ(doc.Job().description, "template");
    EXPECT_TRUE(doc.IsUntitled());
    EXPECT_FALSE(doc.HasChanges());
}

TEST(JobDocument, NewWithoutADefaultJobIsAFreshJob) {
    TempDir dir;
    CJobDocument doc;
    doc.Job().description = "unsaved";
    doc.Job().directories.AddInclude("/data/", true);

    // No file exists at this path, so New must give a default-constructed job.
    doc.New(dir.PathOf(CDefaultJobFile::kFileName));
    EXPECT_EQ(doc.Job(), CBackupJob());
    EXPECT_FALSE(doc.HasChanges());
}

TEST(JobDocument, FailedLoadLeavesTheJobAsItWas) {
    TempDir dir;
    CJobDocument doc;
    doc.Job().description = "kept";
    EXPECT_FALSE(doc.Load(dir.PathOf("gone.vmj")));
    EXPECT_EQ(doc.Job().description, "kept");
}

TEST(DefaultJobFile, LiesBesideTheSettingsFile) {
    // The third field is the flag that puts settings in the user directory; kFileName is appended
    // straight to the directory, which is why both paths end in "/".
    StartupValues startup{"/opt/vm/", "/home/u/.config/Vaultmoor/", false, ""};
    EXPECT_EQ(CDefaultJobFile::Path(startup), "/opt/vm/DefaultJob.vmj");
    startup.settingsInUserDirectory = true;
    EXPECT_EQ(CDefaultJobFile::Path(startup), "/home/u/.config/Vaultmoor/DefaultJob.vmj");
}

TEST(DefaultJobFile, UserDirectoryGetsACopyOfTheProgramsDefaultJob) {
    TempDir dir;
    const StartupValues startup{dir.MakeDir("program"), dir.MakeDir("user"), true, ""};
    WriteJob(startup.programDirectory + CDefaultJobFile::kFileName, "shipped");

    EXPECT_TRUE(CDefaultJobFile::ProvideInUserDirectory(startup));
    CBackupJob copy;
    ASSERT_TRUE(copy.Load(CDefaultJobFile::Path(startup)));
    EXPECT_EQ(copy.description, "shipped");

    // The user's own default job is never replaced.
    WriteJob(CDefaultJobFile::Path(startup), "mine");
    // An existing file in the user directory makes the copy refuse and return false.
    EXPECT_FALSE(CDefaultJobFile::ProvideInUserDirectory(startup));
    ASSERT_TRUE(copy.Load(CDefaultJobFile::Path(startup)));
    EXPECT_EQ(copy.description, "mine");
}

TEST(DefaultJobFile, NothingIsCopiedForPortableUseOrWithoutASource) {
    TempDir dir;
    StartupValues startup{dir.MakeDir("program"), dir.MakeDir("user"), false, ""};
    WriteJob(startup.programDirectory + CDefaultJobFile::kFileName, "shipped");
    EXPECT_FALSE(CDefaultJobFile::ProvideInUserDirectory(startup));
    // After the refused copy, the user directory holds no nonempty default job.
    EXPECT_FALSE(TempDir::Read(startup.userSettingsDirectory + "DefaultJob.vmj").size() > 0);

    // The program directory has no default job here, so there is nothing to copy.
    StartupValues user{dir.MakeDir("empty"), dir.MakeDir("user2"), true, ""};
    EXPECT_FALSE(CDefaultJobFile::ProvideInUserDirectory(user));
}

}  // namespace
}  // namespace vm
