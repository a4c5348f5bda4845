/*
 * OpenOnDesktop goes to the test hook when one is set, and otherwise to the platform's
 * OpenWithDesktop; the hook lives in one function-local static.
 */
#include "ui/widgets/desktop_open.h"

#include <utility>

#include "platform/process.h"

namespace vm {
namespace {

DesktopOpenHook& Hook() {
    static DesktopOpenHook hook;
    return hook;
}

}  // namespace

int OpenOnDesktop(const std::string& documentOrUrl) {
    if (Hook())
        return Hook()(documentOrUrl);
    return OpenWithDesktop(documentOrUrl);
}

void SetDesktopOpenHook(DesktopOpenHook hook) {
    Hook() = std::move(hook);
}

}  // namespace vm
