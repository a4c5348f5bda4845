// Extbinder.exe: writes ("Create <program path>") or removes ("Delete
// <program path>") the association of job files with the program in the
// registry's classes root for everybody. The GUI program starts it with the
// "runas" verb when it does not run elevated; it has no window and reports
// only through its exit code.
#include <windows.h>
// These need windows.h before them.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/job_association.h"
#include "platform/win32/wide_text.h"

int main() {
    // The arguments as the system holds them, in UTF-16: a program path
    // need not fit the ANSI code page.
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; argv != nullptr && i < count; ++i)
        arguments.push_back(vm::Utf8Text(argv[i]));
    ::LocalFree(argv);
    const vm::AssociationKey key =
        vm::WritesSystemAssociation() ? vm::SystemAssociationKey() : vm::UserAssociationKey();
    std::string output;
    const int code = vm::RunExtbinder(arguments, key, output);
    std::fputs(output.c_str(), stdout);
    return code;
}
