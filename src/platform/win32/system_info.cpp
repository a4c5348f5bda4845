/*
 * Reads the machine's DNS host name and NetBIOS name as UTF-8, each empty when the system refuses.
 */
#include "platform/system_info.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace vm {

namespace {

std::string ComputerNameOf(COMPUTER_NAME_FORMAT format) {
    DWORD length = 0;
    ::GetComputerNameExW(format, nullptr, &length);
    // The sizing call fails but reports the length needed, counting the terminating null; the
    // filling call then sets it to the characters written.
    if (length == 0)
        return {};
    std::wstring name(length, L'\0');
    if (!::GetComputerNameExW(format, name.data(), &length))
        return {};
    name.resize(length);
    return Utf8Text(name);
}

}  // namespace

std::string HostName() {
    return ComputerNameOf(ComputerNameDnsHostname);
}

// The NetBIOS name holds at most 15 characters already.
std::string ComputerName() {
    return ComputerNameOf(ComputerNameNetBIOS);
}

}  // namespace vm
