// The corrected copy's fixes of the page set-up: each section's paper size (portrait sections
// only: a landscape page is the user's decision), margins, and its headers and footers — emptied
// where the settings forbid them, reduced to the page number where only that is allowed.
#pragma once

#include "docx/document.h"
#include "engine/check_model.h"
#include "engine/check_options.h"
#include "output/fixed_copy.h"

namespace trv {

// Fixes every section of `doc` in memory, counting into `record`. True when the main part
// changed; changed header and footer parts are recorded with the document themselves.
bool fix_page_setup(docx::Document& doc, const CheckConfig& config, const CheckOptions& options, FixRecord& record);

}  // namespace trv
