// Word's own layout, read back from the file: when Word saves a document it writes
// w:lastRenderedPageBreak where each page of its last layout began and the page count into
// docProps/app.xml. When Word saved last and these agree, they are Word's pages.
#pragma once

#include <optional>

#include "docx/document.h"
#include "layout/laid_out_pages.h"

namespace trv::office {

// The saved pages of `document`; std::nullopt at any doubt: another program saved last, no
// page count, marks that do not add up to the count, or marks where they cannot be placed.
std::optional<LaidOutPages> saved_layout(const docx::Document& document);

// The page count that docProps/app.xml records when Microsoft Word wrote it; std::nullopt
// when the part is missing or unreadable, or another program wrote it.
std::optional<int> word_saved_page_count(const docx::Document& document);

}  // namespace trv::office
