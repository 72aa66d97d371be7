# SPDX-License-Identifier: GPL-2.0-or-later
# Cross-compiles vantrim for 64-bit Windows with Debian's mingw-w64 toolchain (the POSIX thread
# model, g++-mingw-w64-x86-64-posix). Programs come out statically linked: they need no DLL
# beyond those of Windows itself. Tests run under Wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${triplet}-g++-posix ${triplet}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${triplet}-gcc-posix ${triplet}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(VANTRIM_WINE NAMES wine wine64)
if(VANTRIM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTRIM_WINE})
endif()
