// The names of the marked copy's bookmarks, given to the findings in one place before the
// marked copy and the report are written: both then read the findings as they are. The checks'
// findings are _TRV_001, _TRV_002 … and the anonymity audit's _TRV_A001 …; reports and copies
// written earlier hold these names, so they never change.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audit_model.h"
#include "engine/check_model.h"

namespace trv {

// "_TRV_" and the 1-based position with at least three digits: _TRV_001, _TRV_1000.
std::string bookmark_name_for(std::size_t position);
// The position that bookmark_name_for turns into `name`; std::nullopt for any other name.
std::optional<std::size_t> bookmark_position(std::string_view name);

// "_TRV_A" and the 1-based position among the audit's marked findings, at least three digits.
std::string audit_bookmark_name(std::size_t position);
// The position that audit_bookmark_name turns into `name`; std::nullopt for any other name.
std::optional<std::size_t> audit_bookmark_position(std::string_view name);

// Names every finding a marked copy will hold: each of the checks' findings by its position,
// and each audit finding that has a paragraph to mark by its position among those (the others
// get no name: the copy has no place for them).
void assign_bookmark_names(std::vector<Violation>& violations, std::vector<AuditFinding>* audit = nullptr);

// Takes the names back from the findings that hold one of `names` (bookmarks the marked copy
// could not place), or from every finding when `names` is absent (no copy was written), so
// that the report offers no bookmark that no copy holds.
void withdraw_bookmark_names(std::vector<Violation>& violations, std::vector<AuditFinding>* audit,
                             const std::optional<std::vector<std::string>>& names = std::nullopt);

}  // namespace trv
