// FormatChecker: checks one .docx document. It counts the characters it screens, runs the enabled
// checks in their fixed order (engine/checks.h) and returns a CheckResult.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "docx/document.h"
#include "docx/page_maps.h"
#include "engine/check_context.h"
#include "engine/check_model.h"

namespace trv {

class FormatChecker {
 public:
  // `pages` places the findings; without it every finding is "not located". Throws trv::Error
  // when an option of an enabled check holds a label that is none of the known ones.
  explicit FormatChecker(CheckConfig config, PageMaps pages = {});

  // Asked between checks and inside the long ones; true ends the run early.
  void set_stop_test(StopTest stop) { stop_ = std::move(stop); }
  void set_progress(ProgressCallback progress) { progress_ = std::move(progress); }

  // Opens the document and runs the enabled checks. Throws trv::Error when the document cannot
  // be opened; a failure inside a check ends the document the same way. After a stop request
  // honoured at a stop point the result has an empty file_name and the findings so far.
  CheckResult check(const std::filesystem::path& docx_path);
  // The same on a document already open (the one the pages were located on). The checker keeps
  // it for whoever writes the output next (release_document).
  CheckResult check(std::unique_ptr<docx::Document> document);

  // Where the findings are placed: the anonymity audit places its own the same way.
  const PageMaps& pages() const { return pages_; }

  // The document of the last check(), handed over; null before the first check.
  std::unique_ptr<docx::Document> release_document() { return std::move(document_); }

 private:
  long long count_characters(const CheckContext& ctx) const;

  CheckConfig config_;
  CheckOptions options_;
  PageMaps pages_;
  StopTest stop_;
  ProgressCallback progress_;
  std::unique_ptr<docx::Document> document_;
};

// The excerpt shown for a finding: the hit with up to `radius` code points on either side,
// "..." (three full stops) where text was cut. A negative `hit_pos` means the first occurrence
// of the hit (0 when it does not occur); a given position is used as it comes.
Text extract_context(TextView full_text, TextView hit_text, long long hit_pos = -1, int radius = 5);

// A length attribute in twentieths of a point of the checks' own reading (w:line, w:pgSz/@w:w,
// …): a whole number, or a universal measure such as "12pt" or "2.5cm" converted to
// twentieths of a point. Absent when the attribute is missing, is neither, or lies outside
// the 32-bit range that the format allows, so an unreadable value counts as not set.
std::optional<long long> twips_attr(docx::Element element, std::string_view name);

}  // namespace trv
