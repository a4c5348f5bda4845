/*
 * Composes a desktop link that starts the program on a job: the command-line options, the quoted
 * argument text, a name and description taken from the job path, and the program's directory.
 * Every getter derives its result afresh from the two paths and the options fixed at construction.
 * File gathers all of them in one call, and CreateIn adds the checks and the target path before
 * calling WriteDesktopLink.
 */
#include "presentation/options/desktop_link.h"

#include <utility>

#include "base/string_table.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

namespace vm {
namespace {

// Indexed by DesktopLinkOptions::PowerState, so kStandby, kHibernate and kPowerOff select the
// first, second and third option.
constexpr char kPowerOptions[][4] = {"-ps", "-ph", "-po"};

// The position after the last separator of a path, 0 when it has none.
size_t NameStart(const std::string& path) {
    const PathStyle style = PathStyle::Native();
    for (size_t i = path.size(); i > 0; --i) {
        if (style.IsSeparator(path[i - 1]))
            return i;
    }
    return 0;
}

}  // namespace

CDesktopLink::CDesktopLink(std::string programPath, std::string jobPath,
                           const DesktopLinkOptions& options)
    : programPath_(std::move(programPath)), jobPath_(std::move(jobPath)), options_(options) {}

std::vector<std::string> CDesktopLink::OptionArguments() const {
    std::vector<std::string> arguments;
    const std::pair<bool, const char*> flags[] = {{options_.backup, "-b"},
                                                  {options_.cleanup, "-c"},
                                                  {options_.quiet, "-q"},
                                                  {options_.minimize, "-m"},
                                                  {options_.exitWhenDone, "-x"}};
    // The array fixes the order of the options on the command line; unticked options are left out.
    for (const auto& [ticked, option] : flags) {
        if (ticked)
            arguments.emplace_back(option);
    }
    if (options_.setPowerState)
        arguments.emplace_back(kPowerOptions[options_.powerState]);
    return arguments;
}

std::string CDesktopLink::Arguments() const {
    std::string arguments;
    for (const std::string& option : OptionArguments())
        arguments += ' ' + option;
    // The quoted job path is appended even when no option is ticked, so the result always begins
    // with a space.
    return arguments + ' ' + QuoteLinkArgument(jobPath_);
}

std::string CDesktopLink::Command() const {
    return QuoteLinkArgument(programPath_) + Arguments();
}

std::string CDesktopLink::JobName() const {
    const std::string name = jobPath_.substr(NameStart(jobPath_));
    const size_t dot = name.rfind('.');
    // Only the last extension is cut. A dot at position 0 is kept, so ".vmj" stays ".vmj" and
    // "a.b.vmj" becomes "a.b".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string CDesktopLink::Description() const {
    // Either backup or cleanup selects the run text. The power-down text is appended only when
    // setPowerState is on.
    const TextId text = options_.backup || options_.cleanup ? TextId::kLinkDescriptionRun
                                                            : TextId::kLinkDescriptionOpen;
    std::string description = FormatText(text, JobName().c_str());
    if (options_.setPowerState)
        description += LoadText(TextId::kLinkDescriptionPowerDown);
    return description;
}

std::string CDesktopLink::WorkingDirectory() const {
    // The separator is kept, so "/opt/vm/vm" gives "/opt/vm/". A program path with no separator
    // gives an empty string.
    return programPath_.substr(0, NameStart(programPath_));
}

std::string CDesktopLink::FileName() const {
    return JobName() + std::string(DesktopLinkExtension());
}

DesktopLinkFile CDesktopLink::File() const {
    return {JobName(), programPath_, Arguments(), WorkingDirectory(), Description()};
}

bool CDesktopLink::CreateIn(const std::string& desktopDirectory) const {
    // These cases end here before any directory is created: a program path without a separator, a
    // job path that is empty or ends in a separator (empty name), or an empty desktop directory.
    if (NameStart(programPath_) == 0 || JobName().empty() || desktopDirectory.empty())
        return false;
    if (CreatePath(desktopDirectory) != 0)
        return false;
    const PathStyle style = PathStyle::Native();
    std::string path = desktopDirectory;
    // The path is non-empty here, so back() is valid. A separator is added only when one is not
    // already there.
    if (!style.IsSeparator(path.back()))
        path += style.separator;
    return WriteDesktopLink(path + FileName(), File()) == 0;
}

}  // namespace vm
