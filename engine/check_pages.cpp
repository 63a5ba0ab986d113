// Checks 5 and 10 work on pages, not text: they read only the page maps that the page locator
// produced before the engine ran, never the document.
#include <string>

#include "engine/checker.h"

namespace trv {

void FormatChecker::_check_blank_pages() {
  if (config.blank_page != "不允许") return;
  for (int page : pages.blank) _add(5, page, {}, T("第" + std::to_string(page) + "页为空白页"));
}

void FormatChecker::_check_chart_position() {
  const int start = config.chart_start_page > 0 ? config.chart_start_page : 1;
  const int end = config.chart_end_page > 0 ? config.chart_end_page : pages.total;
  if (start > end) return;

  // An end beyond the last page widens nothing, so a range from page 1 reads as the whole text.
  const std::string range = start > 1 || end < pages.total
                                ? "第" + std::to_string(start) + "-" + std::to_string(end) + "页"
                                : std::string("全文");
  const Text picture_desc = T(range + "范围内存在图片");
  const Text table_desc = T(range + "范围内存在表格");

  // A page of 0 (not located) is below every start, so unlocated items never count.
  for (const auto& [index, page] : pages.shapes)
    if (page >= start && page <= end) _add(10, page, {}, picture_desc);
  for (const auto& [index, page] : pages.tables)
    if (page >= start && page <= end) _add(10, page, {}, table_desc);
}

}  // namespace trv
