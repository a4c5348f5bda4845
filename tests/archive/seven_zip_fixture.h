#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "archive/seven_zip_engine.h"
#include "archive/seven_zip_program.h"
#include "support/temp_dir.h"

namespace vm {

// The real 7-Zip over a fresh tree with src/, target/ and tmp/; TMPDIR
// points to tmp/ for the length of a test, so list files land there.
template <class Base = ::testing::Test>
class SevenZipFixture : public Base {
protected:
    void SetUp() override {
        program_ = FindSevenZipProgram();
        ASSERT_FALSE(program_.empty()) << SevenZipMissingText();
        for (const char* dir : {"src", "target", "tmp"})
            std::filesystem::create_directories(temp_.PathOf(dir));
        if (const char* old = getenv("TMPDIR"))
            oldTmpDir_ = old;
        setenv("TMPDIR", temp_.PathOf("tmp").c_str(), 1);
        engine_ = std::make_unique<CSevenZipEngine>(program_);
    }
    void TearDown() override {
        if (oldTmpDir_)
            setenv("TMPDIR", oldTmpDir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    std::string program_;
    TempDir temp_{"vm_7zip_"};
    std::optional<std::string> oldTmpDir_;
    std::unique_ptr<CSevenZipEngine> engine_;
};

}  // namespace vm
