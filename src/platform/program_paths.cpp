// The parts of the program's paths that are the same on every system.

#include "platform/program_paths.h"

#include "platform/last_path_part.h"

namespace vm {

std::string ProgramDirectory() {
    const std::string path = ProgramPath();
    return path.substr(0, path.size() - LastPathPart(path).size());
}

}  // namespace vm
