# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads compilers: the
# win32-threads ones lack std::thread and std::mutex). Programs are linked statically, C and C++
# runtimes and winpthread included, so an .exe needs no DLL beside the system's own. Programs
# built here run through Wine when CMake or CTest runs them (test discovery, the suite).
#
# PAKKORIN_WINDOWS_PREFIX (a CMake variable or an environment variable) lists the folders where
# the cross-built dependencies are installed (tools/windows/build.sh sets it).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PAKKORIN_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${PAKKORIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PAKKORIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PAKKORIN_MINGW_TRIPLET}-windres)
set(CMAKE_ASM_NASM_OBJECT_FORMAT win64)

if(NOT DEFINED PAKKORIN_WINDOWS_PREFIX AND DEFINED ENV{PAKKORIN_WINDOWS_PREFIX})
  set(PAKKORIN_WINDOWS_PREFIX "$ENV{PAKKORIN_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PAKKORIN_WINDOWS_PREFIX)

# Headers and libraries come from the mingw-w64 sysroot and the dependency prefixes only, never
# from the build machine; programs (compilers, code generators) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PAKKORIN_MINGW_TRIPLET} ${PAKKORIN_WINDOWS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${PAKKORIN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: libz.dll.a and the like would make the program need their DLLs. (The
# Windows platform files set the library suffixes after this file, so zlib is asked by name.)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
