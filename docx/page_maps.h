// The page maps: where page location put every item of the document view. Produced by the
// office layer, read by the check engine; keyed by the view's own lists.
#pragma once

#include <functional>
#include <map>
#include <vector>

namespace trv {

// Index (from 0, in the document view's lists) to page (from 1); a missing key or 0 means
// not located.
using PageMap = std::map<int, int>;

// Answers quickly whether the user has asked to stop.
using StopTest = std::function<bool()>;

// Pages are numbered as the document numbers them (a section may restart the numbering).
struct PageMaps {
  PageMap paragraphs;      // body paragraphs
  PageMap tables;          // body tables
  PageMap shapes;          // inline pictures, table cells included
  PageMap section_starts;  // sections, in the view's order: the page where each begins
  std::vector<int> blank;  // ascending; only where the page content is known
  int total = 0;           // pages of the document; 0 when not located
};

}  // namespace trv
