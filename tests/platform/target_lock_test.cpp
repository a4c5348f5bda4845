#include "platform/target_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/directory_stack.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// The lock tells which directory it holds, so a run can make sure that it
// is the one it checked, whatever the path has led to since.
TEST(TargetLock, HoldsTheDirectoryThePathLedTo) {
    TempDir dir;
    const std::string target = dir.MakeDir("target");
    DirectoryId expected;
    ASSERT_EQ(PathDirectoryIdentity(target, expected), 0);

    CTargetLock lock;
    EXPECT_FALSE(lock.Identity().Known());
    ASSERT_EQ(lock.TryLock(target), 0);
    EXPECT_EQ(lock.Identity(), expected);
    lock.Release();
    EXPECT_FALSE(lock.Identity().Known());
}

}  // namespace
}  // namespace vm
