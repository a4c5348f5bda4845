# Test files left out of the Windows build, relative to tests/. Each checks
# behaviour that exists on POSIX only or drives POSIX programs; what Windows
# has instead is tested in tests/windows.
set(VM_POSIX_ONLY_TESTS
  # Symbolic links, permission bits, extended attributes, /proc.
  platform/long_path_test.cpp
  # Mounts, labels through libblkid, XDG desktop files, logind, pkexec.
  platform/volumes_test.cpp
  platform/job_association_test.cpp
  platform/power_test.cpp
  platform/sound_test.cpp
)
