# 32-bit Windows programs (the shipped build) from the win32-thread-model mingw-w64 compilers, whose
# C++ run-time needs no winpthreads. This machine cannot run them directly, so no emulator is set.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_PREFIX i686-w64-mingw32)
set(MINGW_THREAD_MODEL win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
