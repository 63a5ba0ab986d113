// Estimated pages: 40 lines of 40 characters per page, read from the .docx alone.
#pragma once

#include <cstddef>
#include <vector>

#include "docx/document.h"
#include "docx/text.h"
#include "office/page_maps.h"

namespace trv::office {

inline constexpr int kLinesPerPage = 40;
inline constexpr int kCharsPerLine = 40;

struct PageEstimate {
  PageMap paragraph_pages;
  PageMap table_pages;
  PageMap shape_pages;
  int total_pages = 1;
};

// True when `text` has a character that is not Unicode white space (U+3000, line feed,
// carriage return, vertical tab and form feed are white space).
bool has_visible_text(TextView text);

// Paragraph i takes ceil(length / 40) lines when it has visible text, else one line. A
// paragraph that takes the count past 40 opens the next page and leaves the count at its own
// lines modulo 40. Tables and pictures all go on the middle page, min(total, max(1, total / 2)).
// One pass over the texts.
PageEstimate estimate_pages(const std::vector<Text>& paragraph_texts, std::size_t table_count,
                            std::size_t picture_count);
// The same over the body paragraphs, body tables and inline pictures of `document`.
PageEstimate estimate_pages(const docx::Document& document);

}  // namespace trv::office
