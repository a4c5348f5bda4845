#include "ui/program/help_commands.h"

#include "presentation/program/manual_path.h"
#include "ui/widgets/desktop_open.h"

namespace vm {

int OpenManual(const std::string& languageName, const std::string& programDirectory) {
    return OpenOnDesktop(ManualPath(languageName, programDirectory));
}

std::string HomepageAddress(const std::string& host) {
    return "http://" + host;
}

int VisitHomepage(const std::string& host) {
    return OpenOnDesktop(HomepageAddress(host));
}

}  // namespace vm
