/*
 * Tests for CopyFileWithProgress, IsTemporaryCopyName and RemoveStaleTemporaryCopies, each in a
 * fresh directory made by mkdtemp. Where mounting is allowed, a tmpfs of 1 MiB is mounted inside
 * that directory as a second, small file system. A test writes source files with the helpers below
 * and calls the copy, with or without a progress callback that answers kContinue or kStop. It then
 * checks the target's bytes, mode, times and user attributes, and lists the directory to prove
 * that no temporary file is left behind. TearDown unmounts before it removes the tree, so that the
 * mount point can go with the rest.
 */
#include "platform/file_copy.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/error_codes.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// The same seed always gives the same bytes, so a test can rebuild content it wrote earlier. Each
// 32-bit draw of the generator is narrowed to its low byte.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// The stream truncates, so a shorter write replaces a longer file completely. The ASSERT returns
// only from this helper, not from the calling test.
void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::ssize(bytes));
    ASSERT_TRUE(out.good()) << path;
}

// Reads the whole file in binary mode. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The iterator skips "." and "..". The tests compare this set before and after a copy, so a
// leftover temporary file or a stray new entry makes the check fail.
std::set<std::string> Names(const std::string& directory) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// lstat describes a symbolic link itself rather than what it points to, which is how the tests see
// whether a link was replaced or followed.
struct stat LinkInfo(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Returns "<missing>" when the attribute cannot be read, so an absent attribute is told apart from
// one whose value is empty. Values longer than the 256-byte buffer also read as missing.
std::string UserAttribute(const std::string& path, const std::string& name) {
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value, sizeof value);
    return size < 0 ? "<missing>" : std::string(value, static_cast<size_t>(size));
}

class FileCopyTest : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX in place. dir_ ends in '/', so tests build paths by simply
    // appending names.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vm_copy_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
    }
    // A mounted tmpfs is unmounted first, because its mount point lies inside dir_.
    void TearDown() override {
        if (!mounted_.empty())
            ::umount(mounted_.c_str());
        fs::remove_all(dir_);
    }

    // A directory on a tmpfs of 1 MiB, or an empty text with the reason in
    // `why` when this machine does not allow mounting.
    std::string SmallTmpfs(std::string& why) {
        // Mounting usually needs privileges. On failure, `why` gets the errno text and the caller
        // decides whether to skip the test or run only the same-file-system part.
        const std::string mountPoint = dir_ + "small";
        fs::create_directory(mountPoint);
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
            why = "mounting a tmpfs is not allowed here: " + std::string(std::strerror(errno));
            return {};
        }
        // Only one mount is remembered, so each test may call this only once.
        mounted_ = mountPoint;
        return mountPoint + "/";
    }

    std::string dir_;
    std::string mounted_;
};

// 300 KiB + 7 is odd, so the copy cannot end on a whole block. The xattrs, mode and mtime set
// below are each checked on the copy.
TEST_F(FileCopyTest, CopyKeepsContentTimeModeAndUserAttributes) {
    const std::string source = dir_ + "source.bin";
    const std::string content = RandomBytes(300 * 1024 + 7, 1);
    WriteFile(source, content);
    ASSERT_EQ(::setxattr(source.c_str(), "user.comment", "kept", 4, 0), 0);
    // A zero-length value has to arrive as "", not as "<missing>".
    ASSERT_EQ(::setxattr(source.c_str(), "user.empty", "", 0, 0), 0);
    // Set-user-ID must not reach a copy that root may own.
    ASSERT_EQ(::chmod(source.c_str(), 04750), 0);
    // UTIME_OMIT leaves the access time alone. The write time carries nanoseconds, so the check
    // also catches a copy that keeps only whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'500'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    // The copy is tried once on the source's own file system, and again on the tmpfs when the
    // mount succeeds.
    std::vector<std::string> targetDirs = {dir_ + "same/"};
    fs::create_directory(targetDirs[0]);
    std::string why;
    if (const std::string tmpfs = SmallTmpfs(why); !tmpfs.empty())
        targetDirs.push_back(tmpfs);  // another file system: no copy_file_range
    for (const std::string& targetDir : targetDirs) {
        SCOPED_TRACE(targetDir);
        const std::string target = targetDir + "copy.bin";
        ASSERT_EQ(CopyFileWithProgress(source, target, {}), 0);
        EXPECT_EQ(ReadFile(target), content);
        const struct stat info = LinkInfo(target);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // 04750 on the source must come out as 0750: only the set-user-ID bit is dropped.
        EXPECT_EQ(info.st_mode & 07777, 0750u);
        EXPECT_EQ(info.st_mtim.tv_sec, 1'500'000'000);
        EXPECT_EQ(info.st_mtim.tv_nsec, 123'456'789);
        EXPECT_EQ(UserAttribute(target, "user.comment"), "kept");
        EXPECT_EQ(UserAttribute(target, "user.empty"), "");
        // Only the final name is left, so the temporary file was renamed into place or removed.
        EXPECT_EQ(Names(targetDir), std::set<std::string>{"copy.bin"});
    }
}

// The old target is longer and read-only. After the copy it holds exactly "new", with no tail of
// the old bytes, and it takes the source's mode 0600.
TEST_F(FileCopyTest, ReplacesReadOnlyLongerCopy) {
    const std::string source = dir_ + "a.txt";
    const std::string target = dir_ + "b.txt";
    WriteFile(source, "new");
    WriteFile(target, "the old and much longer copy");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(source.c_str(), 0600), 0);

    ASSERT_EQ(CopyFileWithProgress(source, target, {}), 0);
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(LinkInfo(target).st_mode & 07777, 0600u);
}

// Copying a file onto itself succeeds, leaves its bytes as they were, and creates no second entry.
TEST_F(FileCopyTest, CopyOntoItselfKeepsContent) {
    const std::string path = dir_ + "same.txt";
    WriteFile(path, "unchanged");
    EXPECT_EQ(CopyFileWithProgress(path, path, {}), 0);
    EXPECT_EQ(ReadFile(path), "unchanged");
    EXPECT_EQ(Names(dir_), std::set<std::string>{"same.txt"});
}

// An empty source still gets exactly one report, (0, 0): total 0 and done 0.
TEST_F(FileCopyTest, EmptyFileIsCopiedWithOneReport) {
    const std::string source = dir_ + "empty";
    WriteFile(source, "");
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    ASSERT_EQ(CopyFileWithProgress(source, dir_ + "copy",
                                   [&reports](std::int64_t total, std::int64_t done) {
                                       reports.emplace_back(total, done);
                                       return CopyProgress::kContinue;
                                   }),
              0);
    EXPECT_EQ(ReadFile(dir_ + "copy"), "");
    EXPECT_EQ(reports, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}}));
}

// With 64 KiB chunks, 1,049,576 bytes is 16 full chunks plus 1,000 bytes. The test needs a first
// report with done 0 and a last with done equal to the size. Every total must equal the size, and
// every done must be strictly greater than the one before.
TEST_F(FileCopyTest, ProgressReportsIncreasingCountsUpToTheSize) {
    const std::string source = dir_ + "big";
    const std::int64_t size = 1024 * 1024 + 1000;
    WriteFile(source, RandomBytes(size, 2));
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    CopyOptions options;
    options.chunkSize = 64 * 1024;
    ASSERT_EQ(CopyFileWithProgress(
                  source, dir_ + "copy",
                  [&reports](std::int64_t total, std::int64_t done) {
                      reports.emplace_back(total, done);
                      return CopyProgress::kContinue;
                  },
                  options),
              0);
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front().second, 0);
    EXPECT_EQ(reports.back().second, size);
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].first, size) << i;
        if (i > 0) {
            EXPECT_GT(reports[i].second, reports[i - 1].second) << i;
        }
    }
}

// A source that grows or shrinks while it is copied is copied up to the end
// it has then, and the last report gives that real size.
TEST_F(FileCopyTest, SourceChangingSizeIsCopiedToItsEnd) {
    // Each case starts with a 256 KiB source. At the first report (done == 0), the callback
    // rewrites the source at its new size with different bytes (seed 3 instead of 7). The copy
    // must then equal the new content, and the last report must be (newSize, newSize), e.g.
    // (409600, 409600) for "grows".
    struct Case {
        const char* name;
        std::int64_t newSize;
    };
    const Case cases[] = {{"grows", 400 * 1024}, {"shrinks", 100 * 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = dir_ + c.name;
        const std::string content = RandomBytes(static_cast<size_t>(c.newSize), 3);
        WriteFile(source, RandomBytes(256 * 1024, 7));
        CopyOptions options;
        options.chunkSize = 64 * 1024;
        std::pair<std::int64_t, std::int64_t> last;
        const int result = CopyFileWithProgress(
            source, source + ".copy",
            [&](std::int64_t total, std::int64_t done) {
                if (done == 0)
                    WriteFile(source, content);
                EXPECT_GE(total, done);
                last = {total, done};
                return CopyProgress::kContinue;
            },
            options);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(ReadFile(source + ".copy"), content);
        EXPECT_EQ(last, std::make_pair(c.newSize, c.newSize));
    }
}

// Whether two files hold the same bytes, read a block at a time (large files
// byte by byte would take the sanitized tests minutes).
bool SameBytes(const std::string& a, const std::string& b) {
    // Compares 1 MiB at a time. A difference in read count or in bytes returns false at once. The
    // final short read sets eof on both streams, so equal files end the loop with both at eof.
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> one(1 << 20);
    std::vector<char> two(1 << 20);
    while (first && second) {
        first.read(one.data(), std::ssize(one));
        second.read(two.data(), std::ssize(two));
        if (first.gcount() != second.gcount() ||
            std::memcmp(one.data(), two.data(), static_cast<std::size_t>(first.gcount())) != 0)
            return false;
    }
    return first.eof() && second.eof();
}

// A sparse file: `size` bytes, data (4 KiB of random bytes each) only at
// the offsets given, holes everywhere else.
void WriteSparseFile(const std::string& path, std::int64_t size,
                     const std::vector<std::int64_t>& dataAt) {
    // Seeking past the end and writing there leaves the skipped range as a hole. The offset
    // doubles as the seed, so each extent has different bytes. resize_file then sets the final
    // size, which leaves a trailing hole when the last extent ends before `size`. With no offsets,
    // the file is a hole only.
    constexpr std::size_t kExtent = 4096;
    std::fstream out(path, std::ios::binary | std::ios::out | std::ios::trunc);
    for (const std::int64_t offset : dataAt) {
        const std::string bytes = RandomBytes(kExtent, static_cast<unsigned>(offset));
        out.seekp(offset);
        out.write(bytes.data(), kExtent);
    }
    out.close();
    fs::resize_file(path, static_cast<std::uintmax_t>(size));
}

// A sparse file keeps its holes: the copy has the same bytes and size but
// takes about as little room as the source, on the same file system and
// on a RAM disk much smaller than the file. A hole at the end is kept as
// part of the size.
TEST_F(FileCopyTest, SparseFileKeepsItsHoles) {
    // The tmpfs is 1 MiB, smaller than every shape (8 to 64 MiB), so a copy that wrote its holes
    // out as zeros could not fit there and would fail. The data extents together take at most 8
    // KiB.
    constexpr std::int64_t kMiB = 1024 * 1024;
    const struct {
        const char* name;
        std::int64_t size;
        std::vector<std::int64_t> dataAt;
    } shapes[] = {
        {"two extents and a trailing hole", 64 * kMiB, {1 * kMiB, 32 * kMiB}},
        {"data at both ends", 16 * kMiB, {0, 16 * kMiB - 4096}},
        {"nothing but a hole", 8 * kMiB, {}},
        {"data, then a hole to the end", 8 * kMiB, {0}},
    };
    std::string why;
    const std::string ramDisk = SmallTmpfs(why);
    // Without a mount, ramDisk is empty; that pass is reported on stdout and skipped, while the
    // pass in dir_ still runs.
    for (const std::string& targetDir : {dir_, ramDisk}) {
        if (targetDir.empty()) {
            std::cout << "copies to a RAM disk not tried: " << why << "\n";
            continue;
        }
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + " into " + targetDir);
            const std::string source = dir_ + "sparse";
            const std::string copy = targetDir + "copy";
            WriteSparseFile(source, shape.size, shape.dataAt);
            const struct stat before = LinkInfo(source);
            // st_blocks counts 512-byte units. If the source already takes as many bytes as its
            // size, the file system made no holes and the comparison below would prove nothing.
            ASSERT_LT(before.st_blocks * 512, shape.size) << "this file system keeps no holes";
            std::vector<std::pair<std::int64_t, std::int64_t>> reports;
            CopyOptions options;
            options.chunkSize = 1024 * 1024;
            ASSERT_EQ(CopyFileWithProgress(
                          source, copy,
                          [&reports](std::int64_t total, std::int64_t done) {
                              reports.emplace_back(total, done);
                              return CopyProgress::kContinue;
                          },
                          options),
                      0);
            const struct stat after = LinkInfo(copy);
            EXPECT_EQ(after.st_size, shape.size);
            // Room for a few blocks of the file system's own bookkeeping.
            EXPECT_LE(after.st_blocks, before.st_blocks + 64)
                << after.st_blocks << " blocks for " << before.st_blocks;
            EXPECT_TRUE(SameBytes(copy, source)) << "the copy's bytes differ";
            ASSERT_FALSE(reports.empty());
            // Even when the file ends in a hole, the last report counts the hole's bytes as done,
            // so it reads (size, size).
            EXPECT_EQ(reports.back(), std::make_pair(shape.size, shape.size));
            for (size_t i = 1; i < reports.size(); ++i)
                EXPECT_GT(reports[i].second, reports[i - 1].second) << i;
            // The copy is removed so the next shape starts without a target. The source is
            // rewritten from scratch by WriteSparseFile.
            fs::remove(copy);
        }
    }
}

// Stopping at the first report and at the third must both return kCancelled. The callback must not
// be called again after kStop, the old target must keep its 5,000 bytes, and no temporary file may
// remain. Both runs use the same target, so the second run also shows that the first cancel left
// the target intact.
TEST_F(FileCopyTest, CancelLeavesOldCopyAndNoTemporaryFile) {
    const std::string source = dir_ + "source";
    const std::string target = dir_ + "target";
    WriteFile(source, RandomBytes(1024 * 1024, 4));
    const std::string old = RandomBytes(5000, 5);
    WriteFile(target, old);
    CopyOptions options;
    options.chunkSize = 64 * 1024;
    for (const int stopAtReport : {1, 3}) {
        SCOPED_TRACE(stopAtReport);
        int reports = 0;
        EXPECT_EQ(CopyFileWithProgress(
                      source, target,
                      [&reports, stopAtReport](std::int64_t, std::int64_t) {
                          return ++reports == stopAtReport ? CopyProgress::kStop
                                                           : CopyProgress::kContinue;
                      },
                      options),
                  err::kCancelled);
        EXPECT_EQ(reports, stopAtReport);
        EXPECT_EQ(ReadFile(target), old);
        EXPECT_EQ(Names(dir_), (std::set<std::string>{"source", "target"}));
    }
}

// 2 MiB cannot fit into the 1 MiB tmpfs. The copy must return kDiskFull, keep "old copy", and
// leave no partly written temporary file on the tmpfs.
TEST_F(FileCopyTest, FullTargetFailsAndLeavesOldCopy) {
    std::string why;
    const std::string small = SmallTmpfs(why);
    if (small.empty())
        GTEST_SKIP() << why;
    const std::string source = dir_ + "two-mib";
    WriteFile(source, RandomBytes(2 * 1024 * 1024, 6));
    const std::string target = small + "copy";
    WriteFile(target, "old copy");

    EXPECT_EQ(CopyFileWithProgress(source, target, {}), err::kDiskFull);
    EXPECT_EQ(ReadFile(target), "old copy");
    EXPECT_EQ(Names(small), std::set<std::string>{"copy"});
}

// The relative link "victim" resolves inside dir_. The copy must put a regular file at the target
// name, and the file the link pointed to must keep its bytes.
TEST_F(FileCopyTest, SymlinkAtTargetNameIsReplacedNotFollowed) {
    const std::string source = dir_ + "source";
    const std::string victim = dir_ + "victim";
    const std::string target = dir_ + "target";
    WriteFile(source, "backup data");
    WriteFile(victim, "must stay");
    ASSERT_EQ(::symlink("victim", target.c_str()), 0);

    ASSERT_EQ(CopyFileWithProgress(source, target, {}), 0);
    EXPECT_TRUE(S_ISREG(LinkInfo(target).st_mode));
    EXPECT_EQ(ReadFile(target), "backup data");
    EXPECT_EQ(ReadFile(victim), "must stay");
}

// Only a regular file is accepted as a source, and a link at the source name is not followed
// (ELOOP). A target inside a missing directory gives ENOENT, and a target ending in '/' gives
// EINVAL. After every case, the listing must be unchanged and "dir" still empty, so a failed call
// creates nothing, not even a temporary file.
TEST_F(FileCopyTest, SourcesThatAreNoRegularFileAreRefused) {
    WriteFile(dir_ + "file", "x");
    ASSERT_EQ(::symlink("file", (dir_ + "link").c_str()), 0);
    fs::create_directory(dir_ + "dir");
    ASSERT_EQ(::mkfifo((dir_ + "fifo").c_str(), 0600), 0);  // must not block the open
    struct Case {
        std::string source;
        std::string target;
        int result;
    };
    const Case cases[] = {
        {"missing", "copy", ENOENT}, {"link", "copy", ELOOP},         {"dir", "copy", EISDIR},
        {"fifo", "copy", EINVAL},    {"file", "no/such/dir", ENOENT}, {"file", "dir/", EINVAL},
    };
    const std::set<std::string> before = Names(dir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        EXPECT_EQ(CopyFileWithProgress(dir_ + c.source, dir_ + c.target, {}), c.result);
        EXPECT_EQ(Names(dir_), before);
        EXPECT_TRUE(fs::is_empty(dir_ + "dir"));
    }
}

// The name is 85 three-byte characters, exactly 255 bytes. The temporary name is a '.', a
// shortened form of the name, then 13 bytes (".vmtmp-" plus six characters). The callback lists
// the directory during the copy to catch that temporary name while it exists.
TEST_F(FileCopyTest, LongestNameGetsAShortenedTemporaryName) {
    // 3-byte characters, so that shortening has to respect their bounds.
    std::string name;
    while (name.size() + 3 <= 255)
        name += "\xE2\x82\xAC";
    const std::string source = dir_ + "s";
    WriteFile(source, "content");
    std::string seenTemporary;
    ASSERT_EQ(CopyFileWithProgress(source, dir_ + name,
                                   [&](std::int64_t, std::int64_t) {
                                       for (const std::string& entry : Names(dir_)) {
                                           if (IsTemporaryCopyName(entry))
                                               seenTemporary = entry;
                                       }
                                       return CopyProgress::kContinue;
                                   }),
              0);
    EXPECT_EQ(ReadFile(dir_ + name), "content");
    ASSERT_FALSE(seenTemporary.empty());
    EXPECT_LE(seenTemporary.size(), 255u);
    // The temporary name keeps the leading dot and at least the first whole character of the
    // target name.
    EXPECT_TRUE(seenTemporary.starts_with("." + name.substr(0, 3)));
    // The shortened part ends on a whole character.
    EXPECT_EQ((seenTemporary.size() - 1 - 13) % 3, 0u);
}

// The cases show what is accepted: a leading dot, a non-empty name, ".vmtmp-" and six letters or
// digits. A name that is not hidden, five characters, a '!', an empty name part or a missing
// suffix are all refused.
TEST(TemporaryCopyNameTest, RecognisesOnlyTheTemporaryForm) {
    struct Case {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        {".report.pdf.vmtmp-a1B2c3", true},
        {".x.vmtmp-000000", true},
        {"report.pdf.vmtmp-a1B2c3", false},  // not hidden
        {".report.pdf.vmtmp-a1B2c", false},  // five random characters
        {".report.pdf.vmtmp-a1B2c!", false},
        {"..vmtmp-a1B2c3", false},  // no name
        {".report.pdf", false},
        {".vmtmp-a1B2c3", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTemporaryCopyName(c.name), c.temporary) << c.name;
}

// Only regular files in the temporary form are removed. ".a.txt.vmtmp-Ab1" is too short to match,
// and the directory in the temporary form is left alone. A missing directory returns ENOENT.
TEST_F(FileCopyTest, RemoveStaleTemporaryCopiesRemovesOnlyTemporaryFiles) {
    WriteFile(dir_ + ".a.txt.vmtmp-Ab12Cd", "half");
    WriteFile(dir_ + ".b.vmtmp-XYZ789", "half");
    WriteFile(dir_ + "a.txt", "kept");
    WriteFile(dir_ + ".a.txt.vmtmp-Ab1", "kept");
    fs::create_directory(dir_ + ".d.vmtmp-abcdef");

    EXPECT_EQ(RemoveStaleTemporaryCopies(dir_), 0);
    EXPECT_EQ(Names(dir_), (std::set<std::string>{"a.txt", ".a.txt.vmtmp-Ab1", ".d.vmtmp-abcdef"}));
    EXPECT_EQ(RemoveStaleTemporaryCopies(dir_ + "missing/"), ENOENT);
}

}  // namespace
}  // namespace vm
