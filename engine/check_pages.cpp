// Checks 5 and 10 work on pages, not text: they read only the page maps that the page locator
// produced before the engine ran, never the document.
#include <string>

#include "engine/checker.h"
#include "engine/checks.h"

namespace trv {

void check_blank_pages(CheckContext& ctx) {
  if (ctx.options().blank_pages != BlankPages::forbidden) return;
  for (int page : ctx.pages().blank) ctx.add(5, page, {}, T("第" + std::to_string(page) + "页为空白页"));
}

void check_chart_position(CheckContext& ctx) {
  const int start = ctx.config().chart_start_page > 0 ? ctx.config().chart_start_page : 1;
  const int end = ctx.config().chart_end_page > 0 ? ctx.config().chart_end_page : ctx.pages().total;
  if (start > end) return;

  // An end beyond the last page widens nothing, so a range from page 1 reads as the whole text.
  const std::string range = start > 1 || end < ctx.pages().total
                                ? "第" + std::to_string(start) + "-" + std::to_string(end) + "页"
                                : std::string("全文");
  const Text picture_desc = T(range + "范围内存在图片");
  const Text table_desc = T(range + "范围内存在表格");

  // A page of 0 (not located) is below every start, so unlocated items never count.
  const LayoutRules& rules = ctx.options().layout;
  if (!rules.pictures_allowed)
    for (const auto& [index, page] : ctx.pages().shapes)
      if (page >= start && page <= end) ctx.add(10, page, {}, picture_desc);
  if (!rules.tables_allowed)
    for (const auto& [index, page] : ctx.pages().tables)
      if (page >= start && page <= end) ctx.add(10, page, {}, table_desc);
}

}  // namespace trv
