# Cross build of the 32-bit Windows DLLs (efx.dll, efxkernel.dll, ...) and
# their tests with mingw-w64, i686, tested under Wine:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(EFX_MINGW_TRIPLET i686-w64-mingw32)
# The posix thread model gives the C++ runtime std::thread and std::mutex.
set(CMAKE_C_COMPILER ${EFX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EFX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${EFX_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${EFX_MINGW_TRIPLET}-objdump)
set(CMAKE_DLLTOOL ${EFX_MINGW_TRIPLET}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${EFX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run on the build machine under Wine through this wrapper.
set(EFX_WINE_RUNNER ${CMAKE_CURRENT_LIST_DIR}/../scripts/run-wine
    CACHE FILEPATH "Runs a Windows test program under Wine")
set(CMAKE_CROSSCOMPILING_EMULATOR ${EFX_WINE_RUNNER})

# Floating point in SSE registers, as on x86-64: every float and double
# operation is rounded to its type, so results do not depend on how the
# compiler spills x87's wider registers (single-precision geometry, such as
# the streaked band's meeting points, must round every intermediate value).
# Every processor Windows has run on since Windows 8 has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
