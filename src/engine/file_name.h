#pragma once

#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace vm {

// A full path split into its parts. In Windows style, C:\Users\Me\report.txt
// has the Root "C:\", the Directory "Users\Me\", the Name "report" and the
// Extension "txt"; a share's Root is "\\server\share\", or with the long-path
// prefix "\\?\UNC\server\share\".
//
// In POSIX style an absolute path has the root "/" and there are no drive
// letters, shares or long-path prefixes. A relative path has an empty root
// and its Directory is everything up to the last separator.
//
// The parts are kept as offsets into the path, renewed whenever the path
// changes, so a CFileName is a cheap value to copy and to query.
class CFileName {
public:
    explicit CFileName(PathStyle style = PathStyle::Native());
    explicit CFileName(std::string path, PathStyle style = PathStyle::Native());

    const std::string& Path() const { return path_; }
    void SetPath(std::string path);
    bool Empty() const { return path_.empty(); }
    PathStyle Style() const { return style_; }

    // The drive with its separator (with the long-path prefix when the path
    // has one), the share "\\server\share\" (likewise), "/" in POSIX style,
    // or empty for a relative path.
    std::string Root() const { return path_.substr(0, rootEnd_); }
    // The directories below the root, each with its trailing separator.
    std::string Directory() const { return path_.substr(rootEnd_, directoryEnd_ - rootEnd_); }
    // The last part without its extension and dot; empty for a directory path.
    std::string Name() const;
    // The text after the last dot of the last part; empty when it has none.
    std::string Extension() const;
    // Root + Directory: the directory that holds the last part.
    std::string RootAndDirectory() const { return path_.substr(0, directoryEnd_); }
    // The path after Root.
    std::string_view PathBelowRoot() const { return std::string_view(path_).substr(rootEnd_); }

    // The path begins with "\\?\" (Windows style only).
    bool LongPrefix() const { return longPrefix_; }
    // The path names a network share: "\\server\..." or "\\?\UNC\..."
    // (Windows style only).
    bool Unc() const { return unc_; }
    bool IsRelative() const { return relative_; }
    // The path ends in a separator.
    bool IsDirectoryPath() const;

    // The last part of the path exactly as written: Name + "." + Extension,
    // or Name alone when there is no dot.
    std::string FileNameWithExtension() const { return path_.substr(directoryEnd_); }
    // Number of directory levels below the root (separators in Directory).
    int DirectoryLevels() const;
    // Root followed by the first n levels of Directory (all of them when it
    // has fewer); n <= 0 gives Root alone.
    std::string FirstLevels(int n) const;
    // Replaces the path by its directory; a directory path (trailing
    // separator) by the directory one level up. False, and the path
    // unchanged, when the path is already its root.
    bool ParentStep();

    bool operator==(const CFileName& other) const { return path_ == other.path_; }

private:
    void Parse();

    std::string path_;
    PathStyle style_;
    // Root is [0, rootEnd_), Directory is [rootEnd_, directoryEnd_), the last
    // part is [directoryEnd_, end); extensionDot_ is npos or the dot in it.
    size_t rootEnd_ = 0;
    size_t directoryEnd_ = 0;
    size_t extensionDot_ = std::string::npos;
    bool longPrefix_ = false;
    bool unc_ = false;
    bool relative_ = true;
};

}  // namespace vm
