/*
 * Opens the manual for a language, or a host's homepage built as an http address, with the
 * desktop's default handler, and returns OpenOnDesktop's result.
 */
#include "ui/help_commands.h"

#include "app/manual_path.h"
#include "ui/desktop_open.h"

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
