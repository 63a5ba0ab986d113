// LibreOffice serving a whole check run: started at its first use, reused for every document,
// restarted after a document that hung or crashed it, ended with the session. POSIX only;
// office::make_run_suite() makes the one of a run.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "office/libreoffice_process.h"
#include "office/suite_session.h"

namespace trv::office {

class LibreOfficeSession : public SuiteSession {
 public:
  explicit LibreOfficeSession(LibreOfficeSetup setup = {});
  ~LibreOfficeSession() override;

  std::string name() const override { return "LibreOffice"; }
  void convert(const std::filesystem::path& source, const std::filesystem::path& target) override;
  SuiteLayout layout(const std::filesystem::path& path, int every, const WalkProgress& progress) override;

  // Office processes started so far.
  int starts() const { return starts_; }
  // The running office process's number; std::nullopt when none runs.
  std::optional<int> office_pid() const;
  // Ends the office process now; a later use starts a new one.
  void end();

 private:
  LibreOfficeProcess& running();

  LibreOfficeSetup setup_;
  std::unique_ptr<LibreOfficeProcess> process_;
  // Why LibreOffice could not be started: remembered, so that a run without it does not try
  // again for every document.
  std::optional<OfficeUnavailable> unavailable_;
  int starts_ = 0;
};

}  // namespace trv::office
