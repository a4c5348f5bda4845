#include "engine/target_safety.h"

#include <string_view>

#include "base/sorted_string_array.h"
#include "base/string_table.h"
#include "engine/file_name.h"
#include "engine/run_result.h"
#include "platform/directory_identity.h"
#include "platform/file_system.h"
#include "platform/system_directories.h"

namespace vm {

namespace {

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

// Whether `inner` is `outer` or lies inside it: on the way the path leads,
// or where the file system stores it, which a mount of a subdirectory can
// show somewhere else entirely.
bool Contains(const std::string& outer, const std::string& inner) {
    return IsDirectoryAtOrBelow(inner, outer) || StoredPathBelow(inner, outer).has_value();
}

std::string_view WithoutTrailingSeparators(std::string_view path, PathStyle style) {
    while (!path.empty() && path.back() == style.separator)
        path.remove_suffix(1);
    return path;
}

std::string WithSeparator(std::string path, PathStyle style) {
    if (!path.empty() && path.back() != style.separator)
        path += style.separator;
    return path;
}

}  // namespace

CTargetSafety::CTargetSafety(std::string homeDirectory, PathStyle style)
    : home_(std::move(homeDirectory)), style_(style) {}

std::optional<TargetProblem> CTargetSafety::CheckPaths(const CSortedStringArray& includes,
                                                       const CSortedStringArray& excludes,
                                                       const std::string& targetRoot) const {
    if (HasNul(targetRoot))
        return Problem(kResultInvalidPath,
                       FormatText(TextId::kPathHasNul, EscapeNul(targetRoot).c_str()));
    for (const CSortedStringArray* list : {&includes, &excludes}) {
        for (const std::string& dir : *list) {
            if (HasNul(dir))
                return Problem(kResultInvalidPath,
                               FormatText(TextId::kPathHasNul, EscapeNul(dir).c_str()));
        }
    }
    if (includes.size() == 0)
        return Problem(kResultInvalidPath, std::string(LoadText(TextId::kNoIncludes)));
    for (const std::string& dir : includes) {
        if (CFileName(dir, style_).Root().empty())
            return Problem(kResultInvalidPath, FormatText(TextId::kRelativeDirectory, dir.c_str()));
    }
    return std::nullopt;
}

std::optional<TargetProblem> CTargetSafety::CheckAllowed(const std::string& targetRoot) const {
    const auto refused = [&] {
        return Problem(kResultTargetNotAllowed,
                       FormatText(TextId::kTargetNotAllowed, targetRoot.c_str()));
    };
    const std::string existing = ExistingPart(targetRoot, style_);
    if (existing.empty())
        return std::nullopt;
    const bool exists = PathsEqual(existing, targetRoot, style_);
    for (const std::string& tree : SystemTrees()) {
        if (Contains(tree, existing))
            return refused();
    }
    if (!exists)
        return std::nullopt;
    // The home directory and every directory above it: a cleanup there
    // would take the user's own files for copies without a source.
    if (!home_.empty() && Contains(targetRoot, home_))
        return refused();
    for (const std::string& root : SharedRoots()) {
        if (IsSameDirectory(targetRoot, root))
            return refused();
    }
    return std::nullopt;
}

std::optional<TargetProblem> CTargetSafety::CheckOverlap(const std::string& targetRoot,
                                                         const CSortedStringArray& includes) const {
    const std::vector<std::string> mountsInTarget = MountPointsBelow(targetRoot);
    for (const std::string& include : includes) {
        if (Overlaps(targetRoot, include, mountsInTarget)) {
            return Problem(
                kResultTargetOverlapsSource,
                FormatText(TextId::kTargetOverlapsSource, targetRoot.c_str(), include.c_str()));
        }
    }
    return std::nullopt;
}

bool CTargetSafety::Overlaps(const std::string& targetRoot, const std::string& include,
                             const std::vector<std::string>& mountsInTarget) const {
    const bool insideInclude = Contains(include, targetRoot);
    if (Contains(targetRoot, include) || (insideInclude && !ScanPathOf(targetRoot, include)))
        return true;
    // A cleanup walks through the mounts inside the target: one that leads
    // into a source (or around one) would have its originals taken for
    // copies without a source. (By their paths alone they may lie inside an
    // include directory that holds the target.)
    for (const std::string& mount : mountsInTarget) {
        if (Contains(mount, include) || StoredPathBelow(mount, include))
            return true;
    }
    // The scan walks through the mounts inside the include directory: one
    // that leads into the target (or around it) anywhere but on the path the
    // scan leaves out lets it meet the copies.
    const std::string realTarget = WithSeparator(CanonicalPath(targetRoot), style_);
    for (const std::string& mount : MountPointsBelow(include)) {
        const bool onTargetPath = insideInclude && (PathStartsWith(mount, realTarget, style_) ||
                                                    PathStartsWith(realTarget, mount, style_));
        if (!onTargetPath && (Contains(mount, targetRoot) || Contains(targetRoot, mount)))
            return true;
    }
    return false;
}

std::optional<ScanExclusion> CTargetSafety::InsideInclude(
    const std::string& dir, const CSortedStringArray& includes) const {
    for (const std::string& include : includes) {
        if (std::optional<std::string> path = ScanPathOf(dir, include))
            return ScanExclusion{std::move(*path), include};
    }
    return std::nullopt;
}

std::optional<std::string> CTargetSafety::ScanPathOf(const std::string& dir,
                                                     const std::string& include) const {
    if (!IsDirectoryAtOrBelow(dir, include) || IsSameDirectory(dir, include))
        return std::nullopt;
    // The scan walks the include directory's real tree and follows no link
    // below it, so `dir` is met under the path its real path has below the
    // include directory's real path.
    const std::string real = CanonicalPath(dir);
    const std::string realInclude = CanonicalPath(include);
    if (realInclude.empty() || !PathStartsWith(real, realInclude, style_))
        return std::nullopt;
    const std::string_view below = std::string_view(real).substr(realInclude.size());
    const std::string path = WithSeparator(include + std::string(below), style_);
    if (!IsSameDirectory(path, dir))
        return std::nullopt;
    // Where the include directory's file system holds `dir` itself, the
    // scan must meet it there at that path: a mount of another of its
    // directories at that path would let the scan meet the real one
    // unexcluded.
    const std::optional<std::string> stored = StoredPathBelow(dir, include);
    if (stored && !PathsEqual(WithoutTrailingSeparators(*stored, style_),
                              WithoutTrailingSeparators(below, style_), style_)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace vm
