/*
 * Looks up the 7zz archive program and gives the message shown when it is absent.
 */
#include "platform/seven_zip_program.h"

#include "platform/process.h"

namespace vm {

std::string FindSevenZipProgram() {
    return FindProgram("7zz");
}

std::string SevenZipMissingText() {
    return "The archive program 7zz was not found.\nPlease install 7-Zip (Debian package "
           "\"7zip\").";
}

}  // namespace vm
