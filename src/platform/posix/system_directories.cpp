/*
 * Lists fixed directories as paths ending in '/'. SystemTrees gives system locations and
 * SharedRoots broad top-level places.
 */
#include "platform/system_directories.h"

namespace vm {

std::vector<std::string> SystemTrees() {
    return {"/bin/",   "/boot/",   "/dev/",  "/etc/",  "/lib/", "/lib32/",
            "/lib64/", "/libx32/", "/proc/", "/sbin/", "/sys/", "/usr/"};
}

std::vector<std::string> SharedRoots() {
    return {"/",      "/home/", "/media/", "/mnt/", "/opt/",
            "/root/", "/run/",  "/srv/",   "/tmp/", "/var/"};
}

}  // namespace vm
