# One interface target carries the language level, warnings and the
# checking flags; every target of the project links it.
add_library(vm_common INTERFACE)
target_include_directories(vm_common INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_features(vm_common INTERFACE cxx_std_20)
target_compile_options(vm_common INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough)
if(VM_WERROR)
  target_compile_options(vm_common INTERFACE -Werror)
endif()
if(VM_SANITIZE)
  target_compile_options(vm_common INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(vm_common INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(vm_common INTERFACE _GLIBCXX_ASSERTIONS)
endif()
if(VM_TSAN)
  target_compile_options(vm_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vm_common INTERFACE -fsanitize=thread)
endif()
if(VM_FUZZ)
  target_compile_options(vm_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(vm_common INTERFACE -fsanitize=address,undefined)
endif()

if(WIN32)
  # Unicode Windows API, no min/max macros, Windows 7 and later; MinGW's
  # printf family with the C99 format directives.
  target_compile_definitions(vm_common INTERFACE
    UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601
    __USE_MINGW_ANSI_STDIO=1)
  # The big object files of the tests need more sections than COFF gives.
  # MinGW's GCC 12 warns, at -O2, of uninitialised and overlapping
  # std::string members inside libstdc++ (false alarms of that release).
  target_compile_options(vm_common INTERFACE -Wa,-mbig-obj
    $<$<COMPILE_LANGUAGE:CXX>:-Wno-maybe-uninitialized -Wno-restrict>)
endif()

find_package(Threads REQUIRED)

# vm_add_library(<name> <folder>...): a static library of every source file
# of its folders (and of each folder's platform sub-folder, when it has one).
function(vm_add_library name)
  if(WIN32)
    set(platform_folder win32)
  else()
    set(platform_folder posix)
  endif()
  set(sources)
  foreach(folder IN LISTS ARGN)
    file(GLOB folder_sources CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/${folder}/${platform_folder})
      file(GLOB platform_sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/src/${folder}/${platform_folder}/*.cpp)
      list(APPEND sources ${platform_sources})
    endif()
  endforeach()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC vm_common)
endfunction()
