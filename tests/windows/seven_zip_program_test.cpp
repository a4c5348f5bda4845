// Where the Windows program finds 7-Zip: 7z.exe on PATH (after a copy
// beside the program), else where the 7-Zip installer puts it.

#include "platform/seven_zip_program.h"

#include <gtest/gtest.h>

#include "support/apps_scoped_env.h"
#include "windows_test_support.h"

namespace vm {
namespace {

TEST(SevenZipProgram, IsFoundAsSevenZipExeOnPathAndNamedInTheMessage) {
    test::WinTempDir dir;
    {
        const HANDLE file = CreateFileW(WideText(dir.PathOf("7z.exe")).c_str(), GENERIC_WRITE, 0,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    {
        test::ScopedEnvVariable path("PATH", dir.Path());
        EXPECT_EQ(FindSevenZipProgram(), dir.PathOf("7z.exe"));
    }
    {
        // A directory named 7z.exe is no program.
        test::WinTempDir other;
        ASSERT_TRUE(CreateDirectoryW(WideText(other.PathOf("7z.exe")).c_str(), nullptr));
        test::ScopedEnvVariable path("PATH", other.Path());
        const std::string found = FindSevenZipProgram();
        EXPECT_NE(found, other.PathOf("7z.exe"));
        if (!found.empty()) {
            EXPECT_NE(found.find("7-Zip\\7z.exe"), std::string::npos) << found;
        }
    }
    EXPECT_NE(SevenZipMissingText().find("7z.exe"), std::string::npos);
}

}  // namespace
}  // namespace vm
