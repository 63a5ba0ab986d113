#include "layout/laid_out_pages.h"

#include "layout/section_starts.h"

#include <algorithm>
#include <optional>
#include <string>

namespace trv::office {

namespace {

void fill(PageMap& map, const std::vector<int>& physical, const std::vector<int>& shown) {
  for (std::size_t i = 0; i < physical.size(); ++i) {
    const int page = physical[i];
    map.emplace_hint(map.end(), static_cast<int>(i),
                     page >= 1 && page <= static_cast<int>(shown.size()) ? shown[page - 1] : 0);
  }
}

}  // namespace

PageMaps number_pages(const LaidOutPages& pages, const docx::Document& document) {
  // shown[p - 1]: the number that physical page p carries.
  std::vector<int> shown(static_cast<std::size_t>(std::max(0, pages.total)));
  for (std::size_t p = 0; p < shown.size(); ++p) shown[p] = static_cast<int>(p) + 1;
  const auto& sections = document.sections();
  for (std::size_t s = 0; s < sections.size() && s < pages.section_starts.size(); ++s) {
    const auto restart = numbering_restart(sections[s]);
    const int first = pages.section_starts[s];
    if (!restart || first < 1 || first > pages.total) continue;
    for (int p = first; p <= pages.total; ++p) shown[p - 1] = *restart + (p - first);
  }
  // A page numbered 0 (a cover before the numbering's page 1) is still a page: 0 in the maps
  // means not located, and every range a user gives starts at 1.
  for (int& number : shown) number = std::max(number, 1);

  PageMaps maps;
  fill(maps.paragraphs, pages.paragraphs, shown);
  fill(maps.tables, pages.tables, shown);
  fill(maps.shapes, pages.pictures, shown);
  fill(maps.section_starts, pages.section_starts, shown);
  maps.total = pages.total;
  if (!pages.has_content.empty()) {
    for (int p = 1; p <= pages.total; ++p)
      if (p > static_cast<int>(pages.has_content.size()) || !pages.has_content[p - 1])
        maps.blank.push_back(shown[p - 1]);
    std::sort(maps.blank.begin(), maps.blank.end());
    maps.blank.erase(std::unique(maps.blank.begin(), maps.blank.end()), maps.blank.end());
  }
  return maps;
}

}  // namespace trv::office
