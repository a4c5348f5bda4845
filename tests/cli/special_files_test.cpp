// Devices, FIFOs and sockets in a source hold nothing a copy could keep:
// the run leaves them out, names each one in the log's notes, and still ends
// without an error.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli_job_fixture.h"

namespace vm::test {
namespace {

// Binds a unix socket at `path` and closes it: the socket file stays.
bool MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

class SpecialFilesTest : public CliJobTest {
protected:
    // The numbered notes of the newest log, in order.
    std::vector<std::string> Notes() const {
        std::vector<std::string> notes;
        for (const std::string& line : SectionLines(LatestLog(), "Notes")) {
            if (line.starts_with("Note_"))
                notes.push_back(line);
        }
        return notes;
    }
    static std::string NoteOf(const std::string& path) {
        return path +
               " was not backed up: it is a device, a FIFO or a socket, which holds no "
               "content to copy.";
    }
};

TEST_F(SpecialFilesTest, EachIsNamedInTheLogAndNothingFails) {
    Source("plain.txt", "plain");
    Source("sub/kept.txt", "kept");
    const std::string fifo = src_ + "pipe";
    const std::string socket = src_ + "sub/agent.sock";
    const std::string device = src_ + "sub/null";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(MakeSocket(socket)) << socket;
    std::vector<std::string> special = {fifo, socket};
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        special.push_back(device);
    else
        std::cout << "no device node (mknod needs root): checked the FIFO and the socket\n";

    // Twice: a second run over copies that exist names them again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const CliResult result = Run({"-b"});
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(Value(LatestLog(), "JobSummary", "BackupResult"), "0");
        EXPECT_EQ(ReadFile(Copy("plain.txt")), "plain");
        EXPECT_EQ(ReadFile(Copy("sub/kept.txt")), "kept");
        std::vector<std::string> expected;
        for (const std::string& path : special) {
            EXPECT_FALSE(Exists(Copy(path.substr(src_.size())))) << path;
            expected.push_back("Note_" + std::to_string(expected.size()) + "=" + NoteOf(path));
        }
        EXPECT_EQ(Notes(), expected);
    }
}

}  // namespace
}  // namespace vm::test
