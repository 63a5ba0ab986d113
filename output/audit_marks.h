// Marks of the anonymity audit in the marked copy: every finding whose text lives in a
// paragraph of a story (body, header, footer, note, comment, text box) is shown red on yellow
// and gets the hidden bookmark named for it (output/bookmark_names.h).
// generate_marked_copy places them in the same pass as the checks' marks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "docx/text.h"
#include "docx/xml.h"
#include "output/bookmark_names.h"

namespace trv {

class BookmarkIds;

// Marks the finding's `key` in `paragraph`: its occurrences in the paragraph's direct runs,
// split out exactly; text outside them (deleted, inside a control, a field code) has the runs
// that hold it marked whole. An empty key or a key found nowhere marks nothing.
// `ids` are the marked copy's bookmark ids (no bookmark is placed here).
void mark_audit_key(docx::Element paragraph, TextView key, BookmarkIds& ids);

}  // namespace trv
