// Error texts, GUIDs, program and user folders, the computer name, ANSI
// text and whole-file writing on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "platform/error_codes.h"
#include "platform/guid.h"
#include "platform/home_directory.h"
#include "platform/power.h"
#include "platform/program_paths.h"
#include "platform/shared_library.h"
#include "platform/sound.h"
#include "platform/system_info.h"
#include "platform/text_convert.h"
#include "platform/wave_file.h"
#include "platform/whole_file_writer.h"
#include "platform/win32/wide_text.h"
#include "windows_test_support.h"

namespace vm {
namespace {

std::string ReadAll(const std::string& path) {
    // Binary mode keeps embedded nulls and carriage returns exactly as written.
    std::ifstream in(WideText(path).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ErrorCodesTest, SystemTextsEndWithoutLineBreak) {
    // Each system message must be non-empty and end without a line break or blank.
    for (const int code : {err::kAccessDenied, err::kCancelled, err::kFileNotFound,
                           err::kPathNotFound, err::kDiskFull}) {
        const std::string text = SystemErrorText(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_FALSE(text.ends_with("\n") || text.ends_with("\r") || text.ends_with(" "))
            << code << ": " << text;
    }
    // A code with no system message gives an empty string rather than a placeholder text.
    EXPECT_EQ(SystemErrorText(0x3FFFFFF0), "");
}

// A missing privilege counts as denied, a missing path as not found, and cancellation and 0 count
// as neither.
TEST(ErrorCodesTest, Classes) {
    struct Case {
        int code;
        bool denied;
        bool notFound;
    };
    const Case cases[] = {
        {ERROR_ACCESS_DENIED, true, false},  {ERROR_PRIVILEGE_NOT_HELD, true, false},
        {ERROR_FILE_NOT_FOUND, false, true}, {ERROR_PATH_NOT_FOUND, false, true},
        {ERROR_CANCELLED, false, false},     {0, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsAccessDenied(c.code), c.denied) << c.code;
        EXPECT_EQ(IsNotFound(c.code), c.notFound) << c.code;
    }
    // err::kCancelled keeps the Win32 value, so it can be compared with raw error codes.
    EXPECT_EQ(err::kCancelled, 1223);
}

TEST(GuidTest, RegistryFormAndUnique) {
    // Braces, uppercase hex, the version digit 4 and a variant digit from 8 to B, the form of a
    // random GUID.
    const std::regex form(
        "\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string guid = NewGuidText();
        EXPECT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    // All 100 texts must differ.
    EXPECT_EQ(seen.size(), 100U);
}

TEST(ProgramPathsTest, ProgramAndUserFolders) {
    const std::string program = ProgramPath();
    EXPECT_TRUE(program.ends_with(".exe")) << program;
    EXPECT_TRUE(test::FileExists(program));
    const std::string directory = ProgramDirectory();
    // The directory ends in a backslash and is a prefix of the program path; the home folder uses
    // backslashes only.
    EXPECT_TRUE(directory.ends_with("\\")) << directory;
    EXPECT_TRUE(program.starts_with(directory));
    EXPECT_TRUE(UserSettingsDirectory().ends_with("\\Vaultmoor\\")) << UserSettingsDirectory();
    const std::string home = HomeDirectory();
    EXPECT_TRUE(test::FileExists(home)) << home;
    EXPECT_EQ(home.find('/'), std::string::npos) << home;
}

TEST(ProgramPathsTest, CreateDirectoriesMakesEveryLevel) {
    const test::WinTempDir temp;
    // Paths with or without a trailing backslash work, and repeating the call for folders that
    // already exist still gives true.
    EXPECT_TRUE(CreateDirectories(temp.PathOf("a\\b c\\d\xC3\xA9\\")));
    EXPECT_TRUE(CreateDirectories(temp.PathOf("a\\b c")));
    EXPECT_TRUE(test::FileExists(temp.PathOf("a\\b c\\d\xC3\xA9")));
    ASSERT_EQ(WriteWholeFile(temp.PathOf("file"), "x", 0644), 0);
    // A file on the way, or an empty path, gives false.
    EXPECT_FALSE(CreateDirectories(temp.PathOf("file\\below\\")));
    EXPECT_FALSE(CreateDirectories(""));
    // The long-path form, as the engine writes it.
    EXPECT_TRUE(CreateDirectories("\\\\?\\" + temp.PathOf("long\\form\\")));
    EXPECT_TRUE(test::FileExists(temp.PathOf("long\\form")));
}

TEST(SystemInfoTest, ComputerName) {
    const std::string name = ComputerName();
    EXPECT_FALSE(name.empty());
    // The computer name is at most 15 UTF-16 characters, the NetBIOS limit.
    EXPECT_LE(Utf8ToUtf16(name).size(), 15U);
    EXPECT_FALSE(HostName().empty());
}

TEST(SharedLibraryTest, LoadsSystemLibrariesAndReportsFailures) {
    SharedLibrary kernel("kernel32.dll");
    ASSERT_TRUE(kernel.IsLoaded()) << kernel.Error();
    void (*getTime)(FILETIME*) = nullptr;
    // A failed Resolve sets the pointer to null and puts the symbol name, then ": ", at the start
    // of Error().
    EXPECT_TRUE(kernel.Resolve("GetSystemTimeAsFileTime", getTime));
    EXPECT_FALSE(kernel.Resolve("NoSuchFunctionAnywhere", getTime));
    EXPECT_EQ(getTime, nullptr);
    EXPECT_TRUE(kernel.Error().starts_with("NoSuchFunctionAnywhere: ")) << kernel.Error();

    // A library that fails to load reports its name at the start of Error(), and Symbol then gives
    // null.
    SharedLibrary missing("no-such-library-vm.dll");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_TRUE(missing.Error().starts_with("no-such-library-vm.dll: ")) << missing.Error();
    EXPECT_EQ(missing.Symbol("x"), nullptr);
}

TEST(TextTest, AnsiCodePage) {
    // The expected bytes hold only for code page 1252, so other code pages skip the test.
    if (::GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page is " << ::GetACP();
    EXPECT_EQ(LocaleToUtf8("Gr\xFC\xDF \x80 plain"), "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC plain");
    EXPECT_EQ(LocaleToUtf8(""), "");
}

TEST(TextTest, CaseFoldingBeyondAscii) {
    struct Case {
        char32_t upper;
        char32_t lower;
    };
    // Uppercase letters beyond ASCII fold to lowercase; lowercase letters and 0xD7FF stay as they
    // are.
    const Case cases[] = {{U'A', U'a'},           {U'z', U'z'},           {0xC4, 0xE4} /* Ä */,
                          {0x3A3, 0x3C3} /* Σ */, {0x41F, 0x43F} /* П */, {0xD7FF, 0xD7FF}};
    for (const Case& c : cases)
        EXPECT_EQ(FoldLower(c.upper), c.lower) << static_cast<unsigned>(c.upper);
    EXPECT_EQ(CompareNoCase("\xC3\x84rger \xCE\xA3", "\xC3\xA4RGER \xCF\x83"), 0);
    // "a" sorts before "B" even though 'B' comes before 'a' in ASCII, so the comparison also
    // ignores case when ordering.
    EXPECT_LT(CompareNoCase("a", "B"), 0);
}

TEST(WholeFileWriterTest, ReplacesTheFileWithoutLeftovers) {
    const test::WinTempDir temp;
    const std::string path = temp.PathOf("set tings.ini");
    ASSERT_EQ(WriteWholeFile(path, "first", 0644), 0);
    // The second content is shorter and holds a null byte; it must replace the first content
    // entirely.
    ASSERT_EQ(WriteWholeFile(path, std::string("second\0x", 8), 0644), 0);
    EXPECT_EQ(ReadAll(path), std::string("second\0x", 8));
    WIN32_FIND_DATAW entry{};
    int count = 0;
    const HANDLE find = ::FindFirstFileW(WideText(temp.PathOf("*")).c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        // Entries starting with '.' are skipped, so the count of one shows that no temporary file
        // was left behind.
        count += entry.cFileName[0] != L'.';
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    EXPECT_EQ(count, 1);

    const std::string locked = temp.PathOf("read only");
    // A mode without write bits, such as 0444, sets the read-only attribute.
    ASSERT_EQ(WriteWholeFile(locked, "x", 0444), 0);
    EXPECT_NE(::GetFileAttributesW(WideText(locked).c_str()) & FILE_ATTRIBUTE_READONLY, 0U);
    // A missing parent folder gives ERROR_PATH_NOT_FOUND, and writing onto a directory fails with
    // some nonzero error.
    EXPECT_EQ(WriteWholeFile(temp.PathOf("missing\\file"), "x", 0644), ERROR_PATH_NOT_FOUND);
    EXPECT_NE(WriteWholeFile(temp.Path(), "x", 0644), 0);
}

TEST(SoundTest, NoWaveFileIsNotPlayed) {
    const test::WinTempDir temp;
    ASSERT_EQ(WriteWholeFile(temp.PathOf("noise.wav"), "not a wave file", 0644), 0);
    EXPECT_FALSE(PlaySoundFile(temp.PathOf("noise.wav")));
    // A missing file gives false even when a callback returning false is passed.
    EXPECT_FALSE(PlaySoundFile(temp.PathOf("missing.wav"), [] { return false; }));
}

TEST(SoundTest, WaveFilesAreReadUnderAnyName) {
    const test::WinTempDir temp;
    // One second of 8 kHz, 8-bit mono silence.
    std::string wave = "RIFF";
    // The helpers append values in little-endian byte order, as RIFF requires.
    const auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wave += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto le16 = [&](std::uint16_t v) {
        wave += static_cast<char>(v & 0xFF);
        wave += static_cast<char>(v >> 8);
    };
    // The RIFF size counts the 36 header bytes after it plus the 8000 data bytes.
    le32(36 + 8000);
    wave += "WAVEfmt ";
    // The format chunk is 16 bytes: PCM, one channel, 8000 samples and 8000 bytes per second,
    // 1-byte blocks of 8 bits.
    le32(16);
    le16(1);
    le16(1);
    le32(8000);
    le32(8000);
    le16(1);
    le16(8);
    wave += "data";
    le32(8000);
    // 0x80 is the silent midpoint of unsigned 8-bit samples; 8000 bytes at 8000 bytes per second
    // give the expected 1000 ms.
    wave += std::string(8000, '\x80');
    const std::string path = temp.PathOf(
        "Gl\xC3\xB6"
        "ckchen \xE2\x82\xAC.wav");
    ASSERT_EQ(WriteWholeFile(path, wave, 0644), 0);
    const auto duration = WaveDuration(path);
    ASSERT_TRUE(duration.has_value());
    EXPECT_EQ(duration->count(), 1000);
}

// Only the questions: the power state itself is never changed here.
TEST(PowerTest, AnswersWithoutChangingAnything) {
    const std::unique_ptr<PowerManager> power = CreateSystemPowerManager();
    ASSERT_NE(power, nullptr);
    const bool canPowerOff = power->CanPowerOff();
    // Asking twice must give the same answer.
    EXPECT_EQ(power->CanPowerOff(), canPowerOff);
    // Standby and hibernation need the same privilege as powering off.
    if (!canPowerOff) {
        EXPECT_FALSE(power->CanSuspend());
        EXPECT_FALSE(power->CanHibernate());
    }
    // ApplyPowerState is called only with 0 here.
    ApplyPowerState(0, *power);
}

}  // namespace
}  // namespace vm
