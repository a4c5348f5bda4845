#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"

namespace vm {
namespace {

// The shared libraries `program` names in its ELF dynamic section (the
// NEEDED entries `readelf -d` lists).
std::vector<std::string> NeededLibraries(const std::string& readelf, const std::string& program) {
    CProcess process;
    EXPECT_EQ(process.Start(readelf, {"-d", "-W", program}, {}, CProcess::Streams::kPipes), 0);
    std::string output;
    std::string errors;
    while (process.ReadOutput(1000, output, errors)) {
    }
    EXPECT_TRUE(process.Wait(CProcess::kNoLimit));
    EXPECT_EQ(process.ExitCode(), 0) << errors;

    // " 0x0000000000000001 (NEEDED)  Shared library: [libc.so.6]"
    std::vector<std::string> needed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(NEEDED)") == std::string::npos)
            continue;
        const auto open = line.find('[');
        const auto close = line.rfind(']');
        if (open != std::string::npos && close != std::string::npos && close > open)
            needed.push_back(line.substr(open + 1, close - open - 1));
    }
    return needed;
}

// libcurl and libsystemd, with everything they pull in, cost several MiB of
// memory at every start; they are loaded only when mail is sent or the power
// state changes.
TEST(CliLibrariesTest, ProgramDoesNotNeedLibcurlOrLibsystemdAtStart) {
    const std::string readelf = FindProgram("readelf");
    if (readelf.empty())
        GTEST_SKIP() << "readelf (binutils) is not installed";

    const std::vector<std::string> needed = NeededLibraries(readelf, VM_CLI_PATH);
    ASSERT_FALSE(needed.empty()) << "no NEEDED entries read from " << VM_CLI_PATH;
    for (const std::string& library : needed) {
        EXPECT_FALSE(library.starts_with("libcurl")) << library;
        EXPECT_FALSE(library.starts_with("libsystemd")) << library;
    }
}

}  // namespace
}  // namespace vm
