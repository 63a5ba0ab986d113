// The estimate: a simple page layout of the .docx itself, section by section, paragraph by
// paragraph and table row by table row. Deterministic; it reads no saved layout.
#pragma once

#include "docx/document.h"
#include "layout/laid_out_pages.h"

namespace trv::office {

// Lays out the body of `document`. `has_content` of the result stays empty: an estimate does
// not claim to know which pages are blank.
LaidOutPages estimate_layout(const docx::Document& document);

}  // namespace trv::office
