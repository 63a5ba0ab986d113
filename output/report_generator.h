// The HTML check report: one self-contained UTF-8 file per checked document.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "engine/check_model.h"
#include "output/report_audit.h"
#include "output/report_fixes.h"

namespace trv {

using LocalClock = std::chrono::system_clock;

// What a run adds to a report beyond the document's findings.
struct ReportExtras {
  // The time in the file name (the run gives the marked copy the same stamp); now when absent.
  std::optional<LocalClock::time_point> name_time;
  // Why the marked copy could not be written: said in one line where its links would be.
  std::string marked_copy_error;
  // The anonymity audit's own section after the checks' details, when it ran.
  const AuditSection* audit = nullptr;
  // Where the page numbers come from, in the user's words ("LibreOffice排版"); the summary's
  // 页码来源 row, left out when empty.
  std::string page_source;
  // The sensitive-word check ran without a word: its status says 未设置敏感词, not 通过.
  bool no_sensitive_words = false;
  // The user's file when it is a .doc or .wps that was converted for the check ("a.doc"): the
  // marked copy is then a .docx made from it, which the report says.
  std::string converted_from;
  // The corrected copy of the run and its own check, when one was asked for: 「修正记录」.
  const FixSection* fixes = nullptr;
};

// Writes "{base}_{date}_{time}_检查报告.html" into `output_dir` (which must exist) and
// returns its full path. An older file of that name is never replaced: the new report then
// takes the first free name with "(2)", "(3)" … before ".html". `original_file_name` is the file the user selected; `marked_file_path`
// the marked copy, when one was written; `enabled_checks` absent or empty means all eighteen.
// Throws trv::Error when the file cannot be written; nothing is written unless the whole
// text was built.
std::filesystem::path generate_report(const CheckResult& result, const std::filesystem::path& output_dir,
                                      const std::filesystem::path& original_file_name,
                                      const std::optional<std::filesystem::path>& marked_file_path,
                                      const std::optional<std::set<int>>& enabled_checks,
                                      const std::string& config_summary = "",
                                      const std::optional<LocalClock::time_point>& start_time = std::nullopt,
                                      const ReportExtras& extras = {});

}  // namespace trv
