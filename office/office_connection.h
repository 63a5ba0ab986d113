// The connection to Microsoft Word or WPS Office shared by conversion and page location:
// one connection, one document, one ending. An instance that was already running belongs to
// the user: it is never quit, it gets back the Visible and DisplayAlerts it had, and a
// document the user already has open in it is neither saved under another name nor closed.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "office/office_app.h"
#include "office/office_platform.h"

namespace trv::office {

struct OfficeSuite {
  const char* prog_id;
  const char* name;  // the name reported to the user
};
// The suites tried, in order.
extern const std::array<OfficeSuite, 3> OFFICE_SUITES;

class OfficeConnection {
 public:
  // What the connection changed on an instance it attached to, to be given back.
  struct AttachedState {
    bool visible;
    std::int64_t display_alerts;
  };

  // `attached` holds the settings to give back when the instance was already running.
  OfficeConnection(std::unique_ptr<AutomationBackend> backend, std::unique_ptr<OfficeApp> app, std::string name,
                   std::optional<AttachedState> attached, std::string version = {});
  OfficeConnection(const OfficeConnection&) = delete;
  OfficeConnection& operator=(const OfficeConnection&) = delete;
  // Ends the connection as finish() does.
  ~OfficeConnection();

  const std::string& name() const { return name_; }
  // The suite's version as it reports it (Application.Build); empty when it would not say.
  const std::string& version() const { return version_; }
  // The name and the version, for the log: "Microsoft Word 16.0.17328.20162", or the name alone.
  std::string description() const { return version_.empty() ? name_ : name_ + " " + version_; }
  bool attached() const { return attached_.has_value(); }
  OfficeApp& app() { return *app_; }

  // Documents.Open read-only, without conversion prompt and without a recent-files entry.
  // Throws AutomationError, also when an attached instance already had this document open
  // (the document is the user's then, and stays as it is).
  OfficeDocument& open_document(const std::filesystem::path& absolute_path);
  // The document opened by open_document; only valid while it is open.
  OfficeDocument& document() { return *document_; }
  // Close without saving; the document counts as closed only when the call succeeds.
  void close_document();
  // Closes the document without saving if it is still open, then quits an instance this
  // connection started or gives an attached one back its settings; failures of these calls
  // are ignored. Releases the document, the application and the automation client, in this
  // order. Idempotent.
  void finish() noexcept;

 private:
  std::unique_ptr<AutomationBackend> backend_;  // released last
  std::unique_ptr<OfficeApp> app_;
  std::unique_ptr<OfficeDocument> document_;
  std::string name_;
  std::string version_;
  std::optional<AttachedState> attached_;
};

// Either a connection or the text of the failure.
struct ConnectAttempt {
  std::unique_ptr<OfficeConnection> connection;
  std::string error;
};

// Tries the suites in order: attach to a running instance, else start one; then Visible false
// and DisplayAlerts 0. A suite that fails at any of these is left as it was found (an instance
// it started is quit) and the next one is tried.
ConnectAttempt connect_office(const OfficePlatform& platform);

// The connection, or ErrorType with the failure text: conversion raises ConversionError,
// page location PageLocationError.
template <class ErrorType>
std::unique_ptr<OfficeConnection> _create_word_app(const OfficePlatform& platform) {
  ConnectAttempt attempt = connect_office(platform);
  if (!attempt.connection) throw ErrorType(attempt.error);
  return std::move(attempt.connection);
}

}  // namespace trv::office
