/*
 * Builds and parses the marked copy's bookmark names and hands them to the findings. Both name
 * forms share one formatter, and the audit parser rebuilds a checks' name so that the digit rules
 * live in bookmark_position alone. assign_bookmark_names fills the names in, and
 * withdraw_bookmark_names later clears those no copy holds, on the same vectors.
 */
#include "output/bookmark_names.h"

#include <cstdio>
#include <unordered_set>

namespace trv {

namespace {

constexpr std::string_view kPrefix = "_TRV_";
constexpr std::string_view kAuditPrefix = "_TRV_A";

std::string numbered(std::string_view prefix, std::size_t position) {
  char digits[32];
  // "%03zu" pads to three digits and lets larger numbers grow: 7 gives "007", 1234 gives "1234".
  std::snprintf(digits, sizeof digits, "%03zu", position);
  return std::string(prefix) + digits;
}

}  // namespace

std::string bookmark_name_for(std::size_t position) { return numbered(kPrefix, position); }

std::optional<std::size_t> bookmark_position(std::string_view name) {
  // The prefix must be followed by three to eighteen characters. An audit name such as _TRV_A001
  // passes this test but is refused at the 'A' in the digit loop.
  if (name.size() < kPrefix.size() + 3 || name.size() > kPrefix.size() + 18 || name.substr(0, kPrefix.size()) != kPrefix)
    return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size());
  std::size_t position = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    position = position * 10 + static_cast<std::size_t>(c - '0');
  }
  // Leading zeros only as padding to three digits: _TRV_0001 is not a name of this system.
  if (position == 0 || (digits.size() > 3 && digits[0] == '0')) return std::nullopt;
  return position;
}

std::string audit_bookmark_name(std::size_t position) { return numbered(kAuditPrefix, position); }

// "_TRV_A012" becomes "_TRV_012", which bookmark_position reads as 12.
std::optional<std::size_t> audit_bookmark_position(std::string_view name) {
  if (name.substr(0, kAuditPrefix.size()) != kAuditPrefix) return std::nullopt;
  // The digits follow the same rules as the checks' names.
  return bookmark_position(std::string(kPrefix) + std::string(name.substr(kAuditPrefix.size())));
}

void assign_bookmark_names(std::vector<Violation>& violations, std::vector<AuditFinding>* audit) {
  for (std::size_t n = 0; n < violations.size(); ++n) violations[n].bookmark_name = bookmark_name_for(n + 1);
  if (!audit) return;
  std::size_t marked = 0;
  // The counter advances only for findings with a paragraph, so audit findings [marked, unmarked,
  // marked] get _TRV_A001, an empty name and _TRV_A002.
  for (AuditFinding& f : *audit) f.bookmark_name = f.paragraph ? audit_bookmark_name(++marked) : std::string();
}

void withdraw_bookmark_names(std::vector<Violation>& violations, std::vector<AuditFinding>* audit,
                             const std::optional<std::vector<std::string>>& names) {
  // An empty list withdraws nothing, while an absent list clears every name.
  if (names && names->empty()) return;
  std::unordered_set<std::string> withdrawn;
  if (names) withdrawn.insert(names->begin(), names->end());
  auto withdraw = [&](std::string& name) {
    if (!names || withdrawn.count(name)) name.clear();
  };
  for (Violation& v : violations) withdraw(v.bookmark_name);
  if (audit)
    for (AuditFinding& f : *audit) withdraw(f.bookmark_name);
}

}  // namespace trv
