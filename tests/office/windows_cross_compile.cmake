# Cross-compiles the Windows automation client of the office bridge, with the portable code it
# serves and a small driver, using Debian's mingw-w64 compiler (the POSIX-threads variant, since
# the default one has no std::thread). Proves that the code compiled only on Windows builds and
# links against ole32, oleaut32 and uuid.
# The text helpers use ICU's UTF-8 macros, which are header-only: the host's ICU headers are put
# on the include path through a folder of their own (never the host's whole /usr/include).
#   cmake -DSOURCE_DIR=<project> -DOUTPUT=<exe> -DICU_UNICODE_HEADERS=<dir of utf8.h>
#         -P windows_cross_compile.cmake
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT MINGW_CXX)
  message("SKIPPED: x86_64-w64-mingw32-g++-posix not found; install the Debian package "
          "g++-mingw-w64-x86-64-posix (scripts/install-deps.sh) to check the Windows build")
  return()
endif()

set(sources
  office/com_automation.cpp
  office/automation.cpp
  office/office_app.cpp
  office/office_connection.cpp
  office/office_platform.cpp
  office/libreoffice_process.cpp
  office/libreoffice_session.cpp
  office/doc_converter.cpp
  office/utf16.cpp
  docx/text.cpp
  tests/office/windows_link_check.cpp)
list(TRANSFORM sources PREPEND "${SOURCE_DIR}/")

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
set(icu_dir "${output_dir}/windows_cross_icu")
file(REMOVE_RECURSE "${icu_dir}")
file(MAKE_DIRECTORY "${icu_dir}")
file(CREATE_LINK "${ICU_UNICODE_HEADERS}" "${icu_dir}/unicode" SYMBOLIC)

execute_process(
  COMMAND ${MINGW_CXX} -std=c++17 -Wall -Wextra -Wno-unused-parameter -Werror -I${SOURCE_DIR}
          -isystem ${icu_dir}
          ${sources} -o ${OUTPUT} -lole32 -loleaut32 -luuid
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The Windows build of the office bridge failed:\n${output}")
endif()
message("Built ${OUTPUT}")

# The window's Windows-only calls (the shell's file drop, the log file, the DPI awareness):
# compiled, not linked, since the rest of the window needs the Windows build of Tcl/Tk.
execute_process(
  COMMAND ${MINGW_CXX} -std=c++17 -Wall -Wextra -Wno-unused-parameter -Werror -I${SOURCE_DIR}
          -isystem ${icu_dir} -c ${SOURCE_DIR}/app/gui/platform.cpp -o ${output_dir}/windows_gui_platform.o
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The Windows build of the window's platform calls failed:\n${output}")
endif()
