// One headless LibreOffice process with its own temporary profile and font configuration, and
// the UNO client script that talks to it (office/libreoffice_bridge.py, run by the system's
// Python with LibreOffice's bridge). The office process runs in a session of its own, so that
// it and every child it starts are ended exactly, never by name and never an instance the user
// started. POSIX only.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "office/office_errors.h"

namespace trv::office {

struct LibreOfficeSetup {
  // LibreOffice's soffice and the Python that has its bridge; empty: the usual places.
  std::filesystem::path soffice;
  std::filesystem::path python;
  // Starting and connecting may take this long.
  std::chrono::seconds start_limit{120};
  // A document that gives no sign of life for this long is given up.
  std::chrono::seconds answer_limit{300};
};

class LibreOfficeProcess {
 public:
  // Starts LibreOffice and its client and connects them; an office process that dies while it
  // starts is started once more. Throws OfficeUnavailable; nothing is left running or on disk
  // after a failure.
  explicit LibreOfficeProcess(const LibreOfficeSetup& setup);
  LibreOfficeProcess(const LibreOfficeProcess&) = delete;
  LibreOfficeProcess& operator=(const LibreOfficeProcess&) = delete;
  // Ends the office process, its children and the client, and removes the temporary folder.
  ~LibreOfficeProcess();

  // Sends one request line to the client.
  void send(const nlohmann::json& request);
  // The next answer line, waiting at most `limit`. Throws OfficeLost (and ends everything)
  // when none comes in time or the client has gone.
  nlohmann::json receive(std::chrono::milliseconds limit);

  // The process number of the office process (the leader of its own session).
  int office_pid() const;
  // True once the office process has ended by itself (crashed).
  bool office_exited() const;
  // The temporary folder of this process: profile, fonts and client script.
  const std::filesystem::path& folder() const;

 private:
  // One attempt: starts and connects, or throws with nothing left running or on disk.
  void start(const LibreOfficeSetup& setup, const std::filesystem::path& soffice,
             const std::filesystem::path& python);

  struct State;
  std::unique_ptr<State> state_;
};

// Converts `source` to a .docx at `target` with a LibreOffice process of its own, started for
// this file alone (its command-line conversion): for a document on which the serving process
// crashed, since that conversion takes another path through LibreOffice. Waits at most
// `setup.answer_limit`, then ends the process. Throws trv::Error.
void convert_in_own_process(const LibreOfficeSetup& setup, const std::filesystem::path& source,
                            const std::filesystem::path& target);

// True when LibreOffice's soffice and a Python 3 for its bridge are found (as `setup` names them
// or in the usual places). Starts nothing.
bool libreoffice_found(const LibreOfficeSetup& setup = {});

// The fontconfig file given to the office process: the usual fonts of bids mapped to installed
// faces with close metrics.
extern const char* const kLibreOfficeFontsConf;
// The UNO client script.
extern const char* const kLibreOfficeBridgeScript;

}  // namespace trv::office
