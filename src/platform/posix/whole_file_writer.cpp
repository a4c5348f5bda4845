#include "platform/whole_file_writer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/unique_descriptor.h"

namespace vm {
namespace {

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return 0;
}

// Writes, sets the mode and flushes the open temporary file.
int Fill(int fd, std::string_view bytes, std::uint32_t mode) {
    if (const int error = WriteAll(fd, bytes); error != 0)
        return error;
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0)
        return errno;
    return SyncDescriptor(fd);
}

}  // namespace

int WriteWholeFile(const std::string& path, std::string_view bytes, std::uint32_t mode) {
    const size_t slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return EISDIR;
    // A hidden name: file managers and desktops do not show it meanwhile.
    std::string temporary = directory + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = Fill(fd, bytes, mode);
    // A failed close may mean the data never reached the file.
    if (const int closeError = CloseDescriptor(fd); error == 0)
        error = closeError;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The new name is on the disk once the directory is.
    const CUniqueDescriptor dir(
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        SyncDescriptor(dir.Get());
    return 0;
}

}  // namespace vm
