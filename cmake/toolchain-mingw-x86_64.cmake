# 64-bit Windows tests and fixtures from the posix-thread mingw-w64 compilers (GoogleTest needs that
# thread model); they run under 64-bit Wine. The shipped programs use toolchain-mingw-x86_64-win32.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_PREFIX x86_64-w64-mingw32)
set(MINGW_THREAD_MODEL posix)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
