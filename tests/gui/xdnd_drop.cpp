// Not a test: drops files on the window under a point of the screen, as a file manager would,
// for the tests that drive a program from outside (the Windows program under Wine).
//
//   xdnd_drop X Y FILE...     X Y in root coordinates of $DISPLAY
//
// Exits 0 when the window accepted the drop and finished it, 1 otherwise, saying why.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/gui/xdnd_source.h"

namespace {

// A file URI of an absolute path: every byte but the unreserved ones and "/" percent-encoded.
std::string file_uri(const std::string& path) {
  static const char* const hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: xdnd_drop X Y FILE...\n");
    return 2;
  }
  std::string uris;
  for (int i = 3; i < argc; ++i) uris += file_uri(argv[i]) + "\r\n";
  trv::testing::XdndSource source(std::stoi(argv[1]), std::stoi(argv[2]), uris, 60);
  while (!source.done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto& outcome = source.outcome();
  if (!outcome.found_target) std::fprintf(stderr, "no window that takes drops under the point\n");
  else if (!outcome.error.empty()) std::fprintf(stderr, "%s\n", outcome.error.c_str());
  else if (!outcome.position_accepted) std::fprintf(stderr, "the window refused the drop\n");
  const bool ok = outcome.found_target && outcome.position_accepted && outcome.finished;
  if (ok) std::printf("dropped, %s\n", outcome.finished_action.c_str());
  return ok ? 0 : 1;
}
