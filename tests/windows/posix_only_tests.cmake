# What the Windows build leaves out of the tests.
#
# The folders whose tests are built for Windows: the portable core (job
# model, logs, platform pieces with a Windows counterpart) and the Windows
# behaviour of the platform layer (tests/windows), and the console runner's
# end-to-end runs. The tests of the engine, the archive engine, the actions
# and the application layer drive POSIX trees, processes and shell scripts;
# they run on Linux.
set(VM_WINDOWS_TEST_FOLDERS platform job log windows cli)

# Test files of those folders that check POSIX behaviour only (symbolic
# links, permission bits, FIFOs, extended attributes, /proc, mounts, XDG
# files, logind, pkexec, POSIX processes), relative to tests/.
set(VM_POSIX_ONLY_TESTS
  platform/copy_batch_test.cpp
  platform/directory_chain_test.cpp
  platform/directory_stack_test.cpp
  platform/file_copy_test.cpp
  platform/file_system_test.cpp
  platform/file_test.cpp
  platform/job_association_test.cpp
  platform/long_path_test.cpp
  platform/power_test.cpp
  platform/process_streams_test.cpp
  platform/process_test.cpp
  platform/shared_library_test.cpp
  platform/sound_test.cpp
  platform/system_info_test.cpp
  platform/volumes_test.cpp
  job/document_input_test.cpp
  # IANA time zones through TZ, the C library's code sets.
  job/date_time_test.cpp
  job/ini_file_test.cpp
  log/log_writer_same_second_test.cpp
  # POSIX paths and the C library's error texts in their expected output.
  log/log_builder_test.cpp
  log/log_path_test.cpp
  log/log_rotation_test.cpp
  log/log_writer_test.cpp
  # The console runner's signals and POSIX helpers: Ctrl-C through SIGINT
  # (a missed cancel would power the machine off), shell pipes, stopped
  # and killed 7zz helpers followed through /proc.
  cli/cli_helper_lifetime_test.cpp
  cli/cli_power_test.cpp
  cli/cli_streams_test.cpp
  # Archives written and checked by the real 7zz, which the Windows build
  # does not have here.
  cli/compressed_cleanup_test.cpp
  cli/compressed_end_to_end_test.cpp
  cli/compressed_folder_times_test.cpp
  cli/compressed_password_test.cpp
  # Trees built and walked through directory descriptors (openat), with
  # descriptor limits and name bytes Windows does not allow.
  cli/deep_tree_test.cpp
  cli/hostile_names_test.cpp
  # Symbolic links as backup content.
  cli/links_end_to_end_test.cpp
)
