/*
 * Tests SharedLibrary against the C library and a library name that exists nowhere. Resolve fills
 * a typed function pointer, Symbol returns a raw one, and Error holds the last failure text.
 * Moving hands the loaded library to the target and leaves the source unloaded.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace vm {
namespace {

// The C library is always there to load.
constexpr const char* kPresent = "libc.so.6";
constexpr const char* kMissing = "libvm-no-such-library.so.0";

TEST(SharedLibraryTest, ResolvesTheFunctionsOfALoadedLibrary) {
    SharedLibrary library(kPresent);
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    EXPECT_EQ(library.Error(), "");

    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(library.Resolve("strlen", length)) << library.Error();
    EXPECT_EQ(length("vault"), 5u);

    // Preset to non-null to show that a failed Resolve clears it; the library stays loaded and
    // Error names the symbol.
    decltype(&std::strlen) missing = length;
    EXPECT_FALSE(library.Resolve("vm_no_such_symbol", missing));
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(library.Error().find("vm_no_such_symbol"), std::string::npos) << library.Error();
    EXPECT_TRUE(library.IsLoaded());
}

TEST(SharedLibraryTest, AMissingLibraryResolvesNothingAndSaysWhy) {
    SharedLibrary library(kMissing);
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_NE(library.Error().find(kMissing), std::string::npos) << library.Error();
    EXPECT_EQ(library.Symbol("strlen"), nullptr);
    EXPECT_FALSE(library.Error().empty());

    // A default-constructed object is neither loaded nor in error.
    const SharedLibrary none;
    EXPECT_FALSE(none.IsLoaded());
    EXPECT_EQ(none.Error(), "");
}

TEST(SharedLibraryTest, MovingPassesTheLibraryOn) {
    SharedLibrary first(kPresent);
    SharedLibrary second(std::move(first));
    EXPECT_FALSE(first.IsLoaded());
    ASSERT_TRUE(second.IsLoaded());
    EXPECT_NE(second.Symbol("strlen"), nullptr);

    SharedLibrary third(kMissing);
    // Move assignment over a library that failed to load.
    third = std::move(second);
    EXPECT_FALSE(second.IsLoaded());
    ASSERT_TRUE(third.IsLoaded());
    EXPECT_NE(third.Symbol("strlen"), nullptr);
}

}  // namespace
}  // namespace vm
