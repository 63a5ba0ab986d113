#include "output/report_detail.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "output/html_text.h"

namespace trv::report {

namespace {

struct Column {
  const char* header;
  const char* width;
};
const Column kDetailColumns[] = {
    {"序号", "45px"}, {"检查项", "100px"}, {"页码", "60px"}, {"触发报警内容", "30%"}, {"报警描述", "30%"}, {"定位操作", "150px"},
};

// Rows in one block of the detail; a block is laid out only when it comes near the screen.
constexpr std::size_t kRowsPerBlock = 100;

void append_number(std::string& out, long long n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

void append_colgroup(std::string& out) {
  out += "<colgroup>";
  for (const auto& column : kDetailColumns) {
    out += "<col style=\"width:";
    out += column.width;
    out += ";\">";
  }
  out += "</colgroup>\n";
}

// The height a row will take on a common screen, for the space kept for a block before it is
// laid out: the longest of its cells in lines of about 26 characters (five in the name column).
int estimated_row_height(const Violation& v, bool has_locate_buttons) {
  const std::size_t content = std::max<std::size_t>(v.content.size(), 12);
  std::size_t lines = std::max({(content + 25) / 26, (v.description.size() + 25) / 26, (v.check_name.size() + 4) / 5,
                                std::size_t{1}});
  if (has_locate_buttons) lines = std::max<std::size_t>(lines, 2);
  return 17 + 22 * static_cast<int>(lines);
}

void append_content_cell(std::string& out, const Violation& v) {
  out += "<td>";
  if (!v.keyword.empty()) {
    append_highlighted(out, v.content, v.keyword);
  } else if (v.is_text_violation) {
    out += "<span class=\"text-violation\">";
    append_escaped_html(out, v.content);
    out += "</span>";
  } else if (v.content.empty()) {
    out += "（格式类错误，无文本内容）";
  } else {
    append_escaped_html(out, v.content);
  }
  out += "</td>";
}

void append_locate_cell(std::string& out, const Violation& v, const std::string& row_href) {
  if (row_href.empty()) {
    out += "<td>-</td>";
    return;
  }
  out += "<td class=\"loc\"><a class=\"locate-btn\" href=\"";
  out += row_href;
  out += "\">打开标记版</a>";
  if (!v.bookmark_name.empty()) {
    out += "<button class=\"copy-btn\" data-bookmark=\"";
    append_escaped_html(out, std::string_view(v.bookmark_name));
    out += "\">复制书签</button>";
  }
  out += "</td>";
}

// One row on one line: its number, the check's name, the page, the excerpt, the description
// and the locate cell.
void append_row(std::string& out, const Violation& v, std::size_t number, bool first_of_check,
                const std::string& row_href) {
  if (first_of_check) {
    out += "<tr id=\"check_";
    append_number(out, v.check_id);
    out += "\">";
  } else {
    out += "<tr>";
  }
  out += "<td class=\"check-id\">";
  append_number(out, static_cast<long long>(number));
  out += "</td><td>";
  append_escaped_html(out, v.check_name);
  out += "</td><td class=\"page-num\">";
  if (v.page_number > 0) {
    out += "第";
    append_number(out, v.page_number);
    out += "页";
  } else {
    out += "未定位";
  }
  out += "</td>";
  append_content_cell(out, v);
  out += "<td>";
  append_escaped_html(out, v.description);
  out += "</td>";
  append_locate_cell(out, v, row_href);
  out += "</tr>\n";
}

// The tools above the rows: hidden until the page's script has wired them, so that a viewer
// without scripts (a word processor) shows no controls that do nothing.
void append_tools(std::string& out, const CheckResult& result) {
  out += "<div class=\"tools\" id=\"trv-tools\" hidden>\n";
  out += "<label>检查项 <select id=\"trv-check\" autocomplete=\"off\"><option value=\"\">全部检查项</option>";
  for (int id = 1; id <= kCheckCount; ++id) {
    const int count = result.count_of(id);
    if (count == 0) continue;
    out += "<option value=\"";
    append_number(out, id);
    out += "\">";
    append_escaped_html(out, std::string_view(CHECK_ITEMS[static_cast<std::size_t>(id)]));
    out += "（";
    append_number(out, count);
    out += "处）</option>";
  }
  out += "</select></label>\n";
  out += "<label>搜索 <input type=\"search\" id=\"trv-search\" autocomplete=\"off\" placeholder=\"在触发报警内容中查找\">"
         "</label>\n";
  out += "<label><input type=\"checkbox\" id=\"trv-by-page-switch\" autocomplete=\"off\"> 按页码查看</label>\n";
  out += "<span class=\"count\" id=\"trv-count\">共 ";
  append_number(out, static_cast<long long>(result.violations.size()));
  out += " 处</span>\n</div>\n";
}

}  // namespace

void append_detail(std::string& out, const CheckResult& result, const std::string& row_href,
                   const std::function<void()>& written) {
  out += "<h2>检查明细</h2>\n";
  if (result.violations.empty()) {
    out += "<div class=\"no-violation\">恭喜！全部启用的检查项均未发现格式问题。</div>\n";
    return;
  }
  std::vector<const Violation*> rows;
  rows.reserve(result.violations.size());
  for (const auto& v : result.violations) rows.push_back(&v);
  std::stable_sort(rows.begin(), rows.end(), [](const Violation* a, const Violation* b) {
    return a->check_id != b->check_id ? a->check_id < b->check_id : a->page_number < b->page_number;
  });

  std::vector<int> heights;
  heights.reserve(rows.size());
  long long height_sum = 0;
  for (const Violation* v : rows) {
    heights.push_back(estimated_row_height(*v, !row_href.empty()));
    height_sum += heights.back();
  }

  out += "<div class=\"detail-area\">\n<div class=\"detail-top\">\n";
  append_tools(out, result);
  out += "<table class=\"detail detail-head\">";
  append_colgroup(out);
  out += "<tr>";
  for (const auto& column : kDetailColumns) {
    out += "<th>";
    out += column.header;
    out += "</th>";
  }
  out += "</tr>\n</table>\n</div>\n";

  out += "<div id=\"trv-by-check\" data-row-height=\"";
  append_number(out, height_sum / static_cast<long long>(rows.size()));
  out += "\">\n";
  std::size_t block_start = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Violation& v = *rows[i];
    const bool first_of_check = i == 0 || v.check_id != rows[i - 1]->check_id;
    // A block holds the rows of one check only, so that the filter by check hides whole blocks.
    if (i == 0 || first_of_check || i - block_start == kRowsPerBlock) {
      if (i != 0) out += "</table></noscript></div>\n";
      block_start = i;
      long long block_height = 0;
      std::size_t count = 0;
      for (std::size_t k = i; k < rows.size() && k < i + kRowsPerBlock && rows[k]->check_id == v.check_id; ++k) {
        block_height += heights[k];
        ++count;
      }
      // The rows stand inside <noscript>: a browser running the page's script reads them as
      // text, which is fast, and the script makes them rows when the block nears the screen;
      // a viewer without scripts (a word processor) shows them as they are.
      out += "<div class=\"rows\" data-check=\"";
      append_number(out, v.check_id);
      out += "\" data-rows=\"";
      append_number(out, static_cast<long long>(count));
      out += "\" style=\"--h:";
      append_number(out, block_height);
      out += "px;contain-intrinsic-size:auto ";
      append_number(out, block_height);
      out += "px;\"><noscript><table class=\"detail\">";
      append_colgroup(out);
    }
    append_row(out, v, i + 1, first_of_check, row_href);
    written();
  }
  out += "</table></noscript></div>\n</div>\n";
  out += "<div id=\"trv-by-page\" hidden></div>\n";
  out += "<div class=\"no-match\" id=\"trv-none\" hidden>没有符合条件的报警。</div>\n";
  out += "</div>\n";
}

}  // namespace trv::report
