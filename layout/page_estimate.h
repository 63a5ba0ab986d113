// Pages read from the .docx alone, without an office suite: Word's own layout when Word saved
// it and it can be trusted, else the estimate that lays the pages out.
#pragma once

#include "docx/document.h"
#include "docx/page_maps.h"
#include "docx/text.h"

namespace trv::office {

// True when `text` has a character that is not Unicode white space (U+3000, line feed,
// carriage return, vertical tab and form feed are white space).
bool has_visible_text(TextView text);

// The estimated pages of the body paragraphs, body tables, inline pictures and sections of
// `document`; no blank pages.
PageMaps estimate_pages(const docx::Document& document);

// The pages of Word's saved layout; std::nullopt when it cannot be trusted. Its page count is
// also held against the estimate's, `estimated_total`, so that a count left behind by a
// template that was filled in by another program is not believed.
std::optional<PageMaps> saved_pages(const docx::Document& document, int estimated_total);

}  // namespace trv::office
