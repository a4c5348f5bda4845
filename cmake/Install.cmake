# Installation and the Debian package.
#
# The programs live in <prefix>/lib/vaultmoor/, the program directory, with
# lang/ and doc/ beside them; <prefix>/bin holds symbolic links to them (the
# program directory is found from /proc/self/exe, which resolves the links).
# The desktop entry, the job-file MIME type and the icon go to share/.

set(VM_PROGRAM_DIR lib/vaultmoor)
# Installing and packing take what was built (build first): the package test
# packs a test build without building the rest of it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(vm_programs vaultmoor-cli)
if(TARGET vaultmoor)
  list(APPEND vm_programs vaultmoor)
endif()
if(TARGET extbinder)
  list(APPEND vm_programs extbinder)
endif()
install(TARGETS ${vm_programs} RUNTIME DESTINATION ${VM_PROGRAM_DIR})

# The links are made in the build tree and installed as links.
set(vm_link_dir ${PROJECT_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${vm_link_dir})
foreach(program vaultmoor vaultmoor-cli)
  file(CREATE_LINK ../${VM_PROGRAM_DIR}/${program} ${vm_link_dir}/${program} SYMBOLIC)
  install(FILES ${vm_link_dir}/${program} DESTINATION bin)
endforeach()

# Language packs, when there are any.
file(GLOB vm_language_packs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/lang/*.ini)
if(vm_language_packs)
  install(FILES ${vm_language_packs} DESTINATION ${VM_PROGRAM_DIR}/lang)
endif()

# The manual with its images: doc/<language>/index.html. The developers'
# texts beside it (doc/*.md, doc/dev/) stay out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/doc/ DESTINATION ${VM_PROGRAM_DIR}/doc
  PATTERN "*.md" EXCLUDE
  PATTERN "dev" EXCLUDE)

# The application icon: the drawing and its renders.
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vaultmoor.svg
  DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 32 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vaultmoor-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vaultmoor.png)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/vaultmoor.desktop
  DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/vaultmoor.xml
  DESTINATION share/mime/packages)

# cpack -G DEB: one package with the library dependencies that
# dpkg-shlibdeps finds, and the libraries loaded at run time (libcurl for
# mail and the update check, libsystemd for the power state) and the
# programs the product starts.
set(CPACK_PACKAGE_NAME vaultmoor)
set(CPACK_PACKAGE_VENDOR "The Vaultmoor developers")
set(CPACK_PACKAGE_CONTACT "The Vaultmoor developers <developers@vaultmoor.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Backup program that mirrors directories into a backup target")
set(CPACK_PACKAGE_DESCRIPTION
  "Vaultmoor mirrors the selected directories into a backup target, optionally\n"
  "packed into Zip or 7z archives, cleans up the target, writes log files and\n"
  "runs actions before and after a backup. Jobs run from the window or\n"
  "unattended from the command line.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY vaultmoor)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_NAME vaultmoor)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Vaultmoor developers <developers@vaultmoor.org>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libcurl4, libsystemd0, 7zip, xdg-utils, pkexec | policykit-1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-bin | pulseaudio-utils | alsa-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
