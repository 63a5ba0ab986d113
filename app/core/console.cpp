/*
 * Makes command-line text and console output UTF-8 on Windows and passes everything through
 * unchanged elsewhere. On Windows the arguments are read again from the wide command line and
 * converted to UTF-8, instead of taken from argv in the ANSI code page. Utf8Console switches the
 * console's output code page to UTF-8 and turns on escape-sequence processing on standard error
 * for its lifetime, and its destructor restores both.
 */
#include "app/core/console.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <io.h>

#include <cstdio>
#include <memory>
#else
#include <unistd.h>
#endif

namespace trv {

#ifdef _WIN32
namespace {

// The first call measures the UTF-8 size and the second fills the buffer; the explicit length
// keeps a terminating null out of the string.
std::string utf8_from_wide(const wchar_t* wide) {
  const int length = static_cast<int>(wcslen(wide));
  if (length == 0) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

struct LocalFreeDeleter {
  void operator()(wchar_t** p) const noexcept { LocalFree(p); }
};

}  // namespace

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  int count = 0;
  // Entry 0 is the program, skipped as in the POSIX version; the array is released with LocalFree
  // by the deleter.
  std::unique_ptr<wchar_t*, LocalFreeDeleter> wide(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> args;
  if (!wide) {  // cannot happen short of memory exhaustion; argv is still better than nothing
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
  }
  for (int i = 1; i < count; ++i) args.push_back(utf8_from_wide(wide.get()[i]));
  return args;
}

bool error_stream_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

Utf8Console::Utf8Console() {
  // When both streams are redirected, the console state is left alone.
  if (!_isatty(_fileno(stdout)) && !_isatty(_fileno(stderr))) return;
  previous_code_page_ = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode)) {
    previous_error_mode_ = mode;
    // The restore flag is set only when the mode change succeeded, so the destructor never resets
    // a mode it did not change.
    restore_error_mode_ = SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
}

Utf8Console::~Utf8Console() {
  // Buffered text is flushed while the UTF-8 code page is still in effect.
  std::fflush(stdout);
  std::fflush(stderr);
  if (previous_code_page_ != 0) SetConsoleOutputCP(previous_code_page_);
  if (restore_error_mode_) SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), previous_error_mode_);
}

#else

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  // With argc 0 the result is empty; otherwise the program name is dropped.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool error_stream_is_terminal() { return ::isatty(STDERR_FILENO) != 0; }

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

#endif

}  // namespace trv
