#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_copy.h"

namespace vm {

// Copies files so that they share their flush to the disk. Each Add writes
// a complete copy under its temporary name; a commit flushes all of them
// with one flush of each file system that holds some and only then renames
// each copy over its target. So no copy replaces an old one, or appears
// under its real name, before its data is on the disk, while the disk is
// not asked to flush once per file. A commit runs in the background while
// the next copies are written.
class CCopyBatch {
public:
    struct Limits {
        std::size_t files = 1000;
        std::int64_t bytes = std::int64_t{256} << 20;
        // Target directories the kept copies hold open.
        std::size_t directories = 128;
    };

    CCopyBatch() = default;
    explicit CCopyBatch(Limits limits) : limits_(limits) {}
    CCopyBatch(const CCopyBatch&) = delete;
    CCopyBatch& operator=(const CCopyBatch&) = delete;
    // Waits for a commit under way; copies that were not committed are
    // deleted.
    ~CCopyBatch();

    // Writes the copy of `source` for `target` (see WriteTemporaryCopy) and
    // keeps it for the next commit under `tag`. Returns 0, or the error of
    // the copy, which then is not kept.
    int Add(const std::string& source, const std::string& target, std::size_t tag,
            const CopyProgressCallback& progress, const CopyOptions& options = {});
    // The same for the target `name` in the open `directory`
    // (see WriteTemporaryCopyAt).
    int Add(const std::string& source, const SharedDirectory& directory, std::string_view name,
            std::size_t tag, const CopyProgressCallback& progress, const CopyOptions& options = {});

    // The same for the symbolic link `source`: a link with its text (see
    // WriteTemporaryLinkAt).
    int AddLink(const std::string& source, const SharedDirectory& directory, std::string_view name,
                std::size_t tag);

    // Whether the kept copies reached the limits: time to commit.
    bool Full() const;
    bool Empty() const { return pending_.empty(); }

    // Receives a committed copy's tag and result: 0 or the system error
    // code of its flush or rename.
    using CommitCallback = std::function<void(std::size_t tag, int result)>;
    // Waits for the commit under way and reports its results, then starts
    // committing the kept copies in the background.
    void Commit(const CommitCallback& done);
    // Commits the kept copies, waits until every commit is done and reports
    // the results not reported yet, in the order the copies were added.
    void Finish(const CommitCallback& done);

private:
    struct Pending {
        CPendingCopy copy;
        std::size_t tag = 0;
    };
    struct DeviceResult {
        std::uint64_t device = 0;
        int error = 0;
    };
    using Results = std::vector<std::pair<std::size_t, int>>;

    // Flushes the file system of each open copy.
    static std::vector<DeviceResult> FlushOpenCopies(const std::vector<Pending>& batch);
    // Flushes and publishes `batch` in the order of its copies.
    static Results Publish(std::vector<Pending> batch);
    void ReportCommitUnderWay(const CommitCallback& done);
    // Keeps a written copy for the next commit.
    int Keep(CPendingCopy copy, const CDirectoryHandle* directory, std::size_t tag);
    void ForgetKept();

    Limits limits_;
    std::vector<Pending> pending_;
    std::int64_t pendingBytes_ = 0;
    std::vector<std::uint64_t> openDevices_;  // of the kept copies left open
    const CDirectoryHandle* lastDirectory_ = nullptr;
    std::size_t directories_ = 0;  // changes of directory among the kept copies
    std::future<Results> underWay_;
};

}  // namespace vm
