#pragma once

#include <functional>
#include <string>

namespace vm {

// Opens a document (a log file, the manual) or a URL with the desktop's
// application for it. Returns 0 or the error of platform/process.h's
// OpenWithDesktop.
int OpenOnDesktop(const std::string& documentOrUrl);

// Tests see what would be opened instead of starting an application: while a
// hook is set, OpenOnDesktop hands it the text and returns its answer.
using DesktopOpenHook = std::function<int(const std::string&)>;
void SetDesktopOpenHook(DesktopOpenHook hook);

}  // namespace vm
