/*
 * Turns the build-time version macros into a VersionNumber, and a version into dotted text.
 */
#include "presentation/program/program_version.h"

#include "base/str_printf.h"
#include "vm_version.h"

namespace vm {

VersionNumber ProgramVersion() {
    // Checked at build time: each macro must fit in 16 bits.
    static_assert(VM_VERSION_MAJOR <= 0xFFFF && VM_VERSION_MINOR <= 0xFFFF &&
                      VM_VERSION_BUILD <= 0xFFFF && VM_VERSION_REVISION <= 0xFFFF,
                  "every part of the version is a 16-bit number");
    return {{VM_VERSION_MAJOR, VM_VERSION_MINOR, VM_VERSION_BUILD, VM_VERSION_REVISION}};
}

std::string VersionText(const VersionNumber& version) {
    return StrPrintf("%d.%d.%d.%d", static_cast<int>(version.parts[0]),
                     static_cast<int>(version.parts[1]), static_cast<int>(version.parts[2]),
                     static_cast<int>(version.parts[3]));
}

}  // namespace vm
