/*
 * Keeps a stack of open directory handles that follows path_, a directory path under base_, so
 * moving to a nearby directory reopens only the levels that differ. OpenBase opens the base and,
 * when baseIdentity_ is known, checks that it is still that directory; MoveTo pops the levels past
 * the part the old and new paths share and pushes the new names one at a time. path_ ends with a
 * separator after each successful move, so each separator after base_ stands for one pushed level.
 */
#include "engine/directory_cursor.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/error_codes.h"

namespace vm {

namespace {

// The length of the longest common beginning of two texts. Long ones are
// compared a block at a time.
std::size_t CommonLength(std::string_view a, std::string_view b) {
    constexpr std::size_t kBlock = 256;
    const std::size_t limit = std::min(a.size(), b.size());
    std::size_t same = 0;
    while (same + kBlock <= limit && std::memcmp(a.data() + same, b.data() + same, kBlock) == 0)
        same += kBlock;
    while (same < limit && a[same] == b[same])
        ++same;
    return same;
}

}  // namespace

CDirectoryCursor::CDirectoryCursor(PathStyle style, DirectoryId baseIdentity)
    : style_(style), baseIdentity_(baseIdentity) {}

void CDirectoryCursor::Close() {
    stack_.Clear();
    base_.clear();
    path_.clear();
}

int CDirectoryCursor::OpenBase(const std::string& base) {
    Close();
    CDirectoryHandle handle;
    if (const int error = handle.Open(base); error != 0)
        return error;
    if (baseIdentity_.Known()) {
        DirectoryId opened;
        if (const int error = DirectoryIdentity(handle, opened); error != 0)
            return error;
        if (opened != baseIdentity_)
            return err::kDirectoryReplaced;
    }
    stack_.Reset(std::move(handle));
    base_ = base;
    path_ = base;
    return 0;
}

int CDirectoryCursor::MoveTo(const std::string& base, std::string_view path) {
    if (base.empty() || base.back() != style_.separator || !path.starts_with(base))
        return err::kInvalidName;
    // The base is reopened only when the stack is empty or another base is given; otherwise the
    // open levels are reused.
    if (stack_.Empty() || base != base_) {
        if (const int error = OpenBase(base); error != 0)
            return error;
    }

    // The levels both paths share stay; the others are left.
    const std::size_t same =
        base_.size() +
        CommonLength(std::string_view(path_).substr(base_.size()), path.substr(base_.size()));
    std::size_t common = base_.size();
    if (same > common) {
        // The shared text can end inside a name: with base "/r/", going from "/r/b/ab/" to
        // "/r/b/ac/" agrees up to "/r/b/a", so the search back keeps "/r/b/" and one level, "ab",
        // is popped.
        const std::size_t separator = path_.rfind(style_.separator, same - 1);
        common = std::max(common, separator + 1);
    }
    const std::size_t leave = static_cast<std::size_t>(std::count(
        path_.begin() + static_cast<std::ptrdiff_t>(common), path_.end(), style_.separator));
    for (std::size_t i = 0; i < leave; ++i) {
        // When a pop fails, the stack restarts at the base and every level of the new path is
        // pushed again.
        if (stack_.Pop() != 0) {
            // A level that cannot be reopened: start again from the base.
            if (const int error = OpenBase(base); error != 0)
                return error;
            common = base_.size();
            break;
        }
    }
    path_.resize(common);

    while (common < path.size()) {
        std::size_t end = path.find(style_.separator, common);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view name = path.substr(common, end - common);
        // Empty names, as from a doubled separator, and "." or ".." are refused; the levels pushed
        // before stay on the stack and in path_.
        if (name.empty() || name == "." || name == "..")
            return err::kInvalidName;
        if (const int error = stack_.Push(name); error != 0)
            return error;
        path_.append(name);
        path_ += style_.separator;
        common = end + 1;
    }
    // When path equals the base, nothing is pushed and the result depends only on whether the base
    // handle on top is open.
    return stack_.Top().IsOpen() ? 0 : err::kInvalidName;
}

}  // namespace vm
