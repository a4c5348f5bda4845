#pragma once

#include <string>

namespace vm {

// The user manual in the program's language (English when there is none
// for it), opened with the desktop's browser. Returns 0 or the opening's
// error; the main window stays silent about a failure.
int OpenManual(const std::string& languageName, const std::string& programDirectory);

// The program's home page on `host` (the UpdateHost setting, by default
// text 2000), opened with the desktop's browser. Returns 0 or the opening's
// error.
int VisitHomepage(const std::string& host);

// The home page's address, "http://" and the host.
std::string HomepageAddress(const std::string& host);

}  // namespace vm
