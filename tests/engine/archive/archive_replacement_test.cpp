// Archive updates that 7-Zip does not finish: the real 7-Zip program is
// killed (SIGKILL) at chosen system calls of an update, through strace's
// fault injection, and the next run must find a complete archive.
#include "engine/archive/archive_replacement.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive/archive_result.h"
#include "engine/archive/file_packer.h"
#include "engine/archive/seven_zip_engine.h"
#include "platform/process.h"
#include "platform/seven_zip_program.h"
#include "seven_zip_fixture.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Where 7-Zip is killed: the system call, and the path it must touch
// ("{archive}" stands for the archive's path, "{tmp}" for 7-Zip's
// temporary archive); empty for any call of the kind.
struct KillPoint {
    const char* name;
    const char* syscall;
    const char* path;
    bool needsOldArchive;  // the point exists only when an archive is updated
};

const KillPoint kKillPoints[] = {
    // Before it writes anything: at opening the old archive.
    {"BeforeWriting", "openat", "{archive}", true},
    // At creating its temporary archive (new archives are written there
    // too, as the work directory is given).
    {"CreatingTemporary", "openat", "{tmp}", false},
    // While writing the archive: at opening the second file to pack.
    {"WhileWriting", "openat", "c.txt", false},
    // After the temporary archive is complete: at removing the old one.
    {"BeforeRemovingOld", "unlink", "", true},
    // After the old archive is removed, before the new one is renamed.
    {"BeforeRename", "rename", "", false},
    // Everything renamed, nothing flushed.
    {"AtExit", "exit_group", "", false},
};

struct Case {
    KillPoint point;
    int format;
    bool existing;  // an archive is there before
    bool crash;     // the program dies with 7-Zip: no clean-up after it
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return std::string(c.point.name) + (c.format == CFilePacker::k7z ? "7z" : "Zip") +
           (c.existing ? "Update" : "New") + (c.crash ? "Crash" : "Kill");
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const KillPoint& point : kKillPoints) {
        for (const int format : {CFilePacker::kZip, CFilePacker::k7z}) {
            for (const bool existing : {true, false}) {
                if (point.needsOldArchive && !existing)
                    continue;
                for (const bool crash : {false, true})
                    cases.push_back({point, format, existing, crash});
            }
        }
    }
    return cases;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    if (const size_t at = text.find(from); at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class ArchiveReplacementTest : public SevenZipFixture<::testing::TestWithParam<Case>> {
protected:
    void SetUp() override {
        SevenZipFixture::SetUp();
        if (FindProgram("strace").empty())
            GTEST_SKIP() << "strace is needed to kill 7-Zip at chosen system calls";
    }

    std::string Archive() const {
        return temp_.PathOf(GetParam().format == CFilePacker::k7z ? "target/arc.7z"
                                                                  : "target/arc.zip");
    }

    // A 7-Zip that strace kills at the case's point.
    std::string KillingProgram() const {
        const KillPoint& point = GetParam().point;
        std::string filter;
        if (*point.path != '\0') {
            std::string path = Replace(point.path, "{archive}", Archive());
            path = Replace(path, "{tmp}", Archive() + ".tmp");
            filter = " -P '" + path + "'";
        }
        const std::string syscall = point.syscall;
        return temp_.WriteScript("kill7zz", "exec strace -f -qq -o /dev/null" + filter +
                                                " -e trace=" + syscall + " -e inject=" + syscall +
                                                ":signal=KILL '" + program_ + "' \"$@\"");
    }

    std::unique_ptr<CFilePacker> MakePacker(CArchiveEngine& engine) {
        auto packer = std::make_unique<CFilePacker>(engine, temp_.PathOf("src/"));
        packer->SetArchive(Archive());
        return packer;
    }

    // Packs `names` with the real 7-Zip; true on success.
    bool Pack(const std::vector<std::string>& names) {
        auto packer = MakePacker(*engine_);
        packer->ListArchive();
        for (const std::string& name : names)
            packer->Queue(name, 1);
        return packer->AddFiles(GetParam().format, 5, false) == 0;
    }

    std::vector<std::string> Members() {
        auto packer = MakePacker(*engine_);
        std::vector<std::string> names;
        // The listing puts right what the update left; no archive is none.
        const std::int32_t result = packer->ListArchive();
        if (!fs::exists(Archive()))
            return names;
        if (result != 0)
            return {"<unreadable>"};
        for (size_t i = 0; i < packer->GetEntryCount(); ++i)
            names.push_back(packer->GetEntryName(i));
        return names;
    }

    std::vector<std::string> TargetFiles() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(temp_.PathOf("target")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(ArchiveReplacementTest, NextRunFindsACompleteCurrentArchive) {
    const Case& c = GetParam();
    temp_.Write("src/a.txt", "old a");
    temp_.Write("src/b.txt", "old b");
    if (c.existing) {
        ASSERT_TRUE(Pack({"a.txt", "b.txt"}));
    }
    temp_.Write("src/b.txt", "new b, longer than before");
    temp_.Write("src/c.txt", std::string(100000, 'c'));

    // The update 7-Zip does not finish.
    CSevenZipEngine killing(KillingProgram());
    if (c.crash) {
        // The program dies too: nothing after the command runs.
        BeginArchiveUpdate(Archive());
        const std::string type = c.format == CFilePacker::k7z ? "-t7z" : "-tzip";
        const int exitCode = killing.CmdExec(
            temp_.PathOf("src/"),
            {"a", type, "-spd", "-w" + temp_.PathOf("target/"), Archive(), "b.txt", "c.txt"}, "");
        EXPECT_EQ(exitCode, exit_code::kFatalError);
    } else {
        auto packer = MakePacker(killing);
        packer->ListArchive();
        packer->Queue("b.txt", 1);
        packer->Queue("c.txt", 1);
        EXPECT_EQ(packer->AddFiles(c.format, 5, false), kArchiveFatalError);
    }

    // The next run sees the old archive whole, or none where there was none.
    const std::vector<std::string> before =
        c.existing ? std::vector<std::string>{"a.txt", "b.txt"} : std::vector<std::string>{};
    const std::vector<std::string> listed = Members();
    if (c.point.syscall == std::string("exit_group") && !c.crash) {
        // 7-Zip had finished: its archive counts.
        std::vector<std::string> after = before;
        after.insert(after.end(), {"b.txt", "c.txt"});
        std::sort(after.begin(), after.end());
        after.erase(std::unique(after.begin(), after.end()), after.end());
        EXPECT_EQ(listed, after);
    } else {
        EXPECT_EQ(listed, before);
    }
    const std::string archiveName = fs::path(Archive()).filename().string();
    EXPECT_EQ(TargetFiles(), c.existing || !listed.empty() ? std::vector<std::string>{archiveName}
                                                           : std::vector<std::string>{});

    // It packs again and ends with the current archive, nothing else.
    ASSERT_TRUE(Pack({"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(Members(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{archiveName});
    const std::string out = temp_.MakeDir("out");
    ASSERT_EQ(engine_->CmdExec({}, {"x", "-spd", "-o" + out, Archive()}, ""), 0);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        EXPECT_EQ(TempDir::Read(out + name), TempDir::Read(temp_.PathOf("src/") + name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(KillPoints, ArchiveReplacementTest, ::testing::ValuesIn(AllCases()),
                         CaseName);

TEST(ArchiveLeftoverTest, NamesTheirArchive) {
    const struct {
        const char* name;
        const char* archive;
    } cases[] = {
        {".a.zip.vmold", "a.zip"},  {".a b.7z.vmnew", "a b.7z"},
        {"a.zip.tmp", "a.zip"},     {"-Files-.7z.tmp12", "-Files-.7z"},
        {"a.zip.tmp.tmp", "a.zip"}, {"a.7z.tmp3.tmp1", "a.7z"},
        {"a.tmp.tmp", ""},          {"a.zip", ""},
        {".a.txt.vmold", ""},       {"a.tmp", ""},
        {".zip.tmp", ""},           {"a.vmold", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveOfLeftover(c.name), c.archive) << c.name;
}

}  // namespace
}  // namespace vm
