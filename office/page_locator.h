// PageLocator: the page of every body paragraph, body table, inline picture and section of one
// .docx, exactly through Microsoft Word or WPS Office, else from the .docx alone: Word's saved
// layout when it can be trusted, an estimate that lays the pages out otherwise.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docx/document.h"
#include "office/office_errors.h"
#include "office/office_platform.h"
#include "docx/page_maps.h"

namespace trv::office {

// (paragraphs done, paragraphs in all, message) of the exact mode.
using LocatorProgress = std::function<void(int, int, const std::string&)>;

// exact: through the suite; saved: Word's layout saved in the file; estimate: laid out here.
// layout: the layout of the suite serving the run (LibreOffice).
enum class PageMode { none, exact, saved, layout, estimate };

// The batch checker's name of a mode: "exact", "saved", "layout", "estimate" or "none".
const char* page_mode_name(PageMode mode);

class PageLocator {
 public:
  explicit PageLocator(std::filesystem::path docx_path);
  PageLocator(std::filesystem::path docx_path, OfficePlatform platform);
  // Locates the pages of a document already open, which must outlive the locator.
  explicit PageLocator(const docx::Document& document, OfficePlatform platform = system_platform());

  // Fills the maps and the status. Exact through the suite unless not on Windows or
  // `force_estimate` (no office suite); any failure of the exact mode, a stop request
  // included, ends in the pages read from the file: Word's saved layout, else the estimate.
  // Returns true when the pages come from the suite. Throws trv::Error only when the document
  // itself cannot be read.
  bool locate(bool force_estimate = false);

  // The page maps; blank pages only from the suite or Word's saved layout.
  PageMaps pages;
  std::string status_message;  // one line for the status line
  bool com_available = false;  // true once the exact mode has succeeded
  std::optional<std::string> app_type;  // the suite connected to
  PageMode mode = PageMode::none;

  LocatorProgress progress_callback;
  StopTest should_stop;

 private:
  struct ExactPages;
  ExactPages _locate_exact();
  // Pages from the file alone; `reason` heads the status line ("" or the suite's failure).
  void _from_file(const std::string& reason, const std::string& estimate_status);
  // Word's saved layout when the file carries one that can be trusted.
  bool _saved_layout();
  // The layout of the suite serving the run; its failure ends in the pages from the file.
  bool _locate_with_suite();
  const docx::Document& document();
  void diagnose(const std::string& line) const;

  std::filesystem::path docx_path_;
  OfficePlatform platform_;
  const docx::Document* shared_document_ = nullptr;
  std::unique_ptr<docx::Document> document_;
};

}  // namespace trv::office
