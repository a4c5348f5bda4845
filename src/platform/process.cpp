// The parts of CProcess that are the same on every system.

#include "platform/process.h"

#include "platform/error_codes.h"

namespace vm {

CProcess::~CProcess() {
    if (piped_)
        Kill();
    Detach();
    CloseStreams();
}

int CProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& workingDirectory, Streams streams, std::string_view input) {
    if (piped_)
        Kill();
    Detach();
    CloseStreams();
    if (program.empty())
        return err::kFileNotFound;
    // The path is looked up here: on POSIX the child may not allocate.
    const std::string path = IsProgramPath(program) ? program : FindProgram(program);
    if (path.empty())
        return err::kFileNotFound;
    return Launch(program, path, arguments, workingDirectory, streams, input);
}

}  // namespace vm
