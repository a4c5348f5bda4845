#pragma once

#include <string>

#include "app/settings_location.h"

namespace vm {

// "DefaultJob.vmj", the job New Job starts from, in the directory of the
// settings file.
class CDefaultJobFile {
public:
    static constexpr char kFileName[] = "DefaultJob.vmj";

    // The file in the settings file's directory.
    static std::string Path(const StartupValues& startup);

    // At start-up with the settings in the user directory: when the default
    // job there cannot be read, the one beside the program is copied there
    // (an existing file is never overwritten). Returns true when a copy was
    // made.
    static bool ProvideInUserDirectory(const StartupValues& startup);
};

}  // namespace vm
