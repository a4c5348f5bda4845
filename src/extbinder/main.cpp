// extbinder: writes ("Create <program path>") or removes ("Delete <program
// path>") the association of job files with the program. The GUI program
// starts it through pkexec for a system-wide change; it has no window and
// reports only through its exit code.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/job_association.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vm::AssociationDirs dirs =
        vm::WritesSystemAssociation() ? vm::SystemAssociationDirs() : vm::UserAssociationDirs();
    std::string output;
    const int code = vm::RunExtbinder(arguments, dirs, output);
    std::fputs(output.c_str(), stdout);
    return code;
}
