# Cross build for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64).
# The -posix variants carry the C++ threads, which the run controller needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VM_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs must start under Wine and on a bare Windows without the
# compiler's run-time DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine (gtest_discover_tests, ctest).
find_program(VM_WINE wine)
if(VM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VM_WINE})
endif()
