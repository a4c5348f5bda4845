#include "platform/posix/long_path.h"

#include <limits.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <utility>

namespace vm {

namespace {

// The longest text one call takes: PATH_MAX counts the final NUL.
constexpr size_t kMaxPiece = PATH_MAX - 1;
constexpr std::string_view kRandomPart = "XXXXXX";
// As many names as mkostemp tries before it gives up.
constexpr int kMaxAttempts = 238328;

void CloseIfOpen(int fd) {
    if (fd >= 0)
        ::close(fd);
}

// Opens `directory` (ending in '/') one piece after the other, each piece
// as many whole levels as fit one call. O_PATH needs only the search
// permission a single call would need on the way.
int OpenDirectoryChain(std::string_view directory, int& result) {
    int current = AT_FDCWD;
    size_t pos = 0;
    while (pos < directory.size()) {
        if (pos > 0) {
            // A piece that began with '/' would start again at the root.
            pos = directory.find_first_not_of('/', pos);
            if (pos == std::string_view::npos)
                break;
        }
        size_t end = directory.size();
        if (end - pos > kMaxPiece) {
            const size_t slash = directory.rfind('/', pos + kMaxPiece - 1);
            if (slash == std::string_view::npos || slash < pos) {
                CloseIfOpen(current);
                return ENAMETOOLONG;
            }
            end = slash + 1;
        }
        const std::string piece(directory.substr(pos, end - pos));
        const int next = ::openat(current, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        CloseIfOpen(current);
        if (next < 0)
            return error;
        current = next;
        pos = end;
    }
    result = current;
    return 0;
}

void FillRandomPart(char* part) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomPart.size()];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the entropy pool any varying value does; O_EXCL decides.
        static std::atomic<unsigned> counter{0};
        const unsigned seed = (++counter * 2654435761u) ^ static_cast<unsigned>(::getpid());
        for (size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    for (size_t i = 0; i < sizeof bytes; ++i)
        part[i] = kLetters[bytes[i] % kLetters.size()];
}

}  // namespace

bool IsLongPath(std::string_view path) {
    return path.size() > kMaxPiece;
}

CLongPath::~CLongPath() {
    Close();
}

CLongPath::CLongPath(CLongPath&& other) noexcept
    : fd_(std::exchange(other.fd_, AT_FDCWD)), name_(std::move(other.name_)) {}

CLongPath& CLongPath::operator=(CLongPath&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, AT_FDCWD);
        name_ = std::move(other.name_);
    }
    return *this;
}

void CLongPath::Close() {
    if (fd_ != AT_FDCWD)
        CloseIfOpen(fd_);
    fd_ = AT_FDCWD;
}

int CLongPath::Open(const std::string& path) {
    Close();
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    const std::string_view whole(path.data(), end);
    const size_t slash = whole.rfind('/');
    if (slash == std::string_view::npos) {
        name_.assign(whole);
        return whole.empty() ? ENOENT : 0;
    }
    name_.assign(whole.substr(slash + 1));
    if (name_.empty())
        name_ = ".";  // the root itself
    return OpenDirectoryChain(whole.substr(0, slash + 1), fd_);
}

int UnlinkPath(const std::string& path) {
    return AtPath(
        path, [](int dir, const char* name) { return ::unlinkat(dir, name, 0) == 0 ? 0 : errno; });
}

int CreateUniqueFile(std::string& pathTemplate, int flags) {
    if (!pathTemplate.ends_with(kRandomPart)) {
        errno = EINVAL;
        return -1;
    }
    if (!IsLongPath(pathTemplate)) {
        const int fd = ::mkostemp(pathTemplate.data(), flags);
        if (fd >= 0 || errno != ENAMETOOLONG)
            return fd;
    }
    CLongPath at;
    if (const int error = at.Open(pathTemplate); error != 0) {
        errno = error;
        return -1;
    }
    std::string name = at.Name();
    const int fd = CreateUniqueFileAt(at.Directory(), name, flags);
    if (fd >= 0)
        pathTemplate.replace(pathTemplate.size() - kRandomPart.size(), kRandomPart.size(),
                             name.substr(name.size() - kRandomPart.size()));
    return fd;
}

namespace {

// Tries names of the template's form until `create(name)`, which returns a
// value not below 0 or -1 with errno, does not find the name taken.
template <class Create>
int CreateUnique(std::string& nameTemplate, Create create) {
    if (!nameTemplate.ends_with(kRandomPart)) {
        errno = EINVAL;
        return -1;
    }
    char* const part = nameTemplate.data() + nameTemplate.size() - kRandomPart.size();
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        FillRandomPart(part);
        const int result = create(nameTemplate.c_str());
        if (result >= 0)
            return result;
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int CreateUniqueFileAt(int directory, std::string& nameTemplate, int flags) {
    return CreateUnique(nameTemplate, [directory, flags](const char* name) {
        return ::openat(directory, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | flags, 0600);
    });
}

int CreateUniqueSymlinkAt(const std::string& text, int directory, std::string& nameTemplate) {
    return CreateUnique(nameTemplate, [&text, directory](const char* name) {
        return ::symlinkat(text.c_str(), directory, name);
    });
}

}  // namespace vm
