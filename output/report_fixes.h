// The report's section 「修正记录」: what the corrected copy changed, counted by kind and by
// check, with the paragraphs where it changed, and what its own check still finds — the
// findings left for the user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output/fixed_copy.h"

namespace trv {

struct FixSection {
  std::optional<std::filesystem::path> copy;  // the corrected copy, when written
  std::string error;                          // why it was not written
  const FixRecord* record = nullptr;
  // The corrected copy checked again: its findings in all and by check (check, count); absent
  // when that check could not run.
  std::optional<int> remaining;
  std::vector<std::pair<int, int>> remaining_by_check;
  std::string recheck_error;
};

namespace report {

// Appends the section, each line ended by a line feed.
void append_fix_section(std::string& out, const FixSection& section);

// "修正后剩余报警N处" for the summary and the status line; empty when there is no count.
std::string remaining_text(const FixSection& section);

}  // namespace report
}  // namespace trv
