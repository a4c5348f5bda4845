#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

// True when a list file can carry the name: UTF-8 without double quotes and
// line breaks (each of which a file name may hold on POSIX).
bool IsListFileSafe(std::string_view name);

// A temporary list file for one 7-Zip command: each name in double quotes
// on a line of its own, lines ended by CR LF, UTF-8 without byte-order mark.
// The file is removed when the object goes.
class CListFile {
public:
    CListFile() = default;
    ~CListFile();
    CListFile(const CListFile&) = delete;
    CListFile& operator=(const CListFile&) = delete;

    // Creates the file in the temporary directory and writes the names,
    // which must be IsListFileSafe. False when any step fails; no file is
    // left behind then.
    bool Create(const std::vector<std::string>& names);
    const std::string& Path() const { return path_; }
    void Remove();

private:
    std::string path_;
};

}  // namespace vm
