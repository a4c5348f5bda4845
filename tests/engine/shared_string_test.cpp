/*
 * Checks CSharedString, whose copies point at one shared text: copies and moves keep the source's
 * data pointer, every empty form reads as an empty C string, and four threads copying and moving
 * one string at once leave its text whole.
 */
#include "engine/shared_string.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vm {
namespace {

TEST(SharedStringTest, CopiesShareTheTextAndReadLikeStrings) {
    const std::string text = "/home/user/documents/a rather long file name.txt";
    const CSharedString original(text);
    CSharedString copy = original;
    // Equal pointers, not just equal text, show that copying shares the characters.
    EXPECT_EQ(copy.data(), original.data());
    EXPECT_EQ(copy.View(), text);
    EXPECT_EQ(copy.size(), text.size());
    EXPECT_EQ(copy.c_str()[text.size()], '\0');
    // Offset 1 skips the leading '/', so four characters give "home".
    EXPECT_EQ(copy.substr(1, 4), "home");
    EXPECT_EQ(copy + "!", text + "!");
    EXPECT_EQ("at " + copy, "at " + text);
    EXPECT_TRUE(copy == original);
    EXPECT_TRUE(copy == std::string_view(text));
    EXPECT_LT(CSharedString("a"), CSharedString("b"));

    CSharedString moved = std::move(copy);
    EXPECT_EQ(moved.data(), original.data());
    copy = moved;  // a moved-from string can be assigned again
    EXPECT_EQ(copy.View(), text);
    // Self-assignment must leave the text in place.
    copy = copy;
    EXPECT_EQ(copy.View(), text);
    copy = CSharedString("other");
    EXPECT_EQ(copy.View(), "other");
    EXPECT_EQ(original.View(), text);
}

TEST(SharedStringTest, EmptyStringsNeedNoText) {
    // Default-made, made from "" and made from an empty std::string must all behave alike.
    const CSharedString cases[] = {CSharedString(), CSharedString(""),
                                   CSharedString(std::string())};
    for (const CSharedString& empty : cases) {
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(empty.size(), 0u);
        EXPECT_STREQ(empty.c_str(), "");
        EXPECT_EQ(empty.View(), "");
    }
}

// The lists of a run are read by more than one thread; copies made and
// dropped at the same time must keep the count right.
TEST(SharedStringTest, CopiesInSeveralThreadsKeepTheTextAlive) {
    const CSharedString shared(std::string(100, 'x'));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 10000; ++i) {
                CSharedString copy = shared;
                // Each pass raises and lowers the shared count from several threads at once.
                CSharedString other = std::move(copy);
                // A failing ASSERT only returns from this lambda, ending that thread's loop.
                ASSERT_EQ(other.size(), 100u);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.View(), std::string(100, 'x'));
}

}  // namespace
}  // namespace vm
