/*
 * Tests CProcess, command-line quoting, FindProgram and StartCommand by starting the test
 * executable itself as the child. A static initializer checks VM_PROCESS_TEST_CHILD before the
 * tests start; when it is set, the process performs the named role and exits without running any
 * test. The fixture sets the variable through Role before a start, the child inherits it, and
 * TearDown clears it. Run feeds the input, drains both pipes until ReadOutput stops, waits up to
 * 30 seconds, and returns the exit code or the negated start error.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/program_paths.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide_text.h"
#include "windows_test_support.h"

namespace vm {
namespace {

// The test program doubles as the child of these tests: with this variable
// set it acts before the tests start and ends.
constexpr wchar_t kChildVariable[] = L"VM_PROCESS_TEST_CHILD";

// echo: writes its arguments, one per line, in UTF-8; cat: copies its
// input to its output; exit: ends with the code of its argument; sleep:
// sleeps for ever.
int RunAsChild(const std::wstring& role) {
    int count = 0;
    // The arguments are re-parsed from the wide command line, so they arrive in UTF-16 whatever
    // the code page; argv[0] is the program, so each role reads from index 1.
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (role == L"echo") {
        for (int i = 1; i < count; ++i)
            std::printf("[%s]\n", Utf8Text(argv[i]).c_str());
        return 0;
    }
    if (role == L"cat") {
        // Copying ends only at end of input; the fixed text on standard error and the exit code 3
        // let the test tell both streams and the code apart.
        for (int c = std::getchar(); c != EOF; c = std::getchar())
            std::putchar(c);
        std::fputs("to errors", stderr);
        return 3;
    }
    if (role == L"exit")
        return count > 1 ? std::stoi(Utf8Text(argv[1])) : 0;
    if (role == L"sleep")
        ::Sleep(INFINITE);
    return 99;
}

// Runs during static initialization, before the test framework's main, so a child ends here and
// never runs the tests.
const bool kChildDone = [] {
    wchar_t role[16] = {};
    if (::GetEnvironmentVariableW(kChildVariable, role, 16) == 0)
        return false;
    std::fflush(stdout);
    // The role's result becomes the process exit code that the parent reads through ExitCode.
    std::exit(RunAsChild(role));
}();

class ProcessTest : public ::testing::Test {
protected:
    // Clearing the variable keeps children of later tests from inheriting a stale role.
    void TearDown() override { ::SetEnvironmentVariableW(kChildVariable, nullptr); }

    static void Role(const wchar_t* role) { ::SetEnvironmentVariableW(kChildVariable, role); }

    // Runs the child with pipes; its exit code, output and errors.
    static int Run(const std::vector<std::string>& arguments, std::string& output,
                   std::string& errors, std::string_view input = {}) {
        CProcess process;
        const int started =
            process.Start(ProgramPath(), arguments, {}, CProcess::Streams::kPipes, input);
        // Negating the start error keeps it apart from the child's own non-negative exit codes.
        if (started != 0)
            return -started;
        while (process.ReadOutput(5000, output, errors)) {
        }
        // A hung child fails the test after 30 seconds instead of blocking it.
        EXPECT_TRUE(process.Wait(std::chrono::seconds(30)));
        return process.ExitCode();
    }
};

// Arguments without blanks, tabs or quotes stay as they are, and an empty one becomes "". A quote
// is escaped and the backslashes before it are doubled: two backslashes then a quote become five
// backslashes then the quote, 2×2 plus one. Trailing backslashes are doubled only when the
// argument gets quotes, so they do not escape the closing quote.
TEST(CommandLineTest, ArgumentsAreQuotedAsTheRunTimeReadsThem) {
    struct Case {
        const wchar_t* argument;
        const wchar_t* quoted;
    };
    const Case cases[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"two words", L"\"two words\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\dir with space\\", L"\"C:\\dir with space\\\\\""},
        {L"C:\\no\\space\\", L"C:\\no\\space\\"},
        {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
        {L"tab\there", L"\"tab\there\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteCommandLineArgument(c.argument), c.quoted) << Utf8Text(c.argument);
}

// Each argument goes through quoting and the child's parsing and must come back byte for byte,
// including shell characters, which nothing expands, and a multi-byte UTF-8 string.
TEST_F(ProcessTest, ArgumentsArriveUnchanged) {
    Role(L"echo");
    const std::vector<std::string> arguments = {
        "plain",
        "",
        "two words",
        "say \"hi\"",
        "C:\\dir with space\\",
        "trailing\\\\",
        "a\\\\\"b",
        "%PATH% ^& | < > $HOME",
        "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80",
    };
    std::string output;
    std::string errors;
    ASSERT_EQ(Run(arguments, output, errors), 0) << errors;
    std::string expected;
    for (const std::string& argument : arguments)
        expected += "[" + argument + "]\n";
    // The child's standard output is in text mode.
    std::string unixOutput;
    // Dropping every carriage return turns the child's text-mode "\r\n" line ends back into "\n".
    for (char c : output) {
        if (c != '\r')
            unixOutput += c;
    }
    EXPECT_EQ(unixOutput, expected);
}

TEST_F(ProcessTest, InputIsReadAndBothStreamsComeBack) {
    Role(L"cat");
    std::string output;
    std::string errors;
    // The exit code 3 and the separate error text show that input went in and both pipes were read
    // apart.
    EXPECT_EQ(Run({}, output, errors, "line one\nline two\n"), 3);
    EXPECT_NE(output.find("line two"), std::string::npos) << output;
    EXPECT_EQ(errors, "to errors");
}

TEST_F(ProcessTest, ExitCodesAndWorkingDirectory) {
    Role(L"exit");
    // Codes beyond 0 and 1, such as 160 and err::kCancelled's 1223, must pass through unchanged.
    for (const int code : {0, 1, 160, 1223}) {
        std::string output;
        std::string errors;
        EXPECT_EQ(Run({std::to_string(code)}, output, errors), code);
    }
    const test::WinTempDir temp;
    CProcess process;
    // The role is still exit, so the argument "7" becomes the exit code; the working directory has
    // a blank in its name, and a normal exit reports signal 0.
    ASSERT_EQ(process.Start(ProgramPath(), {"7"}, temp.Path(), CProcess::Streams::kSilent), 0);
    EXPECT_TRUE(process.Wait(std::chrono::seconds(30)));
    EXPECT_EQ(process.ExitCode(), 7);
    EXPECT_EQ(process.Signal(), 0);
}

TEST_F(ProcessTest, WaitLimitsAndKill) {
    Role(L"sleep");
    CProcess process;
    ASSERT_EQ(process.Start(ProgramPath(), {}, {}, CProcess::Streams::kSilent), 0);
    EXPECT_TRUE(process.IsRunning());
    EXPECT_GT(process.Id(), 0);
    // A zero limit only polls; both limits expire while the child sleeps, so Wait returns false.
    EXPECT_FALSE(process.Wait(std::chrono::milliseconds(0)));
    EXPECT_FALSE(process.Wait(std::chrono::milliseconds(250)));
    int asked = 0;
    // The callback is polled during an unlimited wait, and the wait ends when it returns true; the
    // count shows it was asked exactly three times.
    EXPECT_FALSE(process.Wait(CProcess::kNoLimit, [&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);
    process.Suspend();
    process.Resume();
    EXPECT_TRUE(process.IsRunning());
    process.Kill();
    EXPECT_FALSE(process.IsRunning());
    // After Kill, the process reports signal 9, the exit code 128 + 9 = 137 and the id -1.
    EXPECT_EQ(process.Signal(), 9);
    EXPECT_EQ(process.ExitCode(), 128 + 9);
    EXPECT_EQ(process.Id(), -1);
}

// An empty name and an unknown bare name both give ERROR_FILE_NOT_FOUND; a full path to a missing
// file gives some nonzero error. The same object is reused across failed starts and is never left
// running.
TEST_F(ProcessTest, MissingProgramsFailAtTheStart) {
    CProcess process;
    EXPECT_EQ(process.Start("", {}, {}), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(process.Start("no-such-program-vm", {}, {}), ERROR_FILE_NOT_FOUND);
    const test::WinTempDir temp;
    EXPECT_NE(process.Start(temp.PathOf("missing.exe"), {}, {}), 0);
    EXPECT_FALSE(process.IsRunning());
}

// A bare name is found on PATH with or without ".exe", an unknown name gives an empty string, and
// a path with a directory where the program is absent also gives an empty string.
TEST(FindProgramTest, FindsExecutablesInThePath) {
    const std::string found = FindProgram("cmd");
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(found.ends_with("cmd.exe")) << found;
    EXPECT_EQ(FindProgram("cmd.exe"), found);
    EXPECT_EQ(FindProgram("no-such-program-vm"), "");
    EXPECT_EQ(FindProgram("C:\\Windows\\cmd"), "");
}

TEST_F(ProcessTest, ShellStartsAProgramWithParametersAsTheyAre) {
    Role(L"exit");
    CProcess process;
    // The parameter string is passed as one piece, not split and quoted like Start's argument
    // list.
    ASSERT_EQ(StartCommand(process, ProgramPath(), "42", {}), 0);
    ASSERT_TRUE(process.Wait(std::chrono::seconds(30)));
    EXPECT_EQ(process.ExitCode(), 42);

    // A command relative to its working directory.
    const test::WinTempDir temp;
    // The final TRUE makes the copy fail if the target exists, which cannot happen in a fresh
    // temporary directory.
    ASSERT_TRUE(::CopyFileW(WideText(ProgramPath()).c_str(),
                            WideText(temp.PathOf("child copy.exe")).c_str(), TRUE));
    // The bare command is resolved against the given working directory, and its name holds a
    // blank.
    ASSERT_EQ(StartCommand(process, "child copy.exe", "5", temp.Path()), 0);
    ASSERT_TRUE(process.Wait(std::chrono::seconds(30)));
    EXPECT_EQ(process.ExitCode(), 5);

    EXPECT_NE(StartCommand(process, temp.PathOf("missing.exe"), {}, {}), 0);
    // An empty command fails with ERROR_FILE_NOT_FOUND instead of starting anything.
    EXPECT_EQ(StartCommand(process, {}, {}, {}), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace vm
