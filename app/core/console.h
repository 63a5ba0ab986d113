// The command-line programs' side of the system: their arguments and the text they print.
// Every #ifdef of the console lives in console.cpp.
#pragma once

#include <string>
#include <vector>

namespace trv {

// The program's arguments (without the program name) as UTF-8. On Windows they are taken from
// the UTF-16 command line, since main's argv arrives in the ANSI code page (936 on Chinese
// systems) and loses every character that code page cannot hold.
std::vector<std::string> command_line_arguments(int argc, char** argv);

// True when standard error is a terminal or console window.
bool error_stream_is_terminal();

// While it lives, the console shows the UTF-8 the program prints: on Windows the console's
// output code page is set to UTF-8 and escape sequences are enabled, both restored on
// destruction. Nothing happens elsewhere or when the output is not a console.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  unsigned previous_code_page_ = 0;
  unsigned long previous_error_mode_ = 0;
  bool restore_error_mode_ = false;
};

}  // namespace trv
