#include "engine/target_safety.h"

#include <string_view>

#include "engine/file_name.h"
#include "engine/run_result.h"
#include "job/sorted_string_array.h"
#include "job/string_table.h"
#include "platform/directory_identity.h"
#include "platform/file_system.h"
#include "platform/system_directories.h"

namespace vm {

namespace {

constexpr int kTextOverlap = 1610;
constexpr int kTextNotAllowed = 1611;
constexpr int kTextNoIncludes = 1612;
constexpr int kTextRelative = 1613;
constexpr int kTextNul = 1614;

TargetProblem Problem(int code, std::string message) {
    TargetProblem problem;
    problem.resultCode = code;
    problem.note = message;
    for (char& c : problem.note) {
        if (c == '\n')
            c = ' ';
    }
    problem.message = std::move(message);
    return problem;
}

bool HasNul(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

// The path as it can be shown, with its NUL characters as "\0".
std::string EscapeNul(std::string_view path) {
    std::string shown;
    for (const char c : path) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown;
}

// The part of `path` that exists: `path` itself or its nearest existing
// parent.
std::string ExistingPart(std::string path, PathStyle style) {
    for (;;) {
        FileInfo info;
        if (QueryFileInfo(path, info) == 0 || path.size() <= 1)
            return path;
        while (path.size() > 1 && path.back() == style.separator)
            path.pop_back();
        const size_t slash = path.rfind(style.separator);
        if (slash == std::string::npos)
            return {};
        path.erase(slash + 1);
    }
}

}  // namespace

CTargetSafety::CTargetSafety(std::string homeDirectory, PathStyle style)
    : home_(std::move(homeDirectory)), style_(style) {}

std::optional<TargetProblem> CTargetSafety::CheckPaths(const CSortedStringArray& includes,
                                                       const CSortedStringArray& excludes,
                                                       const std::string& targetRoot) const {
    if (HasNul(targetRoot))
        return Problem(kResultInvalidPath, FormatText(kTextNul, EscapeNul(targetRoot).c_str()));
    for (const CSortedStringArray* list : {&includes, &excludes}) {
        for (const std::string& dir : *list) {
            if (HasNul(dir))
                return Problem(kResultInvalidPath, FormatText(kTextNul, EscapeNul(dir).c_str()));
        }
    }
    if (includes.size() == 0)
        return Problem(kResultInvalidPath, std::string(LoadText(kTextNoIncludes)));
    for (const std::string& dir : includes) {
        if (CFileName(dir, style_).Root().empty())
            return Problem(kResultInvalidPath, FormatText(kTextRelative, dir.c_str()));
    }
    return std::nullopt;
}

std::optional<TargetProblem> CTargetSafety::CheckAllowed(const std::string& targetRoot) const {
    const auto refused = [&] {
        return Problem(kResultTargetNotAllowed, FormatText(kTextNotAllowed, targetRoot.c_str()));
    };
    const std::string existing = ExistingPart(targetRoot, style_);
    if (existing.empty())
        return std::nullopt;
    const bool exists = PathsEqual(existing, targetRoot, style_);
    for (const std::string& tree : SystemTrees()) {
        if (IsDirectoryAtOrBelow(existing, tree))
            return refused();
    }
    if (!exists)
        return std::nullopt;
    // The home directory and every directory above it: a cleanup there
    // would take the user's own files for copies without a source.
    if (!home_.empty() && IsDirectoryAtOrBelow(home_, targetRoot))
        return refused();
    for (const std::string& root : SharedRoots()) {
        if (IsSameDirectory(targetRoot, root))
            return refused();
    }
    return std::nullopt;
}

std::optional<TargetProblem> CTargetSafety::CheckOverlap(const std::string& targetRoot,
                                                         const CSortedStringArray& includes) const {
    for (const std::string& include : includes) {
        const bool overlaps =
            IsDirectoryAtOrBelow(include, targetRoot) ||
            (IsDirectoryAtOrBelow(targetRoot, include) && !InsideInclude(targetRoot, includes));
        if (overlaps) {
            return Problem(kResultTargetOverlapsSource,
                           FormatText(kTextOverlap, targetRoot.c_str(), include.c_str()));
        }
    }
    return std::nullopt;
}

std::optional<ScanExclusion> CTargetSafety::InsideInclude(
    const std::string& dir, const CSortedStringArray& includes) const {
    const std::string real = CanonicalPath(dir);
    for (const std::string& include : includes) {
        if (!IsDirectoryAtOrBelow(dir, include) || IsSameDirectory(dir, include))
            continue;
        // The scan walks the include directory's real tree and follows no
        // link below it, so `dir` is met under the path its real path has
        // below the include directory's real path.
        const std::string realInclude = CanonicalPath(include);
        if (realInclude.empty() || !PathStartsWith(real, realInclude, style_))
            return std::nullopt;
        std::string path = include + real.substr(realInclude.size());
        if (path.back() != style_.separator)
            path += style_.separator;
        if (!IsSameDirectory(path, dir))
            return std::nullopt;
        return ScanExclusion{std::move(path), include};
    }
    return std::nullopt;
}

}  // namespace vm
