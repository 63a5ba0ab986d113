// PageLocator: the page of every body paragraph, body table and inline picture of one .docx,
// exactly through Microsoft Word or WPS Office, or estimated from the .docx alone.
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
#include "office/page_maps.h"

namespace trv::office {

// (paragraphs done, paragraphs in all, message) of the exact mode.
using LocatorProgress = std::function<void(int, int, const std::string&)>;

enum class PageMode { none, exact, estimate };

class PageLocator {
 public:
  explicit PageLocator(std::filesystem::path docx_path);
  PageLocator(std::filesystem::path docx_path, OfficePlatform platform);

  // Fills the maps and the status. Exact through the suite unless not on Windows or
  // `force_estimate`; any failure of the exact mode, a stop request included, ends in the
  // estimate. Returns true when the pages are exact. Throws trv::Error only when the estimate
  // itself cannot read the document.
  bool locate(bool force_estimate = false);

  // The page maps: body paragraph, body table and inline picture index to page.
  PageMap paragraph_pages;
  PageMap table_pages;
  PageMap shape_pages;
  std::vector<int> blank_pages;  // ascending; the exact mode only
  int total_pages = 0;
  std::string status_message;  // one line for the status line
  bool com_available = false;  // true once the exact mode has succeeded
  std::optional<std::string> app_type;  // the suite connected to
  PageMode mode = PageMode::none;

  LocatorProgress progress_callback;
  StopTest should_stop;

 private:
  struct ExactPages;
  ExactPages _locate_exact();
  void _estimate();
  const docx::Document& document();
  void diagnose(const std::string& line) const;

  std::filesystem::path docx_path_;
  OfficePlatform platform_;
  std::unique_ptr<docx::Document> document_;
};

}  // namespace trv::office
