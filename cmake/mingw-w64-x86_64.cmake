# Cross build for 64-bit Windows with mingw-w64 (Debian: g++-mingw-w64-x86-64), its tests run
# under wine (Debian: wine64). The posix thread variant of the compiler is taken when present: its
# runtime has the complete std::thread and std::mutex that GoogleTest relies on. Programs are
# linked statically, so that they need no DLL of the compiler's runtime, under wine or elsewhere.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WENLO_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${WENLO_MINGW_TRIPLE}-g++-posix ${WENLO_MINGW_TRIPLE}-g++
             REQUIRED)
# GoogleTest's project enables C as well.
find_program(CMAKE_C_COMPILER NAMES ${WENLO_MINGW_TRIPLE}-gcc-posix ${WENLO_MINGW_TRIPLE}-gcc
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${WENLO_MINGW_TRIPLE}-windres)

# Libraries and headers come from the target's tree only, programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${WENLO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Wine keeps its Windows tree (the "prefix") in the build directory rather than in ~/.wine, so
# that a build leaves the user's own wine setup alone; its debug chatter is off.
find_program(WENLO_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
if(WENLO_WINE)
  set(WENLO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEDEBUG=-all WINEPREFIX=${WENLO_WINEPREFIX} ${WENLO_WINE})
endif()
