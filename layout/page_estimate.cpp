#include "layout/page_estimate.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "layout/page_layout.h"
#include "layout/saved_layout.h"

namespace trv::office {

bool has_visible_text(TextView text) {
  return std::any_of(text.begin(), text.end(), [](char32_t c) { return !u_isUWhiteSpace(static_cast<UChar32>(c)); });
}

PageMaps estimate_pages(const docx::Document& document) {
  return number_pages(estimate_layout(document), document);
}

std::optional<PageMaps> saved_pages(const docx::Document& document, int estimated_total) {
  const auto saved = saved_layout(document);
  if (!saved) return std::nullopt;
  // The estimate is rough but never this far off Word's count: such a count is not of this text.
  if (estimated_total > 3 * saved->total + 3 || 3 * estimated_total + 3 < saved->total) return std::nullopt;
  return number_pages(*saved, document);
}

}  // namespace trv::office
