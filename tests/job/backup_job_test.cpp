/*
 * Tests CBackupJob as a whole: its defaults, operator==, assignment, and the job file written by
 * Save and read by Load. kMemberChanges lists one non-default change per member. Each row becomes
 * a parameterised test, and FullJob applies the rows that round trip to build a job unlike a new
 * one in every member. Saved files are compared with a golden file, checked for section order by
 * hash bucket and for scrambled passwords. The hand-written texts in kLoadCases show how Load
 * treats gaps, duplicates, empty keys and backslashes.
 */
#include "job/backup_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/hash_map17.h"
#include "base/ini_file.h"
#include "base/scramble.h"
#include "base/string_table.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Fixed GUIDs let filters, actions, directory records and accounts refer to each other, and keep
// the golden file stable.
constexpr char kGuidDocs[] = "{0A0A0A0A-0000-4000-8000-000000000001}";
constexpr char kGuidTemp[] = "{0B0B0B0B-0000-4000-8000-000000000002}";
constexpr char kGuidCopy[] = "{1C1C1C1C-0000-4000-8000-000000000003}";
constexpr char kGuidMail[] = "{1D1D1D1D-0000-4000-8000-000000000004}";
constexpr char kGuidOffice[] = "{2E2E2E2E-0000-4000-8000-000000000005}";
constexpr char kGuidHome[] = "{2F2F2F2F-0000-4000-8000-000000000006}";

// Job-file text: byte-order mark and CR LF line ends as the program writes.
std::string JobText(std::initializer_list<std::string_view> lines) {
    // The UTF-8 byte-order mark comes first, and each line, the last one included, ends with CR
    // LF.
    std::string text = "\xEF\xBB\xBF";
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

class BackupJobTest : public ::testing::Test {
protected:
    // Each test object owns its temporary directory, so files from different tests never meet.
    TempDir temp_{"vm_job_"};

    // Saves `job` (taking the path) and reads the file into a fresh job.
    CBackupJob SaveAndLoad(CBackupJob& job, const std::string& name = "job.vmj") {
        // Passing false makes Save take the path as jobPath, so the loaded job carries the same
        // path as the saved one.
        const std::string path = temp_.PathOf(name);
        EXPECT_TRUE(job.Save(path, false));
        CBackupJob loaded;
        EXPECT_TRUE(loaded.Load(path));
        return loaded;
    }
};

// Combines separate date and time parts into the CDateTime used for filter bounds.
CDateTime At(int year, int month, int day, int hour, int minute, int second) {
    CDateTime t;
    t.SetDate(year, month, day);
    t.SetTime(hour, minute, second);
    return t;
}

// All limits are set, including a maximum size of 5'000'000'000, which is beyond the 32-bit range,
// and a pattern list joined by '|'.
CFileFilter DocsFilter() {
    CFileFilter f;
    f.guid = kGuidDocs;
    f.name = "Documents";
    f.options = CFileFilter::kFileNames | CFileFilter::kMinTime | CFileFilter::kMaxSize;
    f.SetFileNames("*.doc|*.odt|Report ?.txt");
    f.minTime = At(2024, 3, 7, 14, 5, 9);
    f.maxTime = At(2030, 12, 31, 23, 59, 59);
    f.minAge = CDateTimeSpan(1, 2, 3, 4);
    f.maxAge = CDateTimeSpan(14, 0, 0, 0);
    f.minSize = 1024;
    f.maxSize = 5'000'000'000;
    f.attributes = kFileAttributeHidden | kFileAttributeReadOnly;
    return f;
}

// The non-ASCII name exercises UTF-8 in the file. Only the name option is on, yet the time bounds
// are set and must still survive.
CFileFilter TempFilter() {
    CFileFilter f;
    f.guid = kGuidTemp;
    f.name = "Temporäre Dateien";
    f.options = CFileFilter::kFileNames;
    f.SetFileNames("*.tmp|~*");
    f.minTime = At(2001, 1, 1, 0, 0, 0);
    f.maxTime = At(2001, 1, 2, 0, 0, 0);
    return f;
}

// Builds a per-directory record from a selection and lists of include and exclude GUIDs.
DIRFILTER MakeDirFilter(std::int32_t select, std::vector<std::string> includes,
                        std::vector<std::string> excludes) {
    DIRFILTER record;
    record.FilterSelect = select;
    for (const std::string& guid : includes)
        record.IncludeFilters.Insert(guid, true);
    for (const std::string& guid : excludes)
        record.ExcludeFilters.Insert(guid, true);
    return record;
}

// The command and parameter hold spaces and quotes, and every wait setting is off its default.
CAction CopyAction() {
    CAction a(kGuidCopy);
    a.name = "Copy logs";
    a.type = kActionCommand;
    a.command = "C:\\Tools\\copy logs.cmd";
    a.parameter = "-v \"$LOGFILE$\"";
    a.workingDirectory = "/var/tmp/";
    a.waitForCmdFinished = false;
    a.useWaitLimit = false;
    a.maxWaitTime = 12;
    return a;
}

// Refers to the Office account by GUID. The sound file is set although the type is mail, so fields
// the type does not use must survive too.
CAction MailAction() {
    CAction a(kGuidMail);
    a.name = "Report";
    a.type = kActionMail;
    a.soundFile = "/usr/share/sounds/done.wav";
    a.mailAccount = kGuidOffice;
    a.mailEncoding = "utf-8";
    a.mailReceiver = "admin@example.org; boss@example.org";
    a.mailSubject = "Backup $RESULT$";
    a.mailBody = "Line one\nLine\ttwo\r\nDone";
    a.mailAttachLogFile = true;
    a.mailZipAttachment = true;
    return a;
}

// Only the GUID, name and password vary per call, so two accounts can be told apart and each
// password is scrambled separately.
CMailAccount MakeAccount(const char* guid, const char* name, const char* password) {
    CMailAccount a;
    a.guid = guid;
    a.name = name;
    a.senderName = "Backup Bot";
    a.senderAddress = "bot@example.org";
    a.serverAddress = "smtp.example.org";
    a.serverPort = 587;
    a.connectionSecurity = kSecurityStartTls;
    a.authenticationRequired = true;
    a.userName = "bot";
    a.password = password;
    a.useSecureAuthentication = true;
    return a;
}

// One member of the job set to a value other than its default. Rows whose
// change cannot be written on its own do not take part in the round trip.
struct MemberChange {
    // Also becomes the gtest instance name, so it must stay a valid test name.
    const char* member;
    // Applied to a default job; it must leave the job unequal to a new one.
    void (*change)(CBackupJob&);
    // False for rows the file cannot carry on their own: conditions without actions, and jobPath,
    // which Save replaces with the path written.
    bool roundTrips = true;
};

using J = CBackupJob;
// Each row is one member's change. Rows with roundTrips false are applied only by the per-member
// test, never by FullJob.
const MemberChange kMemberChanges[] = {
    {"description", [](J& j) { j.description = "Wöchentliche Sicherung\nzweite Zeile"; }},
    {"targetType", [](J& j) { j.targetType = J::kTargetDriveLabel; }},
    {"targetFixedPath", [](J& j) { j.targetFixedPath = "D:\\Backup\\"; }},
    {"targetDriveLabel", [](J& j) { j.targetDriveLabel = "BACKUP"; }},
    {"targetDriveLabelDirectory", [](J& j) { j.targetDriveLabelDirectory = "/Sicherung/"; }},
    {"targetProgramDriveDirectory", [](J& j) { j.targetProgramDriveDirectory = "/p/"; }},
    {"allowDecryption", [](J& j) { j.allowDecryption = true; }},
    {"subdirectories", [](J& j) { j.subdirectories = J::kLayoutBelowCommonRoot; }},
    {"drivePrefix", [](J& j) { j.drivePrefix = "Disk-"; }},
    {"drivePostfix", [](J& j) { j.drivePostfix = "_copy"; }},
    {"ignoreTwoSeconds", [](J& j) { j.ignoreTwoSeconds = true; }},
    {"alsoCheckFileSize", [](J& j) { j.alsoCheckFileSize = true; }},
    {"includeDirectories",
     [](J& j) {
         j.directories.AddInclude("/home/anna/");
         j.directories.AddInclude("/data/Fotos/");
     }},
    {"excludeDirectories", [](J& j) { j.directories.AddExclude("/home/anna/.cache/"); }},
    {"filters",
     [](J& j) {
         j.filters.AddOrReplace(DocsFilter());
         j.filters.AddOrReplace(TempFilter());
     }},
    {"defaultIncludeFilters", [](J& j) { j.defaultIncludeFilters.Insert(kGuidDocs, false); }},
    {"defaultExcludeFilters", [](J& j) { j.defaultExcludeFilters.Insert(kGuidTemp, false); }},
    {"dirFilters",
     [](J& j) {
         j.dirFilters.Set("/home/anna/Projekte/",
                          MakeDirFilter(DIRFILTER::kOwnLists, {kGuidTemp, kGuidDocs}, {kGuidTemp}));
         j.dirFilters.Set("/data/Fotos/", MakeDirFilter(DIRFILTER::kJobDefault, {}, {}));
     }},
    {"compressionEnable", [](J& j) { j.compressionEnable = true; }},
    {"granularityEnable", [](J& j) { j.granularityEnable = false; }},
    {"granularity", [](J& j) { j.granularity = 4; }},
    {"compressionFormat", [](J& j) { j.compressionFormat = J::kFormat7z; }},
    {"compressionLevel", [](J& j) { j.compressionLevel = 9; }},
    {"solidArchive", [](J& j) { j.solidArchive = true; }},
    {"archiveFilename", [](J& j) { j.archiveFilename = "Archiv"; }},
    {"encryptArchive", [](J& j) { j.encryptArchive = true; }},
    {"encryptionMethod", [](J& j) { j.encryptionMethod = J::kAes256; }},
    {"archivePassword", [](J& j) { j.archivePassword = "Pässwort €uro \\ \"x\""; }},
    {"encryptHeaders", [](J& j) { j.encryptHeaders = true; }},
    {"cleanupFiles", [](J& j) { j.cleanupFiles = J::kCleanupUnmatchedFiles; }},
    {"cleanupDirectories", [](J& j) { j.cleanupDirectories = J::kCleanupFromTarget; }},
    {"cleanupWriteProtected", [](J& j) { j.cleanupWriteProtected = true; }},
    {"backupConfirm", [](J& j) { j.backupConfirmation.confirm = true; }},
    {"backupConfirmAlways", [](J& j) { j.backupConfirmation.confirmAlways = true; }},
    {"backupAutoContinue", [](J& j) { j.backupConfirmation.autoContinue = false; }},
    {"backupAutoContinueSeconds", [](J& j) { j.backupConfirmation.autoContinueSeconds = 45; }},
    {"backupAutoContinueAction",
     [](J& j) { j.backupConfirmation.autoContinueAction = J::kAutoSkipPhase; }},
    {"cleanupConfirm", [](J& j) { j.cleanupConfirmation.confirm = true; }},
    {"cleanupConfirmAlways", [](J& j) { j.cleanupConfirmation.confirmAlways = true; }},
    {"cleanupAutoContinue", [](J& j) { j.cleanupConfirmation.autoContinue = false; }},
    {"cleanupAutoContinueSeconds", [](J& j) { j.cleanupConfirmation.autoContinueSeconds = 5; }},
    {"cleanupAutoContinueAction",
     [](J& j) { j.cleanupConfirmation.autoContinueAction = J::kAutoCancelRun; }},
    {"logTarget", [](J& j) { j.logTarget = J::kLogFixedPath; }},
    {"logFixedPath", [](J& j) { j.logFixedPath = "/var/log/vaultmoor/"; }},
    {"logTargetDriveDirectory", [](J& j) { j.logTargetDriveDirectory = "Logs/"; }},
    {"limitNumLogfiles", [](J& j) { j.limitNumLogfiles = false; }},
    {"numLogfiles", [](J& j) { j.numLogfiles = 10; }},
    {"logContent", [](J& j) { j.logContent = J::kLogSummary | J::kLogActions; }},
    {"logFormat", [](J& j) { j.logFormat = J::kLogMachineReadable; }},
    {"actions",
     [](J& j) {
         j.actions.AddOrReplace(CopyAction());
         j.actions.AddOrReplace(MailAction());
     }},
    {"preBackupActions",
     [](J& j) {
         j.preBackupActions.Add(kGuidMail);
         j.preBackupActions.Add(kGuidCopy);
     }},
    {"postBackupActions",
     [](J& j) {
         // Three entries with kGuidCopy repeated, each with its own condition, so the list must
         // keep its order and its duplicates.
         j.postBackupActions = {kGuidCopy, kGuidMail, kGuidCopy};
         j.postBackupConditions = {
             {kConditionExitCodes, "0,2-5;100"}, {kConditionFailure, ""}, {kConditionSuccess, ""}};
     }},
    {"postBackupConditions",
     [](J& j) {
         j.postBackupConditions = {{kConditionFailure, ""}};
     },
     false},
    {"mailAccounts",
     [](J& j) {
         j.mailAccounts.AddOrReplace(MakeAccount(kGuidOffice, "Office", "Grüße✓ aus Köln"));
         j.mailAccounts.AddOrReplace(MakeAccount(kGuidHome, "Home", ""));
     }},
    {"jobPath", [](J& j) { j.jobPath = "/home/anna/Jobs/weekly.vmj"; }, false},
};

// A job in which every member differs from its default.
CBackupJob FullJob() {
    // Only round-tripping rows are applied, so FullJob saves and reloads to an equal job.
    CBackupJob job;
    for (const MemberChange& row : kMemberChanges) {
        if (row.roundTrips)
            row.change(job);
    }
    return job;
}

class BackupJobMemberTest : public ::testing::TestWithParam<MemberChange> {
protected:
    TempDir temp_{"vm_job_"};
};

// For one member: the change must break equality with a new job, and assignment over a job that
// differs everywhere must copy it. If the row round trips, saving and loading must keep it too.
TEST_P(BackupJobMemberTest, TakesPartInEqualityAssignmentAndFile) {
    CBackupJob changed;
    GetParam().change(changed);
    EXPECT_FALSE(changed == CBackupJob());

    // Starting from FullJob means any member that operator= skips keeps its FullJob value and
    // fails the comparison.
    CBackupJob assigned = FullJob();
    assigned = changed;
    EXPECT_TRUE(assigned == changed);

    if (!GetParam().roundTrips)
        return;
    const std::string path = temp_.PathOf("member.vmj");
    ASSERT_TRUE(changed.Save(path, false));
    CBackupJob loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_TRUE(loaded == changed);
}

// The instance name is taken from the member field, so a failure names the member.
INSTANTIATE_TEST_SUITE_P(Members, BackupJobMemberTest, ::testing::ValuesIn(kMemberChanges),
                         [](const ::testing::TestParamInfo<MemberChange>& param) {
                             return std::string(param.param.member);
                         });

// Numbers are compared as stored, and the directory list uses the platform's native path
// separator.
TEST_F(BackupJobTest, NewJobHasTheDefaults) {
    const CBackupJob job;
    EXPECT_EQ(job.drivePrefix, "Drive_");
    EXPECT_EQ(job.archiveFilename, "-Files-");
    EXPECT_EQ(job.targetType, 0);
    EXPECT_TRUE(job.granularityEnable);
    EXPECT_EQ(job.granularity, 1);
    EXPECT_EQ(job.compressionLevel, 5);
    EXPECT_TRUE(job.backupConfirmation.autoContinue);
    EXPECT_EQ(job.backupConfirmation.autoContinueSeconds, 30);
    EXPECT_EQ(job.cleanupConfirmation.autoContinueAction, 2);
    EXPECT_EQ(job.logTarget, 1);
    EXPECT_TRUE(job.limitNumLogfiles);
    EXPECT_EQ(job.numLogfiles, 3);
    EXPECT_EQ(job.logContent, 3);
    EXPECT_EQ(job.directories.Style().separator, PathStyle::Native().separator);
}

// Load must replace lists and maps rather than merge into them, so the target is filled with other
// entries first. Save with false also sets jobPath to the written path.
TEST_F(BackupJobTest, FullJobRoundTripsIntoAJobThatHeldOtherSettings) {
    CBackupJob saved = FullJob();
    const std::string path = temp_.PathOf("full.vmj");
    ASSERT_TRUE(saved.Save(path, false));
    EXPECT_EQ(saved.jobPath, path);

    CBackupJob loaded;
    loaded.directories.AddInclude("/old/");
    loaded.filters.AddOrReplace(CFileFilter());
    loaded.dirFilters.Set("/old/x/", MakeDirFilter(DIRFILTER::kOwnLists, {"{X}"}, {}));
    loaded.defaultExcludeFilters.Insert("{OLD}", false);
    loaded.actions.AddOrReplace(CAction());
    loaded.preBackupActions.Add("{OLD}");
    loaded.postBackupActions.Add("{OLD}");
    loaded.postBackupConditions.push_back({});
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_TRUE(loaded == saved);
}

// Passing true keeps the job's own path; passing false adopts the path written.
TEST_F(BackupJobTest, SaveKeepsOrTakesThePath) {
    CBackupJob job = FullJob();
    job.jobPath = "/jobs/own.vmj";
    ASSERT_TRUE(job.Save(temp_.PathOf("default.vmj"), true));
    EXPECT_EQ(job.jobPath, "/jobs/own.vmj");
    ASSERT_TRUE(job.Save(temp_.PathOf("other.vmj"), false));
    EXPECT_EQ(job.jobPath, temp_.PathOf("other.vmj"));
}

// A failed load of a missing file and a failed save into a missing directory must both leave every
// member, jobPath included, as it was.
TEST_F(BackupJobTest, FailuresLeaveTheJobUnchanged) {
    CBackupJob job = FullJob();
    const CBackupJob before = job;
    EXPECT_FALSE(job.Load(temp_.PathOf("missing.vmj")));
    EXPECT_TRUE(job == before);
    EXPECT_FALSE(job.Save(temp_.PathOf("no-such-dir/job.vmj"), false));
    EXPECT_TRUE(job == before);
}

// The exact bytes of a job file: mark, CR LF, escaping, section and key order.
TEST_F(BackupJobTest, WritesTheGoldenFile) {
    // The saved file is compared byte for byte with the stored file under VM_TESTS_DIR, so any
    // change in key names, order, escaping or line ends must also update that file.
    CBackupJob job = FullJob();
    // Scrambled values depend on the scramble tables; they are tested below.
    job.archivePassword.clear();
    // Each account is copied, its password cleared, and the copy stored back under the same GUID.
    for (const auto& entry : job.mailAccounts) {
        CMailAccount account = entry.second;
        account.password.clear();
        job.mailAccounts.AddOrReplace(account);
    }
    const std::string path = temp_.PathOf("golden.vmj");
    ASSERT_TRUE(job.Save(path, false));
    const fs::path golden = fs::path(VM_TESTS_DIR) / "job" / "data" / "backup_job.vmj";
    EXPECT_EQ(TempDir::Read(path), TempDir::Read(golden.string()));
}

// Sections are expected in CHashMap17 bucket order, not in member order. substr(3) skips the
// byte-order mark before lines are read.
TEST_F(BackupJobTest, SectionsFollowTheHashOrder) {
    CBackupJob job = FullJob();
    ASSERT_TRUE(job.Save(temp_.PathOf("order.vmj"), false));
    std::istringstream file(TempDir::Read(temp_.PathOf("order.vmj")).substr(3));
    std::vector<std::string> sections;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.front() == '[')
            sections.push_back(line.substr(1, line.find(']') - 1));
    }
    // FullJob writes 20 sections, so adding a section kind changes this count.
    ASSERT_EQ(sections.size(), 20u);
    for (size_t i = 1; i < sections.size(); ++i) {
        EXPECT_LE(CHashMap17<int>::BucketOf(sections[i - 1]),
                  CHashMap17<int>::BucketOf(sections[i]))
            << sections[i - 1] << " before " << sections[i];
    }
}

// Archive and mail passwords use different table sets. Which numbered section holds the Office
// account depends on map order, so it is picked by GUID. The plain archive password must not
// appear in the file at all.
TEST_F(BackupJobTest, ScramblesEachPasswordWithItsOwnTableSet) {
    CBackupJob job = FullJob();
    ASSERT_TRUE(job.Save(temp_.PathOf("pw.vmj"), false));
    CIniFile ini;
    ASSERT_TRUE(ini.Load(temp_.PathOf("pw.vmj")));
    EXPECT_EQ(ini.GetString("Compression", "Password"),
              ScrambleText(job.archivePassword, ScrambleTableSet::kArchive));
    const std::string office =
        ini.GetString("MailAccount_0", "GUID") == kGuidOffice ? "MailAccount_0" : "MailAccount_1";
    EXPECT_EQ(
        ini.GetString(office, "Password"),
        ScrambleText(job.mailAccounts.GetByGuid(kGuidOffice)->password, ScrambleTableSet::kMail));
    EXPECT_EQ(TempDir::Read(temp_.PathOf("pw.vmj")).find("Pässwort"), std::string::npos);
}

// Loading one hand-written file; `check` looks at the job read from it.
struct LoadCase {
    const char* name;
    std::string text;
    void (*check)(const CBackupJob&);
};

class BackupJobLoadTest : public ::testing::TestWithParam<LoadCase> {
protected:
    TempDir temp_{"vm_job_"};
};

// Each case starts from FullJob, so any member the file does not set shows whether Load reset it.
// Mail accounts are cleared first because Load adds to them instead of replacing them.
TEST_P(BackupJobLoadTest, ReadsWhatTheFileHolds) {
    const std::string path = temp_.Write("case.vmj", GetParam().text);
    CBackupJob job = FullJob();
    job.mailAccounts.Clear();
    ASSERT_TRUE(job.Load(path));
    // Load records the path it read.
    EXPECT_EQ(job.jobPath, path);
    GetParam().check(job);
}

// The job with all defaults and the path of `job`.
CBackupJob Defaults(const CBackupJob& job) {
    // Load sets jobPath, so the expected defaults copy it from the loaded job.
    CBackupJob defaults;
    defaults.jobPath = job.jobPath;
    return defaults;
}

const LoadCase kLoadCases[] = {
    {"EmptyFileGivesDefaults", "", [](const J& j) { EXPECT_TRUE(j == Defaults(j)); }},
    {"MissingAndEmptyKeysGiveDefaults",
     JobText({"[Target]", "Type=2", "DrivePrefix=", "[Logging]", "NumLogfiles=",
              "LimitNumLogfiles=", "[Confirmations]", "CleanupAutoContinueSeconds=7"}),
     [](const J& j) {
         // Type=2 and CleanupAutoContinueSeconds=7 are read, and the empty DrivePrefix gives an
         // empty prefix. The empty NumLogfiles and LimitNumLogfiles keys keep their defaults.
         CBackupJob expected = Defaults(j);
         expected.targetType = 2;
         expected.drivePrefix.clear();
         expected.cleanupConfirmation.autoContinueSeconds = 7;
         EXPECT_TRUE(j == expected);
     }},
    {"NumberedKeysStopAtTheFirstGap",
     JobText({"[IncludeDirectories]", "Dir_0=/a/", "Dir_2=/c/", "[PreBackupActions]",
              "Action_1=" + std::string(kGuidCopy)}),
     [](const J& j) {
         // Dir_1 is missing, so Dir_2 is never read. Action_1 without Action_0 yields no actions
         // at all.
         ASSERT_EQ(j.directories.Includes().size(), 1u);
         EXPECT_EQ(j.directories.Includes()[0], "/a/");
         EXPECT_TRUE(j.preBackupActions.empty());
     }},
    {"NumberedSectionsStopAtTheFirstGap",
     JobText({"[Filter_0]", "GUID=" + std::string(kGuidDocs), "[Filter_2]",
              "GUID=" + std::string(kGuidTemp), "[Action_1]", "GUID=" + std::string(kGuidCopy),
              "[DirFilter_0]", "Directory=/a/", "[DirFilter_2]", "Directory=/c/"}),
     [](const J& j) {
         // Filter_2 after a missing Filter_1, Action_1 without Action_0, and DirFilter_2 after a
         // missing DirFilter_1 are all ignored.
         EXPECT_EQ(j.filters.size(), 1u);
         EXPECT_NE(j.filters.GetByGuid(kGuidDocs), nullptr);
         EXPECT_TRUE(j.actions.empty());
         EXPECT_EQ(j.dirFilters.size(), 1u);
     }},
    {"DirectoryListedTwiceIsKeptTwice",
     JobText({"[ExcludeDirectories]", "Dir_0=/b/", "Dir_1=/a/", "Dir_2=/b/"}),
     [](const J& j) {
         // Duplicates survive and the list comes back sorted: /a/ moves ahead of both /b/ entries.
         ASSERT_EQ(j.directories.Excludes().size(), 3u);
         EXPECT_EQ(j.directories.Excludes()[0], "/a/");
         EXPECT_EQ(j.directories.Excludes()[1], "/b/");
         EXPECT_EQ(j.directories.Excludes()[2], "/b/");
     }},
    {"FilterGuidListedTwiceIsKeptOnce",
     JobText({"[GlobalIncludeFilters]", "Filter_0=" + std::string(kGuidTemp),
              "Filter_1=" + std::string(kGuidDocs), "Filter_2=" + std::string(kGuidTemp),
              "[GlobalExcludeFilters]", "Filter_0={abc}", "Filter_1={ABC}"}),
     [](const J& j) {
         // The include list drops the repeated kGuidTemp and is sorted with kGuidDocs first. {abc}
         // and {ABC} count as one exclude entry, so GUIDs compare regardless of case.
         ASSERT_EQ(j.defaultIncludeFilters.size(), 2u);
         EXPECT_EQ(j.defaultIncludeFilters[0], kGuidDocs);
         EXPECT_EQ(j.defaultIncludeFilters[1], kGuidTemp);
         EXPECT_EQ(j.defaultExcludeFilters.size(), 1u);
     }},
    {"DirFilterWithEmptyDirectoryIsIgnored",
     JobText({"[DirFilter_0]", "Directory=", "FilterSelect=2", "IncludeFilter_0={A}",
              "[DirFilter_1]", "FilterSelect=2", "[DirFilter_2]", "Directory=/a/",
              "FilterSelect=1"}),
     [](const J& j) {
         // DirFilter_0 has an empty directory and DirFilter_1 has none; both are skipped.
         // DirFilter_2 is still read, so a skipped section is not a gap.
         ASSERT_EQ(j.dirFilters.size(), 1u);
         EXPECT_EQ(j.dirFilters.Find("/a/")->FilterSelect, 1);
     }},
    {"DirFilterKeepsDuplicateGuidsAndDefaultsItsSelection",
     JobText({"[DirFilter_0]", "Directory=/a/", "IncludeFilter_0={B}", "IncludeFilter_1={A}",
              "IncludeFilter_2={B}", "ExcludeFilter_1={C}"}),
     [](const J& j) {
         // Include GUIDs keep the repeated {B} and are sorted with {A} first. ExcludeFilter_1
         // without _0 gives an empty exclude list, and a missing FilterSelect gives kSameAsParent.
         const DIRFILTER* record = j.dirFilters.Find("/a/");
         ASSERT_NE(record, nullptr);
         EXPECT_EQ(record->FilterSelect, DIRFILTER::kSameAsParent);
         ASSERT_EQ(record->IncludeFilters.size(), 3u);
         EXPECT_EQ(record->IncludeFilters[0], "{A}");
         EXPECT_TRUE(record->ExcludeFilters.empty());
     }},
    {"LaterDirFilterOfOneDirectoryReplacesEarlier",
     JobText({"[DirFilter_0]", "Directory=/a/", "FilterSelect=2", "IncludeFilter_0={A}",
              "[DirFilter_1]", "Directory=/a/", "FilterSelect=1"}),
     [](const J& j) {
         // The second section for /a/ replaces the whole record, so the first section's include
         // list does not survive.
         ASSERT_EQ(j.dirFilters.size(), 1u);
         EXPECT_TRUE(*j.dirFilters.Find("/a/") == MakeDirFilter(DIRFILTER::kJobDefault, {}, {}));
     }},
    {"SingleBackslashesWrittenByHandLoseCharacters",
     JobText({"[Target]", "FixedPath=C:\\Temp\\", "DriveLabelDirectory=C:\\\\Temp\\\\"}),
     [](const J& j) {
         // A single backslash is read as an escape and dropped together with the next character.
         // "C:\Temp\" thus loses "\T" and the trailing "\" and becomes "C:emp", while doubled
         // backslashes read as one.
         EXPECT_EQ(j.targetFixedPath, "C:emp");
         EXPECT_EQ(j.targetDriveLabelDirectory, "C:\\Temp\\");
     }},
    {"PostBackupConditionDefaults",
     JobText({"[PostBackupActions]", "Action_0={A}", "Action_1={B}", "ConditionType_1=3",
              "Condition_1=1-4"}),
     [](const J& j) {
         // The condition list is sized to the actions, and Action_0's missing condition keys give
         // a default condition.
         ASSERT_EQ(j.postBackupActions.size(), 2u);
         ASSERT_EQ(j.postBackupConditions.size(), 2u);
         EXPECT_EQ(j.postBackupConditions[0], CActionCondition{});
         EXPECT_EQ(j.postBackupConditions[1], (CActionCondition{kConditionExitCodes, "1-4"}));
     }},
    {"MalformedPasswordReadsEmpty", JobText({"[Compression]", "Password=00FF", "EncryptArchive=1"}),
     [](const J& j) {
         // A password that cannot be unscrambled reads as empty, and the other keys of the section
         // are still read.
         EXPECT_TRUE(j.encryptArchive);
         EXPECT_TRUE(j.archivePassword.empty());
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, BackupJobLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& param) {
                             // Instances are named after the case.
                             return std::string(param.param.name);
                         });

// Each section without a GUID gets a fresh 38-character GUID on every load, so two loads of one
// file disagree.
TEST_F(BackupJobTest, SectionWithoutGuidGetsANewOneOnEveryLoad) {
    const std::string path = temp_.Write(
        "noguid.vmj",
        JobText({"[Filter_0]", "Name=A", "[Action_0]", "Name=B", "[MailAccount_0]", "Name=C"}));
    CBackupJob first;
    CBackupJob second;
    ASSERT_TRUE(first.Load(path));
    ASSERT_TRUE(second.Load(path));
    const std::string filterGuid = first.filters.begin()->first;
    EXPECT_EQ(filterGuid.size(), 38u);
    EXPECT_NE(filterGuid, second.filters.begin()->first);
    EXPECT_NE(first.actions.begin()->first, second.actions.begin()->first);
    EXPECT_NE(first.mailAccounts.begin()->first, second.mailAccounts.begin()->first);
}

// Load replaces directories but merges mail accounts by GUID. After a.vmj and then b.vmj, Office
// takes b's renamed version and its old name leaves the name index. Home is added and Only A from
// a.vmj stays, giving 3.
TEST_F(BackupJobTest, MailAccountsAccumulateAcrossLoads) {
    CBackupJob a;
    a.directories.AddInclude("/a/");
    a.mailAccounts.AddOrReplace(MakeAccount(kGuidOffice, "Office", "x"));
    ASSERT_TRUE(a.Save(temp_.PathOf("a.vmj"), false));
    CBackupJob b;
    b.mailAccounts.AddOrReplace(MakeAccount(kGuidHome, "Home", "y"));
    CMailAccount renamed = MakeAccount(kGuidOffice, "Office renamed", "z");
    b.mailAccounts.AddOrReplace(renamed);
    ASSERT_TRUE(b.Save(temp_.PathOf("b.vmj"), false));
    CMailAccount onlyInA = MakeAccount("{3A3A3A3A-0000-4000-8000-000000000007}", "Only A", "");
    a.mailAccounts.AddOrReplace(onlyInA);
    ASSERT_TRUE(a.Save(temp_.PathOf("a.vmj"), false));

    CBackupJob job;
    ASSERT_TRUE(job.Load(temp_.PathOf("a.vmj")));
    ASSERT_TRUE(job.Load(temp_.PathOf("b.vmj")));
    EXPECT_TRUE(job.directories.Includes().empty());
    EXPECT_EQ(job.mailAccounts.size(), 3u);
    EXPECT_EQ(*job.mailAccounts.GetByGuid(kGuidOffice), renamed);
    EXPECT_EQ(job.mailAccounts.GetByName("Office"), nullptr);
    EXPECT_EQ(*job.mailAccounts.GetByName("Only A"), onlyInA);

    // Saving writes the merged accounts, so b.vmj now holds all three.
    ASSERT_TRUE(job.Save(temp_.PathOf("b.vmj"), false));
    CBackupJob reread;
    ASSERT_TRUE(reread.Load(temp_.PathOf("b.vmj")));
    EXPECT_EQ(reread.mailAccounts.size(), 3u);
}

// Adding, removing or re-casing a per-directory entry must make the jobs unequal. "/data/fotos/"
// is a different key from "/data/Fotos/", so directory keys compare with case.
TEST_F(BackupJobTest, PerDirectoryFilterChangesMakeJobsUnequal) {
    const CBackupJob snapshot = FullJob();
    CBackupJob edited = snapshot;
    edited.dirFilters.Set("/data/Fotos/Neu/", MakeDirFilter(DIRFILTER::kJobDefault, {}, {}));
    EXPECT_FALSE(edited == snapshot);
    edited = snapshot;
    edited.dirFilters.Remove("/data/Fotos/");
    EXPECT_FALSE(edited == snapshot);
    edited.dirFilters.Set("/data/fotos/", MakeDirFilter(DIRFILTER::kJobDefault, {}, {}));
    EXPECT_FALSE(edited == snapshot);

    // The map's order does not count, only its entries.
    CBackupJob reordered = snapshot;
    reordered.dirFilters.clear();
    for (const auto& entry : snapshot.dirFilters)
        reordered.dirFilters.Set(entry.first, entry.second);
    EXPECT_TRUE(reordered == snapshot);
}

class BackupJobTextTest : public BackupJobTest {
protected:
    // Overrides are cleared after each test, so later tests see the built-in texts.
    void TearDown() override {
        SetTextOverrides({});
        BackupJobTest::TearDown();
    }
};

// Text ids 800 and 801 supply the default archive name and drive prefix. The job is built before
// the overrides, yet loading an empty file gives the new texts, so the defaults are looked up
// again on each read. A job constructed afterwards gets them too.
TEST_F(BackupJobTextTest, DefaultTextsComeFromTheStringTableWhenConstructedOrRead) {
    const std::string path = temp_.Write("empty.vmj", "");
    CBackupJob job;
    SetTextOverrides({{800, "-Dateien-"}, {801, "Laufwerk_"}});
    ASSERT_TRUE(job.Load(path));
    EXPECT_EQ(job.archiveFilename, "-Dateien-");
    EXPECT_EQ(job.drivePrefix, "Laufwerk_");
    EXPECT_EQ(CBackupJob().drivePrefix, "Laufwerk_");
}

}  // namespace
}  // namespace vm
