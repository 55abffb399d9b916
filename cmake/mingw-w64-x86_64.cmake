# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads, which std::thread and
# Qt need). Used for Qt itself and for the program; NETFINDRA_WINDOWS_PREFIXES lists the
# prefixes (Qt, GoogleTest) built for Windows that packages are looked for in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NETFINDRA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NETFINDRA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NETFINDRA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${NETFINDRA_MINGW}-windres)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NETFINDRA_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${NETFINDRA_MINGW} ${NETFINDRA_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
