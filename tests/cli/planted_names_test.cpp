// Source entries that carry the names of the program's own leftovers: the
// marker and recovery names of an archive update, 7-Zip's temporary
// archives and the temporary names of copies. Each is backup content like
// any other and never makes the program delete something else.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cli_job_fixture.h"
#include "engine/run_result.h"
#include "job/backup_job.h"
#include "seven_zip_cli.h"

namespace vm::test {
namespace {

namespace fs = std::filesystem;

constexpr int kUncompressed = -1;

struct PlantedCase {
    std::string name;
    int layout;
    int format;        // CBackupJob::CompressionFormat or kUncompressed
    bool granularity;  // one archive per directory below src/
};

void PrintTo(const PlantedCase& c, std::ostream* out) {
    *out << c.name;
}

// The names an archive `archive` may have beside it while it is updated,
// and the temporary names of copies.
std::vector<std::string> LeftoverNamesOf(const std::string& archive) {
    return {"." + archive + ".vmnew", "." + archive + ".vmold", archive + ".tmp", archive + ".tmp1",
            "." + archive + ".vmtmp-abc123"};
}

// The leftover names of the archives of the extensions `extensions` that the
// job may write into the target directories of src/ and src/d/, and names of
// temporary copies of the files there.
std::vector<std::string> PlantedNames(const std::vector<std::string>& extensions) {
    std::vector<std::string> names{".keep.txt.vmtmp-Q1w2E3", ".top.txt.vmtmp-000000"};
    for (const std::string& extension : extensions) {
        for (const std::string stem : {"-Files-", "d"}) {
            for (std::string& name : LeftoverNamesOf(stem + extension))
                names.push_back(std::move(name));
        }
    }
    return names;
}

class PlantedNamesTest : public CliJobTest, public ::testing::WithParamInterface<PlantedCase> {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        const PlantedCase& c = GetParam();
        job_.subdirectories = c.layout;
        job_.compressionEnable = c.format != kUncompressed;
        job_.compressionFormat = c.format == kUncompressed ? CBackupJob::kFormatZip : c.format;
        job_.compressionLevel = 1;
        job_.granularityEnable = c.granularity;
        job_.granularity = 1;
        job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
    }

    bool Compressed() const { return GetParam().format != kUncompressed; }
    std::string Extension() const {
        return GetParam().format == CBackupJob::kFormat7z ? ".7z" : ".zip";
    }

    // The archive (below the target) and the member name of the source file
    // src/`relative`.
    std::pair<std::string, std::string> MemberOf(const std::string& relative) const {
        const size_t slash = relative.find('/');
        if (GetParam().granularity && slash != std::string::npos)
            return {Copy() + relative.substr(0, slash) + Extension(), relative};
        const size_t last = relative.rfind('/');
        const std::string dir = last == std::string::npos ? "" : relative.substr(0, last + 1);
        return {Copy(dir) + "-Files-" + Extension(), relative.substr(dir.size())};
    }

    // Files, directories and links named like leftovers: a directory (with a
    // file in it) beside each archive, a file and a link among files.
    void Plant() {
        Source("top.txt", "top");
        Source("d/keep.txt", "keep d");
        Source("f/keep.txt", "keep f");
        Source("l/keep.txt", "keep l");
        const std::vector<std::string> extensions = Compressed()
                                                        ? std::vector<std::string>{Extension()}
                                                        : std::vector<std::string>{".zip", ".7z"};
        for (const std::string& name : PlantedNames(extensions)) {
            Source(name + "/inside.txt", "inside " + name);
            Source("d/" + name + "/inside.txt", "inside d/" + name);
            Source("f/" + name, "file " + name);
            fs::create_symlink("keep.txt", src_ + "l/" + name);
        }
    }

    // Every file and link below src/, relative to it.
    std::vector<std::string> SourceEntries() const {
        std::vector<std::string> entries;
        for (const std::string& path : ListTree(src_)) {
            if (!path.ends_with('/'))
                entries.push_back(path);
        }
        return entries;
    }

    // Every file is in the target or in its archive, with its contents.
    void ExpectEverythingBackedUp() {
        // archive -> member -> source, relative to src/
        std::map<std::string, std::map<std::string, std::string>> archives;
        for (const std::string& relative : SourceEntries()) {
            if (Compressed()) {
                const auto [archive, member] = MemberOf(relative);
                archives[archive][member] = relative;
            } else if (fs::is_symlink(src_ + relative)) {
                EXPECT_EQ(fs::read_symlink(Copy(relative)), "keep.txt") << relative;
            } else {
                EXPECT_EQ(ReadFile(Copy(relative)), ReadFile(src_ + relative)) << relative;
            }
        }
        int count = 0;
        for (const auto& [archive, members] : archives) {
            std::set<std::string> names;
            for (const auto& [member, relative] : members)
                names.insert(member);
            EXPECT_EQ(MembersOf(archive), names) << archive;
            const std::string out = tree_.Dir("out" + std::to_string(++count));
            EXPECT_TRUE(ExtractArchive(archive, out)) << archive;
            for (const auto& [member, relative] : members) {
                if (!fs::is_symlink(src_ + relative)) {
                    EXPECT_EQ(ReadFile(out + member), ReadFile(src_ + relative)) << member;
                }
            }
        }
    }
};

TEST_P(PlantedNamesTest, PlantedEntriesAreBackedUpAndDeleteNothing) {
    Plant();
    for (int run = 1; run <= 2; ++run) {
        const CliResult result = Run({"-b", "-c"});
        ASSERT_EQ(result.exitCode, kResultNoError) << "run " << run << result.out << result.err;
        EXPECT_EQ(Value(LatestLog(), "CleanupSummary", "DeletedFiles"), "0") << "run " << run;
    }
    ExpectEverythingBackedUp();
}

std::vector<PlantedCase> AllCases() {
    std::vector<PlantedCase> cases;
    const struct {
        const char* name;
        int layout;
    } layouts[] = {{"DriveDirectory", CBackupJob::kLayoutDriveDirectory},
                   {"FullPath", CBackupJob::kLayoutFullPath},
                   {"BelowCommonRoot", CBackupJob::kLayoutBelowCommonRoot}};
    const struct {
        const char* name;
        int format;
    } formats[] = {{"Plain", kUncompressed},
                   {"Zip", CBackupJob::kFormatZip},
                   {"SevenZip", CBackupJob::kFormat7z}};
    for (const auto& layout : layouts) {
        for (const auto& format : formats) {
            for (const bool granularity : {false, true}) {
                // The directory level counts from the layout's top; only below
                // the common root is src/ that top.
                if (granularity && (format.format == kUncompressed ||
                                    layout.layout != CBackupJob::kLayoutBelowCommonRoot))
                    continue;
                cases.push_back(
                    {std::string(layout.name) + format.name + (granularity ? "Level1" : ""),
                     layout.layout, format.format, granularity});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlantedNamesTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace vm::test
