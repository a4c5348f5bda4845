# Header-only pieces of the build machine for the Windows cross build: fmt
# (used header-only) and libcurl's headers. Each is reached through a folder
# of its own in the build tree that holds only a link to it, so the rest of
# the build machine's /usr/include never mixes with MinGW's headers.
set(vm_host_headers ${PROJECT_BINARY_DIR}/host-headers)

function(vm_link_host_headers name)
  foreach(candidate IN LISTS ARGN)
    if(EXISTS ${candidate}/)
      file(MAKE_DIRECTORY ${vm_host_headers}/${name})
      file(CREATE_LINK ${candidate} ${vm_host_headers}/${name}/${name} SYMBOLIC)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "No ${name} headers found (looked in ${ARGN}); "
    "scripts/setup.sh --windows installs them.")
endfunction()

vm_link_host_headers(fmt /usr/include/fmt)
vm_link_host_headers(curl /usr/include/x86_64-linux-gnu/curl /usr/include/curl)

add_library(vm_fmt_header_only INTERFACE)
target_include_directories(vm_fmt_header_only SYSTEM INTERFACE ${vm_host_headers}/fmt)
target_compile_definitions(vm_fmt_header_only INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS vm_fmt_header_only)

add_library(vm_curl_headers INTERFACE)
target_include_directories(vm_curl_headers SYSTEM INTERFACE ${vm_host_headers}/curl)
# CURL_STATICLIB keeps the declarations free of dllimport: the functions are
# looked up in the DLL at run time.
target_compile_definitions(vm_curl_headers INTERFACE CURL_STATICLIB)
add_library(CURL::libcurl ALIAS vm_curl_headers)
