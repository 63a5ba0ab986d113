// Pages of a laid-out document as they follow one another on paper, before the document's
// own page numbering is applied. Both the saved layout and the estimate produce this.
#pragma once

#include <vector>

#include "docx/document.h"
#include "docx/page_maps.h"

namespace trv::office {

struct LaidOutPages {
  // Physical page (from 1) where each item ends, in the view's lists: body paragraphs, body
  // tables, inline pictures.
  std::vector<int> paragraphs;
  std::vector<int> tables;
  std::vector<int> pictures;
  // Physical page where each section of the view begins.
  std::vector<int> section_starts;
  // Per physical page (index page - 1): true when something visible is on it. Empty when
  // the layout does not know what each page holds.
  std::vector<bool> has_content;
  int total = 0;
};

// The page maps of `pages`, numbered as the document numbers its pages: a section whose
// w:pgNumType has w:start restarts the numbering at its first page; a page it would number 0
// takes 1. The blank pages are
// listed only when `pages.has_content` is known.
PageMaps number_pages(const LaidOutPages& pages, const docx::Document& document);

}  // namespace trv::office
