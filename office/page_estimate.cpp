/*
 * Estimates pages from paragraph lengths alone. estimate_pages walks the texts once, counting
 * lines into pages, then puts every table and picture on one middle page. The document overload
 * feeds it the body paragraphs, body tables and inline pictures.
 */
#include "office/page_estimate.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace trv::office {

bool has_visible_text(TextView text) {
  return std::any_of(text.begin(), text.end(), [](char32_t c) { return !u_isUWhiteSpace(static_cast<UChar32>(c)); });
}

PageEstimate estimate_pages(const std::vector<Text>& paragraph_texts, std::size_t table_count,
                            std::size_t picture_count) {
  PageEstimate estimate;
  int page = 1;
  long long line = 0;
  int index = 0;
  for (const Text& text : paragraph_texts) {
    long long lines = 1;
    if (has_visible_text(text))
      lines = std::max<long long>(1, (static_cast<long long>(text.size()) + kCharsPerLine - 1) / kCharsPerLine);
    line += lines;
    if (line > kLinesPerPage) {
      ++page;
      // At 39 lines, 3 more make 42, so page 2 opens already holding 3 lines.
      line = lines % kLinesPerPage;
    }
    estimate.paragraph_pages.emplace_hint(estimate.paragraph_pages.end(), index++, page);
  }
  estimate.total_pages = page;

  // A 5-page estimate gives page 2; a single page gives page 1.
  const int middle = std::min(page, std::max(1, page / 2));
  for (std::size_t i = 0; i < table_count; ++i)
    estimate.table_pages.emplace_hint(estimate.table_pages.end(), static_cast<int>(i), middle);
  for (std::size_t i = 0; i < picture_count; ++i)
    estimate.shape_pages.emplace_hint(estimate.shape_pages.end(), static_cast<int>(i), middle);
  return estimate;
}

PageEstimate estimate_pages(const docx::Document& document) {
  return estimate_pages(document.paragraph_texts(), document.tables().size(), document.inline_pictures().size());
}

}  // namespace trv::office
