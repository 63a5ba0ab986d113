#include "office/office_platform.h"

#include <atomic>
#include <iostream>

#ifdef _WIN32
#include <process.h>

#include "office/com_automation.h"
#else
#include <unistd.h>
#endif

namespace trv::office {

namespace {
std::atomic<std::ostream*> diagnostics_stream{&std::cout};
}  // namespace

void set_diagnostics_stream(std::ostream& stream) { diagnostics_stream = &stream; }

bool is_windows() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

long long current_process_id() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<long long>(getpid());
#endif
}

OfficePlatform system_platform() {
  OfficePlatform platform;
  platform.windows = is_windows();
#ifdef _WIN32
  platform.make_backend = make_com_backend;
#endif
  platform.pid = current_process_id();
  platform.diagnostics = diagnostics_stream.load();
  return platform;
}

}  // namespace trv::office
