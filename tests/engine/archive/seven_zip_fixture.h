#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/archive/seven_zip_engine.h"
#include "platform/seven_zip_program.h"
#include "support/apps_scoped_env.h"
#include "support/temp_dir.h"

// Ends a test that needs the real 7-Zip when `program` is empty: a failure
// where the test machines install 7zz, a skip on Windows, which has no 7zz
// build on them.
#ifdef _WIN32
#define VM_REQUIRE_SEVEN_ZIP(program) \
    if ((program).empty())            \
    GTEST_SKIP() << "the real 7-Zip is needed; " << vm::SevenZipMissingText()
#else
#define VM_REQUIRE_SEVEN_ZIP(program) ASSERT_FALSE((program).empty()) << vm::SevenZipMissingText()
#endif

namespace vm {

// The real 7-Zip over a fresh tree with src/, target/ and tmp/; the system's
// temporary directory is tmp/ for the length of a test, so list files land
// there.
template <class Base = ::testing::Test>
class SevenZipFixture : public Base {
protected:
    void SetUp() override {
        program_ = FindSevenZipProgram();
        VM_REQUIRE_SEVEN_ZIP(program_);
        for (const char* dir : {"src", "target", "tmp"})
            std::filesystem::create_directories(temp_.PathOf(dir));
        tmpDir_.emplace(test::kTempDirVariable, temp_.PathOf("tmp"));
        engine_ = std::make_unique<CSevenZipEngine>(program_);
    }

    std::string program_;
    TempDir temp_{"vm_7zip_"};
    std::optional<test::ScopedEnvVariable> tmpDir_;
    std::unique_ptr<CSevenZipEngine> engine_;
};

}  // namespace vm
