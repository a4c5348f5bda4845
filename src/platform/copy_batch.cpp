/*
 * Collects temporary copies of files and links, then flushes and renames them in groups. Add and
 * AddLink write a complete copy first and hand it to Keep, which counts it against the limits that
 * Full checks. Commit moves the kept copies to a background Publish, while Finish publishes at
 * once. Both first report the previous background commit's results, and since the future's get
 * empties it, each result reaches the callback once.
 */
#include "platform/copy_batch.h"

#include <algorithm>
#include <utility>

#include "platform/file_system.h"

namespace vm {

int CCopyBatch::Add(const std::string& source, const std::string& target, std::size_t tag,
                    const CopyProgressCallback& progress, const CopyOptions& options) {
    CPendingCopy copy;
    // A failed copy returns its error here and never reaches Keep, so it counts against no limit.
    if (const int error = WriteTemporaryCopy(source, target, progress, options, copy); error != 0)
        return error;
    return Keep(std::move(copy), nullptr, tag);
}

int CCopyBatch::Add(const std::string& source, const SharedDirectory& directory,
                    std::string_view name, std::size_t tag, const CopyProgressCallback& progress,
                    const CopyOptions& options) {
    CPendingCopy copy;
    if (const int error = WriteTemporaryCopyAt(source, directory, name, progress, options, copy);
        error != 0) {
        return error;
    }
    return Keep(std::move(copy), directory.get(), tag);
}

int CCopyBatch::AddLink(const std::string& source, const SharedDirectory& directory,
                        std::string_view name, std::size_t tag) {
    std::string text;
    if (const int error = ReadSymlink(source, text); error != 0)
        return error;
    CPendingCopy copy;
    if (const int error = WriteTemporaryLinkAt(text, directory, name, copy); error != 0)
        return error;
    return Keep(std::move(copy), directory.get(), tag);
}

int CCopyBatch::Keep(CPendingCopy copy, const CDirectoryHandle* directory, std::size_t tag) {
    // One open copy per file system is enough to flush it; the others are
    // closed now, so that a batch needs few descriptors.
    if (std::find(openDevices_.begin(), openDevices_.end(), copy.Device()) != openDevices_.end()) {
        // A closed copy's data is still written back by the file-system flush of the first copy
        // kept open on the same device.
        if (const int error = copy.Close(); error != 0)
            return error;
    } else {
        openDevices_.push_back(copy.Device());
    }
    // Each copy holds its directory open until it is renamed; copies of one
    // directory share it.
    if (directory == nullptr || directory != lastDirectory_)
        ++directories_;
    lastDirectory_ = directory;
    pendingBytes_ += copy.Size();
    pending_.push_back({std::move(copy), tag});
    return 0;
}

void CCopyBatch::ForgetKept() {
    pendingBytes_ = 0;
    openDevices_.clear();
    lastDirectory_ = nullptr;
    directories_ = 0;
}

bool CCopyBatch::Full() const {
    return pending_.size() >= limits_.files || pendingBytes_ >= limits_.bytes ||
           directories_ >= limits_.directories;
}

CCopyBatch::~CCopyBatch() {
    if (underWay_.valid())
        underWay_.wait();
}

std::vector<CCopyBatch::DeviceResult> CCopyBatch::FlushOpenCopies(
    const std::vector<Pending>& batch) {
    // Keep leaves at most one open copy per device in each batch, so each device gets one result
    // here.
    std::vector<DeviceResult> results;
    for (const Pending& pending : batch) {
        const CPendingCopy& copy = pending.copy;
        if (copy.Descriptor() < 0)
            continue;
        // The count includes the copies closed by Keep. If any of them shares the device, only a
        // file-system flush also covers their data.
        const bool alone = std::count_if(batch.begin(), batch.end(), [&](const Pending& p) {
                               return p.copy.Device() == copy.Device();
                           }) == 1;
        // A single copy needs only its own flush; several share the flush of
        // their file system, which also reports a failure to write any of
        // them back.
        results.push_back({copy.Device(), alone ? copy.Flush() : copy.FlushFileSystem()});
    }
    return results;
}

CCopyBatch::Results CCopyBatch::Publish(std::vector<Pending> batch) {
    const std::vector<DeviceResult> flushed = FlushOpenCopies(batch);
    Results results;
    results.reserve(batch.size());
    for (Pending& pending : batch) {
        const auto device =
            std::find_if(flushed.begin(), flushed.end(),
                         [&](const DeviceResult& d) { return d.device == pending.copy.Device(); });
        // A copy on a file system whose flush failed takes that error and is not published.
        const int result =
            device != flushed.end() && device->error != 0 ? device->error : pending.copy.Publish();
        results.emplace_back(pending.tag, result);
    }
    return results;
}

void CCopyBatch::ReportCommitUnderWay(const CommitCallback& done) {
    if (!underWay_.valid())
        return;
    for (const auto& [tag, result] : underWay_.get())
        done(tag, result);
}

void CCopyBatch::Commit(const CommitCallback& done) {
    ReportCommitUnderWay(done);
    if (pending_.empty())
        return;
    ForgetKept();
    // Publish is static and takes the batch by value, so the background task touches no member
    // while new copies are added. std::exchange leaves pending_ empty.
    underWay_ = std::async(std::launch::async, &CCopyBatch::Publish, std::exchange(pending_, {}));
}

void CCopyBatch::Finish(const CommitCallback& done) {
    ReportCommitUnderWay(done);
    ForgetKept();
    for (const auto& [tag, result] : Publish(std::exchange(pending_, {})))
        done(tag, result);
}

}  // namespace vm
