// What conversion and page location take from the machine: the platform, the automation
// client, the temporary folder, the process number and the diagnostic stream. Production
// code uses system_platform(); tests hand in their own.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>

#include "office/automation.h"

namespace trv::office {

class SuiteSession;

struct OfficePlatform {
  bool windows = false;
  // Makes the automation client for one operation on the calling thread. Throws
  // AutomationError when the COM client cannot be used; empty where there is none.
  std::function<std::unique_ptr<AutomationBackend>()> make_backend;
  // The system's temporary folder; empty means std::filesystem::temp_directory_path().
  std::filesystem::path temp_dir;
  long long pid = 0;
  // Receives the "[格式转换]" and "[页码定位]" lines; see set_diagnostics_stream().
  std::ostream* diagnostics = nullptr;
  // The office suite serving the whole run where Word is not reached through COM (LibreOffice
  // on Linux); null when there is none.
  std::shared_ptr<SuiteSession> suite;
  // Where the file holds no saved layout that can be trusted, the pages come from the suite's
  // layout when true, else from the estimate. Measured against Word's saved pages the estimate
  // lands as often within a page of Word's, at a thousandth of LibreOffice's time, so the
  // suite's layout is a choice; the suite still converts .doc and .wps files.
  bool suite_layout = false;
};

// True on Windows.
bool is_windows();
// The decimal number of the running process.
long long current_process_id();
// The running machine: the COM client on Windows, the diagnostic stream below.
OfficePlatform system_platform();

// The office suite that lays documents out for their pages on this machine.
enum class LayoutSuite {
  none,          // no suite: the pages come from the file alone
  word_or_wps,   // Windows: Word or WPS through COM, one connection per document
  libreoffice,   // elsewhere: one LibreOffice process serving the whole run
};

// The suite of this machine, without starting it: Word or WPS on Windows; LibreOffice where it
// and the Python with its bridge are found, unless the environment variable TRELVANE_OFFICE is
// "none" (tests that must not depend on it).
LayoutSuite layout_suite();

// The suite serving every document of one run (LibreOffice), started at its first use and ended
// when the last owner lets it go; null on Windows (there every document connects to Word or WPS
// by itself) and where layout_suite() is not LibreOffice.
std::shared_ptr<SuiteSession> make_run_suite();

// Where system_platform() sends its diagnostic lines from now on: standard output unless a
// program whose standard output carries data (the batch checker's JSON) moves them, usually
// to standard error. The stream must outlive every platform made afterwards.
void set_diagnostics_stream(std::ostream& stream);

}  // namespace trv::office
