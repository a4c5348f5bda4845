# What the Windows build leaves out of the tests.
#
# The folders whose tests are built for Windows: the portable core (base
# utilities, job model, settings, logs, platform pieces with a Windows
# counterpart, the engine, the archive engine, the actions, the application
# layer and the window rules), the console runner's
# end-to-end runs and the Windows behaviour of the platform layer
# (tests/windows). What needs POSIX trees, processes or shell scripts is
# left out below, or skips case by case with its reason.
set(VM_WINDOWS_TEST_FOLDERS platform base job settings log windows engine engine/archive actions app
  presentation cli)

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
  platform/stored_place_test.cpp
  platform/system_info_test.cpp
  platform/volumes_test.cpp
  job/document_input_test.cpp
  # IANA time zones through TZ, the C library's code sets.
  base/date_time_test.cpp
  base/ini_file_test.cpp
  log/log_writer_same_second_test.cpp
  # A forked process of another user races the runs.
  log/log_writer_link_race_test.cpp
  # FIFOs, unix sockets, device nodes and symbolic links in the sources.
  cli/log_directory_test.cpp
  cli/special_files_test.cpp
  # POSIX paths and the C library's error texts in their expected output.
  log/log_builder_test.cpp
  log/log_path_test.cpp
  log/log_rotation_test.cpp
  log/log_writer_test.cpp
  # Descriptor limits and chains of directories made through openat.
  engine/deep_tree_walk_test.cpp
  # Symbolic links made and timed with POSIX calls (Wine makes none).
  engine/link_entries_test.cpp
  # Sets the host name in a new UTS namespace of a forked child.
  actions/host_name_placeholder_test.cpp
  # The test mail server is a Python (aiosmtpd) script run as a POSIX process.
  actions/mail_sender_test.cpp
  actions/smtp_client_test.cpp
  app/backup_run_actions_test.cpp
  # XDG desktop entries.
  presentation/desktop_link_test.cpp
  # HOME and XDG_CONFIG_HOME give the POSIX settings directory.
  app/settings_without_home_test.cpp
  # Targets replaced by symbolic links under a run, and the real 7zz.
  app/target_replaced_test.cpp
  # The real 7zz (no Windows build on the test machines) on POSIX trees:
  # symbolic links, names Windows refuses, /proc scans of its command line.
  engine/archive/archive_symlink_test.cpp
  engine/archive/seven_zip_test.cpp
  # The console runner's signals and POSIX helpers: Ctrl-C through SIGINT
  # (a missed cancel would power the machine off), shell pipes, stopped
  # and killed 7zz helpers followed through /proc.
  cli/cli_helper_lifetime_test.cpp
  # Bind mounts.
  cli/bind_mount_overlap_test.cpp
  cli/cli_power_test.cpp
  cli/cli_streams_test.cpp
  # Archives written and checked by the real 7zz, which the Windows build
  # does not have here.
  cli/compressed_cleanup_test.cpp
  cli/compressed_end_to_end_test.cpp
  cli/compressed_folder_times_test.cpp
  cli/compressed_password_change_test.cpp
  cli/compressed_password_test.cpp
  # Trees built and walked through directory descriptors (openat), with
  # descriptor limits and name bytes Windows does not allow.
  cli/deep_tree_test.cpp
  cli/hostile_names_test.cpp
  # Symbolic links as backup content.
  cli/links_end_to_end_test.cpp
  # Loop-mounted file-system images as targets, archives read by the real
  # 7zz.
  cli/sub_second_times_test.cpp
  cli/missing_drive_test.cpp
  # Source links and 7zz archives named like the program's leftovers.
  cli/planted_names_test.cpp
)
