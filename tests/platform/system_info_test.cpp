/*
 * Checks that the computer name is the start of the host name, cut to at most fifteen UTF-16
 * units, or the whole host name when it is shorter.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text_convert.h"

namespace vm {
namespace {

TEST(SystemInfo, ComputerNameKeepsFifteenUtf16Units) {
    const std::string host = HostName();
    ASSERT_FALSE(host.empty());
    const std::string computer = ComputerName();
    EXPECT_EQ(host.rfind(computer, 0), 0u);
    EXPECT_LE(Utf8ToUtf16(computer).size(), 15u);
    EXPECT_EQ(computer.size(), std::min<size_t>(host.size(), 15));  // host names are ASCII
}

}  // namespace
}  // namespace vm
