/*
 * Checks the German language pack the program ships against the built-in English texts and against
 * the code that uses it. ReadPack and PackTexts read the pack file as raw bytes, so the result
 * does not depend on the test's locale, and map each numeric key of the Texts section to its
 * unescaped text. The free tests compare ids, placeholders, "%1" and tab use, menu accelerators
 * and the job defaults that name paths. GermanLogTest copies the pack into a temporary program
 * directory's lang folder and loads language 1031 from there. Its test then builds one run's log
 * in both formats, to see which lines are translated and which keep their keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ini_file.h"
#include "base/string_table.h"
#include "base/utf8_file.h"
#include "engine/run_options.h"
#include "engine/run_state.h"
#include "job/backup_job.h"
#include "log/log_builder.h"
#include "presentation/program/lang_interface.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// The German pack as the repository ships it.
const std::string kGermanPack = VM_TESTS_DIR "/../lang/German.ini";

// The pack as a document; it is UTF-8 whatever the test's locale.
CIniFile ReadPack() {
    // Binary mode keeps every byte as it is in the file, with no newline translation, before the
    // bytes reach the parser.
    std::ifstream in(kGermanPack, std::ios::binary);
    // EXPECT rather than ASSERT because a gtest ASSERT cannot be used in a function that returns a
    // value; a missing file goes on as an empty pack, and the message names the path.
    EXPECT_TRUE(in.good()) << kGermanPack;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CIniFile pack;
    pack.Parse(bytes);
    return pack;
}

// A pack without a Texts section gives an empty map, so the placeholder test then reports every
// built-in text as missing; a key that is not a number makes std::stoi throw, which fails the
// test.
std::map<int, std::string> PackTexts() {
    const CIniFile pack = ReadPack();
    std::map<int, std::string> texts;
    if (const CIniFile::KeyTable* keys = pack.Sections().Find("Texts")) {
        for (const auto& [key, value] : *keys)
            texts[std::stoi(key)] = CIniFile::Unescape(value);
    }
    return texts;
}

TEST(GermanPackTest, DeclaresGerman) {
    // The default 0 makes a missing Id fail the comparison instead of passing unnoticed.
    EXPECT_EQ(ReadPack().GetInt("Language", "Id", 0), 1031);
}

TEST(GermanPackTest, IsValidUtf8WithoutMark) {
    std::ifstream in(kGermanPack, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The pack must not start with a byte-order mark.
    EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
    // Decoding as UTF-8 must give back exactly the bytes read, so any sequence the decoder would
    // change fails here.
    EXPECT_EQ(CUTF8File::Decode(bytes, CUTF8File::kUtf8), bytes);
}

TEST(GermanPackTest, ReplacesEveryTextWithTheSamePlaceholders) {
    const std::map<int, std::string> texts = PackTexts();
    std::set<int> builtIn;
    // Collects the English ids so the loop at the end can find German texts that have no English
    // counterpart.
    for (const TextEntry& entry : BuiltInTexts()) {
        builtIn.insert(entry.id);
        const auto it = texts.find(entry.id);
        if (it == texts.end()) {
            ADD_FAILURE() << "no German text " << entry.id << ": " << entry.text;
            // Skips the remaining checks, which would otherwise dereference the end iterator.
            continue;
        }
        EXPECT_FALSE(it->second.empty()) << entry.id;
        EXPECT_EQ(PlaceholderSignature(it->second), PlaceholderSignature(entry.text))
            << entry.id << ": " << it->second;
        // "%1" is filled in by the mail client.
        EXPECT_EQ(it->second.find("%1") != std::string::npos,
                  entry.text.find("%1") != std::string_view::npos)
            << entry.id;
        // A tab must appear in the German text exactly when it appears in the English one.
        EXPECT_EQ(it->second.find('\t') != std::string::npos,
                  entry.text.find('\t') != std::string_view::npos)
            << entry.id;
    }
    // The reverse check: every German id must also be a built-in text.
    for (const auto& [id, text] : texts)
        EXPECT_TRUE(builtIn.contains(id)) << "German text without an English one: " << id;
}

// The key of a "&" accelerator, lower-case; 0 when the text has none.
char Accelerator(const std::string& text) {
    // Stops one short of the end, so a lone "&" as the last character is ignored. "&&" is a
    // literal ampersand and is stepped over. For example "Sp&eichern" gives 'e', "&Datei" gives
    // 'd', and "A && B" gives 0.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i + 1]);
        // Only ASCII bytes are lower-cased; for a non-ASCII key the first byte of its UTF-8 form
        // is returned, so keys are compared by that byte alone.
        return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
    }
    return 0;
}

TEST(GermanPackTest, AcceleratorsAreUniqueWithinEachMenuAndDialog) {
    const std::map<int, std::string> texts = PackTexts();
    // Each inner list holds the text ids that are shown together; texts.at throws if the pack
    // lacks one of them, which fails the test.
    const std::vector<std::vector<int>> groups = {
        {6010, 6020, 6030, 6040},              // menu bar
        {6011, 6012, 6013, 6014, 6015, 6016},  // File
        {6021, 6022, 6023},                    // Extras
        {6031, 6032},                          // Window
        {6041, 6042, 6043, 6044},              // ?
        {6505, 6506},                          // job settings page
        {6766, 6767, 6768, 6776, 6777},        // filter selection
        {6858, 6859, 6860},                    // action list
    };
    for (const std::vector<int>& group : groups) {
        // Reset for each group, so one key may repeat across different menus but not within one.
        std::map<char, int> used;
        for (const int id : group) {
            const char key = Accelerator(texts.at(id));
            EXPECT_NE(key, 0) << id << " has no accelerator: " << texts.at(id);
            // On a clash emplace keeps the earlier entry, so it->second names the id that already
            // had the key.
            const auto [it, inserted] = used.emplace(key, id);
            EXPECT_TRUE(inserted) << id << " and " << it->second << " share '" << key << "'";
        }
    }
}

TEST(GermanPackTest, JobDefaultsThatNamePathsStayAsTheyAre) {
    // The drive directory prefix and the archive name end up in the paths of
    // existing backups: switching the language must not move them.
    const std::map<int, std::string> texts = PackTexts();
    for (const int id : {800, 801}) {
        const std::string_view english = LoadTextByNumber(id);
        // at throws std::out_of_range if the pack lacks either id, which fails the test.
        EXPECT_EQ(texts.at(id), english) << id;
    }
}

class GermanLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pack must lie in the lang folder of the program directory that is handed to the
        // language interface.
        std::filesystem::create_directories(temp_.PathOf("lang"));
        std::filesystem::copy_file(kGermanPack, temp_.PathOf("lang/German.ini"));
        language_.SetProgramDirectory(temp_.Path());
        // true asks for an exact 1031 pack, and ASSERT in SetUp stops the test if it can't be
        // loaded.
        ASSERT_TRUE(language_.LoadLanguage(1031, true));
    }
    void TearDown() override { language_.Unload(); }

    // Declared before language_, so the directory is destroyed only after the language interface.
    TempDir temp_{"vm_german_"};
    CLangInterface language_;
};

TEST_F(GermanLogTest, HumanReadableLogSpeaksGermanMachineReadableKeepsItsKeys) {
    RunState run;
    run.job.jobPath = "/jobs/Daily.vmj";
    run.runOperation = RunOperation::kBackupAndCleanup;
    run.job.logContent = CBackupJob::kLogSummary | CBackupJob::kLogErrors;
    // The expected summary lines need these phases marked complete.
    run.statistics.sourceScanComplete = run.statistics.checkComplete = true;
    run.statistics.cleanupScanComplete = true;
    run.statistics.totalFiles = 7;
    ENTRY locked;
    locked.Path = test::NativePath("/home/u/locked/");
    locked.Result = 13;
    run.accessErrorList.InsertOrReplace(std::move(locked));

    run.job.logFormat = CBackupJob::kLogHumanReadable;
    const std::vector<std::string> human = BuildRunLog(run);
    for (const char* expected :
         {"*** Auftragsübersicht ***", "Auftragsname: Daily", "*** Sicherungsübersicht ***",
          "Dateien im Sicherungssatz gesamt: 7", "*** Bereinigungsübersicht ***",
          "Keine Fehler aufgetreten"}) {
        EXPECT_NE(std::find(human.begin(), human.end(), expected), human.end()) << expected;
    }
    // The result line is matched by the loaded label plus " 0 (" so the check holds whatever
    // explanation follows the code.
    bool resultLine = false;
    for (const std::string& line : human)
        resultLine =
            resultLine || line.starts_with(std::string(LoadText(TextId::kLogResultCode)) + " 0 (");
    EXPECT_TRUE(resultLine);
    EXPECT_EQ(LoadText(TextId::kLogResultCode), "Ergebniscode:");
    // One log element holds both lines of the access-error entry, joined by "\r\n", so the prefix
    // spans the line break.
    bool entry = false;
    for (const std::string& line : human)
        entry =
            entry || line.starts_with("Quellverzeichnis: " + test::NativePath("/home/u/locked/") +
                                      "\r\nZugriffsergebnis: 13 (");
    EXPECT_TRUE(entry);

    // With German still loaded, the machine-readable form must keep its English section names and
    // keys; the job name "Daily" comes from the job path without folder and extension.
    run.job.logFormat = CBackupJob::kLogMachineReadable;
    const std::vector<std::string> machine = BuildRunLog(run);
    for (const char* expected :
         {"[JobSummary]", "JobName=Daily", "TotalFiles=7", "[CleanupSummary]"}) {
        EXPECT_NE(std::find(machine.begin(), machine.end(), expected), machine.end()) << expected;
    }
}

}  // namespace
}  // namespace vm
