// Marks of the anonymity audit in the marked copy: every finding whose text lives in a
// paragraph of a story (body, header, footer, note, comment, text box) is shown red on yellow
// and gets a hidden bookmark _TRV_A001, _TRV_A002 … apart from the checks' own _TRV_001 ….
// generate_marked_copy places them in the same pass as the checks' marks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "docx/text.h"
#include "docx/xml.h"

namespace trv {

class BookmarkIds;

// "_TRV_A" and the 1-based position among the audit's marked findings, at least three digits.
std::string audit_bookmark_name(std::size_t position);
// The position that audit_bookmark_name turns into `name`; std::nullopt for any other name.
std::optional<std::size_t> audit_bookmark_position(std::string_view name);

// Marks the finding's `key` in `paragraph`: its occurrences in the paragraph's direct runs,
// split out exactly; text outside them (deleted, inside a control, a field code) has the runs
// that hold it marked whole. An empty key or a key found nowhere marks nothing.
// `ids` are the marked copy's bookmark ids (no bookmark is placed here).
void mark_audit_key(docx::Element paragraph, TextView key, BookmarkIds& ids);

}  // namespace trv
