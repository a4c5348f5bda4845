#pragma once

#include <string>

namespace vm {

// The host name as the system reports it; empty when it cannot be read.
std::string HostName();

// The computer's name as texts show it: the host name cut to the 15 UTF-16
// code units that a Windows computer name holds, never inside a character.
// On Windows it is the computer name the system keeps (the NetBIOS name).
std::string ComputerName();

}  // namespace vm
