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

find_package(Threads REQUIRED)

# vm_add_library(<name> <folder>): a static library of every source file of a
# folder (and of the platform's own sub-folder, when it has one).
function(vm_add_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(UNIX AND EXISTS ${PROJECT_SOURCE_DIR}/src/${folder}/posix)
    file(GLOB platform_sources CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${folder}/posix/*.cpp)
    list(APPEND sources ${platform_sources})
  endif()
  if(NOT sources)
    # A folder that has no code yet still gives a library to link.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC vm_common)
endfunction()
