#pragma once

#include <string>
#include <vector>

#include "platform/desktop_link_file.h"

namespace vm {

// What a desktop link makes the program do with its job.
struct DesktopLinkOptions {
    enum PowerState { kStandby = 0, kHibernate = 1, kPowerOff = 2 };

    bool backup = true;
    bool cleanup = false;
    bool quiet = false;
    bool minimize = false;
    bool exitWhenDone = false;
    bool setPowerState = false;
    PowerState powerState = kStandby;
};

// A link on the user's desktop that starts the program with a job file and
// command-line options: "<job name>" plus the platform's link extension
// (a Desktop Entry file, or a shell link on Windows).
class CDesktopLink {
public:
    // `programPath`: the program the link starts; `jobPath`: the job's full
    // path.
    CDesktopLink(std::string programPath, std::string jobPath, const DesktopLinkOptions& options);

    // The options in the order the program documents them: "-b", "-c", "-q",
    // "-m", "-x", then the power option.
    std::vector<std::string> OptionArguments() const;
    // Everything after the program in the command: each option preceded by
    // a space, then a space and the quoted job path (" -b \"/jobs/a.vmj\"").
    std::string Arguments() const;
    // The command as the link runs it: the quoted program and Arguments().
    std::string Command() const;
    // The job file's name without directory and extension.
    std::string JobName() const;
    // Text 1501 when the link runs the job, else 1500, followed by 1502 when
    // the computer is powered down afterwards.
    std::string Description() const;
    // The directory of the program, ending in the separator.
    std::string WorkingDirectory() const;
    // The job's name and the platform's link extension.
    std::string FileName() const;
    // Everything the link file holds.
    DesktopLinkFile File() const;

    // Writes the file into `desktopDirectory` (created when missing),
    // replacing one of the same name. False when any part is missing or the
    // file cannot be written.
    bool CreateIn(const std::string& desktopDirectory) const;

private:
    std::string programPath_;
    std::string jobPath_;
    DesktopLinkOptions options_;
};

}  // namespace vm
