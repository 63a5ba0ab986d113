// The report's section "匿名性检查": the anonymity audit's findings, apart from the eighteen
// checks' detail, with the clean copy beside them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/audit_model.h"

namespace trv {

struct AuditSection {
  const AuditResult* result = nullptr;
  bool words_searched = false;   // the sensitive words were part of the audit
  bool clean_requested = false;  // the run was asked for a clean copy
  std::optional<std::filesystem::path> clean_copy;
  std::vector<std::string> clean_notes;  // what the clean copy could not clean
  std::string clean_error;               // why no clean copy was written, when it was asked for
};

namespace report {

// Appends the line under the summary that leads to the section (the section stands after a
// detail that may be tens of thousands of rows long).
void append_audit_link(std::string& out, const AuditSection& section);

// Appends the section, each line ended by a line feed. `row_href` is the link of the
// "打开标记版" buttons, already escaped for an attribute; empty when there is no marked copy.
// Findings with a bookmark in that copy get the same locate buttons as the checks' rows.
void append_audit_section(std::string& out, const AuditSection& section, const std::string& row_href);

}  // namespace report
}  // namespace trv
