/*
 * Checks desktop shortcuts for a job. CDesktopLink builds the link's file name, working directory,
 * arguments and file content, and WriteDesktopLink writes that content to a path. The written .lnk
 * is then read back through the shell's own link object, so the checks go through the system's
 * reader and not the code under test. Further tests cover replacing an existing link, failing in a
 * missing directory, and the path that UserDesktopDirectory reports.
 */
#include "presentation/options/desktop_link.h"

#include <gtest/gtest.h>
#include <windows.h>
// These need windows.h before them.
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "base/string_table.h"
#include "platform/desktop_link_file.h"
#include "platform/win32/com_scope.h"
#include "platform/win32/wide_text.h"
#include "windows_test_support.h"

namespace vm {
namespace {

// What a shell link file holds, read back through the shell.
struct ShellLinkContent {
    std::string path;
    std::string arguments;
    std::string workingDirectory;
    std::string description;
    std::string iconPath;
    // Stays -1 only when the shell never gives a value back.
    int iconIndex = -1;
    int showCommand = -1;
};

// Fills `content` from the link file at `file` and returns false if any shell call fails. Each
// step runs only while all the steps before it have succeeded.
bool ReadShellLink(const std::string& file, ShellLinkContent& content) {
    const ComScope com;
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* persist = nullptr;
    bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
    ok = ok && SUCCEEDED(persist->Load(WideText(file).c_str(), STGM_READ));
    // One zeroed buffer of INFOTIPSIZE characters is reused for every string read, and each value
    // is converted to UTF-8 right after its read.
    wchar_t buffer[INFOTIPSIZE] = {};
    // The raw path: no resolving of a target that does not exist.
    ok = ok && SUCCEEDED(link->GetPath(buffer, INFOTIPSIZE, nullptr, SLGP_RAWPATH));
    content.path = Utf8Text(buffer);
    ok = ok && SUCCEEDED(link->GetArguments(buffer, INFOTIPSIZE));
    content.arguments = Utf8Text(buffer);
    ok = ok && SUCCEEDED(link->GetWorkingDirectory(buffer, INFOTIPSIZE));
    content.workingDirectory = Utf8Text(buffer);
    ok = ok && SUCCEEDED(link->GetDescription(buffer, INFOTIPSIZE));
    content.description = Utf8Text(buffer);
    int index = -1;
    ok = ok && SUCCEEDED(link->GetIconLocation(buffer, INFOTIPSIZE, &index));
    content.iconPath = Utf8Text(buffer);
    content.iconIndex = index;
    ok = ok && SUCCEEDED(link->GetShowCmd(&content.showCommand));
    // `persist` is still null when QueryInterface failed, so it is released only if it was
    // obtained.
    if (persist != nullptr)
        persist->Release();
    link->Release();
    return ok;
}

TEST(ShellLinkTest, TheLinkStartsTheProgramWithTheQuotedJob) {
    const test::WinTempDir temp;
    const std::string program = "C:\\Program Files\\Vault moor\\Vaultmoor.exe";
    const std::string job = temp.PathOf("My Jobs\\Weekly backup.vmj");
    DesktopLinkOptions options;
    options.quiet = true;
    options.setPowerState = true;
    options.powerState = DesktopLinkOptions::kPowerOff;
    // -b comes from the backup option, which is on unless turned off (see the next test). -q comes
    // from `quiet` and -po from power off. The job path is quoted because it holds spaces.
    const CDesktopLink link(program, job, options);
    EXPECT_EQ(link.FileName(), "Weekly backup.lnk");
    EXPECT_EQ(link.WorkingDirectory(), "C:\\Program Files\\Vault moor\\");
    EXPECT_EQ(link.Arguments(), " -b -q -po \"" + job + "\"");

    const std::string file = temp.PathOf(link.FileName());
    ASSERT_EQ(WriteDesktopLink(file, link.File()), 0);
    ShellLinkContent content;
    ASSERT_TRUE(ReadShellLink(file, content));
    EXPECT_EQ(content.path, program);
    EXPECT_EQ(content.arguments, link.Arguments());
    EXPECT_EQ(content.workingDirectory, "C:\\Program Files\\Vault moor\\");
    // The description is the run text formatted with the job's name, followed by the power-down
    // text.
    EXPECT_EQ(content.description, FormatText(TextId::kLinkDescriptionRun, "Weekly backup") +
                                       std::string(LoadText(TextId::kLinkDescriptionPowerDown)));
    EXPECT_EQ(content.iconPath, program);
    // The icon is taken from the program itself, at index 1.
    EXPECT_EQ(content.iconIndex, 1);
    // The file format keeps only normal, maximised and minimised windows:
    // "as it is" (5) may come back as normal.
    EXPECT_TRUE(content.showCommand == SW_SHOW || content.showCommand == SW_SHOWNORMAL)
        << content.showCommand;
}

TEST(ShellLinkTest, CreatingTheLinkAgainReplacesIt) {
    const test::WinTempDir temp;
    const std::string program = "C:\\Vaultmoor\\Vaultmoor.exe";
    const std::string job = "D:\\Jobs\\Daily \xC3\xBC.vmj";
    DesktopLinkOptions openOnly;
    openOnly.backup = false;
    const std::string file = temp.PathOf("Daily \xC3\xBC.lnk");
    // The first write uses the default options and the second turns backup off, so the second link
    // must replace the first completely.
    ASSERT_EQ(WriteDesktopLink(file, CDesktopLink(program, job, {}).File()), 0);
    ASSERT_EQ(WriteDesktopLink(file, CDesktopLink(program, job, openOnly).File()), 0);
    ShellLinkContent content;
    ASSERT_TRUE(ReadShellLink(file, content));
    // With backup off, no -b and no other option is written: only a space and the quoted job path
    // remain.
    EXPECT_EQ(content.arguments, " \"" + job + "\"");
    EXPECT_EQ(content.description, FormatText(TextId::kLinkDescriptionOpen, "Daily \xC3\xBC"));
}

TEST(ShellLinkTest, AnUnwritablePlaceFails) {
    const test::WinTempDir temp;
    const CDesktopLink link("C:\\Vaultmoor\\Vaultmoor.exe", "D:\\a.vmj", {});
    // The directory "missing" does not exist, so the write must report a nonzero error.
    EXPECT_NE(WriteDesktopLink(temp.PathOf("missing\\a.lnk"), link.File()), 0);
}

TEST(ShellLinkTest, TheDesktopIsAFullPath) {
    const std::string desktop = UserDesktopDirectory();
    ASSERT_GE(desktop.size(), 3U);
    // A full path starts with a drive letter and colon or with a UNC "\\\\" prefix, and it carries
    // no trailing backslash.
    EXPECT_TRUE(desktop[1] == ':' || desktop.starts_with("\\\\")) << desktop;
    EXPECT_NE(desktop.back(), '\\');
    EXPECT_TRUE(test::FileExists(desktop));
}

}  // namespace
}  // namespace vm
