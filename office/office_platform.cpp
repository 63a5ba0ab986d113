#include "office/office_platform.h"

#include <atomic>
#include <iostream>

#ifdef _WIN32
#include <process.h>

#include "office/com_automation.h"
#else
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "office/libreoffice_session.h"
#endif

namespace trv::office {

namespace {

std::atomic<std::ostream*> diagnostics_stream{&std::cout};

#ifndef _WIN32
// TRELVANE_OFFICE=none leaves LibreOffice out (tests that must not depend on it).
bool libreoffice_left_out() {
  const char* choice = std::getenv("TRELVANE_OFFICE");
  return choice && std::string(choice) == "none";
}
#endif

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

LayoutSuite layout_suite() {
#ifdef _WIN32
  return LayoutSuite::word_or_wps;
#else
  if (libreoffice_left_out()) return LayoutSuite::none;
  return libreoffice_found() ? LayoutSuite::libreoffice : LayoutSuite::none;
#endif
}

std::shared_ptr<SuiteSession> make_run_suite() {
#ifdef _WIN32
  return nullptr;
#else
  // Without LibreOffice a session still answers every document with the message saying what
  // to install; only the environment's "none" leaves it out altogether.
  if (libreoffice_left_out()) return nullptr;
  return std::make_shared<LibreOfficeSession>();
#endif
}

}  // namespace trv::office
