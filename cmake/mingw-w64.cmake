# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads variant: the default
# one has no std::thread). TRELVANE_MINGW_PREFIX names the folder the libraries were built into by
# scripts/build-windows.sh; only that folder and the compiler's own are searched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TRELVANE_MINGW_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TRELVANE_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELVANE_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TRELVANE_MINGW_HOST}-windres)

# Passed on to try_compile projects, which read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRELVANE_MINGW_PREFIX TRELVANE_MINGW_LIBRARY_BUILD)
if(NOT TRELVANE_MINGW_PREFIX AND DEFINED ENV{TRELVANE_MINGW_PREFIX})
  set(TRELVANE_MINGW_PREFIX $ENV{TRELVANE_MINGW_PREFIX})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${TRELVANE_MINGW_HOST} ${TRELVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must describe the Windows libraries, never the build machine's: ours and the
# compiler's own (zlib, which libpng's description requires).
set(ENV{PKG_CONFIG_LIBDIR} ${TRELVANE_MINGW_PREFIX}/lib/pkgconfig:/usr/${TRELVANE_MINGW_HOST}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

if(TRELVANE_MINGW_PREFIX)
  # ICU, libxml2, libzip and Exiv2 are linked statically: their headers must not expect DLL imports.
  add_compile_definitions(U_STATIC_IMPLEMENTATION LIBXML_STATIC ZIP_STATIC exiv2lib_STATIC)
  # The static libraries' own dependencies, which the find modules do not list: ICU's data, Exiv2's
  # XMP toolkit and expat, zlib for libzip, libpng and Exiv2, and the system libraries they call.
  # Not while scripts/build-windows.sh builds those libraries themselves (TRELVANE_MINGW_LIBRARY_BUILD):
  # they do not exist yet.
  if(NOT TRELVANE_MINGW_LIBRARY_BUILD)
    set(CMAKE_CXX_STANDARD_LIBRARIES
        "-L${TRELVANE_MINGW_PREFIX}/lib -licudt -lexiv2-xmp -lexpat -lz -lpsapi -lbcrypt -ladvapi32 -lws2_32"
        CACHE STRING "" FORCE)
  endif()
  # No libgcc, libstdc++ or winpthread DLLs to ship beside the programs.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()
