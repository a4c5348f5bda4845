#include "ui/program/application_icon.h"

#include <QtGlobal>

// The resource file is compiled into the static window library, whose
// initialiser nothing else references: register it by hand (outside any
// namespace, as Qt requires).
static void InitApplicationResources() {
    Q_INIT_RESOURCE(vaultmoor);
}

namespace vm {

QIcon ApplicationIcon() {
    static const bool registered = (InitApplicationResources(), true);
    (void)registered;
    // Renders of resources/icons/vaultmoor.svg: crisp at the common sizes
    // and independent of Qt's SVG plugin, which not every system has.
    QIcon icon;
    for (const int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/vaultmoor-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace vm
