#pragma once

#include <QIcon>

namespace vm {

// The program's icon (a vault shield with a downward arrow) for the windows,
// the about box and the launcher.
QIcon ApplicationIcon();

}  // namespace vm
