#include "output/report_generator.h"

#include <algorithm>
#include <vector>

#include "output/atomic_file.h"
#include "output/html_text.h"

namespace trv {

namespace fs = std::filesystem;
using namespace report;

namespace {

const char* const kStyleRules[] = {
    "@page { size: A4 landscape; margin: 1cm; }",
    "body { font-family: \"Microsoft YaHei\", \"宋体\", sans-serif; margin: 20px; background: #EBF3FB; color: #2D3748; }",
    "h1 { color: #1A365D; text-align: center; border-bottom: 2px solid #1677D9; padding-bottom: 10px; }",
    ".summary { background: white; border: 1px solid #C8D8E8; border-radius: 8px; padding: 15px; margin-bottom: 15px; }",
    ".summary table { width: 100%; border-collapse: collapse; }",
    ".summary td { padding: 6px 10px; }",
    ".summary td:first-child { font-weight: bold; color: #1A365D; width: 120px; }",
    "h2 { color: #1A365D; border-left: 4px solid #1677D9; padding-left: 10px; margin-top: 20px; }",
    "table.detail { width: 100%; border-collapse: collapse; background: white; border-radius: 8px; overflow: hidden; "
    "table-layout: fixed; word-wrap: break-word; }",
    "table.detail th { background: #1677D9; color: white; padding: 10px; text-align: center; font-size: 14px; }",
    "table.detail td { padding: 8px 10px; border-bottom: 1px solid #E8ECF0; vertical-align: top; word-wrap: break-word; }",
    "table.detail tr:hover { background: #F0F7FF; }",
    ".text-violation { color: #D32F2F; background: #FFFF00; padding: 1px 3px; border-radius: 2px; }",
    ".locate-btn { display: inline-block; background: #1677D9; color: white; padding: 4px 10px; border-radius: 4px; "
    "text-decoration: none; font-size: 12px; margin: 2px; }",
    ".locate-btn:hover { background: #0D5BBF; }",
    ".copy-btn { display: inline-block; background: #2C3E50; color: white; padding: 4px 10px; border-radius: 4px; "
    "text-decoration: none; font-size: 12px; margin: 2px; cursor: pointer; border: none; }",
    ".copy-btn:hover { background: #1A252F; }",
    ".tip-box { background: #FFF8E1; border: 1px solid #FFB300; border-radius: 6px; padding: 10px 15px; "
    "margin-bottom: 15px; font-size: 13px; color: #5D4037; }",
    ".tip-box strong { color: #E65100; }",
    ".page-num { text-align: center; color: #1677D9; font-weight: bold; }",
    ".check-id { text-align: center; font-weight: bold; }",
    "table.summary-stat { width: 100%; border-collapse: collapse; background: white; border-radius: 8px; "
    "overflow: hidden; margin-bottom: 15px; }",
    "table.summary-stat th { background: #1A365D; color: white; padding: 8px; }",
    "table.summary-stat td { padding: 6px 10px; border-bottom: 1px solid #E8ECF0; text-align: center; }",
    ".pass { color: #27AE60; font-weight: bold; }",
    ".fail { color: #D32F2F; font-weight: bold; }",
    ".no-violation { text-align: center; padding: 30px; color: #27AE60; font-size: 16px; }",
    ".best-view { background: #E3F2FD; border: 1px solid #1677D9; border-radius: 6px; padding: 8px 15px; "
    "margin-bottom: 15px; font-size: 12px; color: #1565C0; }",
};

// Copies the bookmark name through a temporary text area (works from file:// pages, where
// the asynchronous clipboard interface is often unavailable) and confirms on the button.
const char* const kScript[] = {
    "function copyBookmark(name) {",
    "  var area = document.createElement('textarea');",
    "  area.value = name;",
    "  document.body.appendChild(area);",
    "  area.select();",
    "  document.execCommand('copy');",
    "  document.body.removeChild(area);",
    "  var button = window.event.target;",
    "  var text = button.innerText;",
    "  button.innerText = '已复制';",
    "  setTimeout(function() { button.innerText = text; }, 1500);",
    "}",
};

struct Column {
  const char* header;
  const char* width;
};
const Column kDetailColumns[] = {
    {"序号", "45px"}, {"检查项", "100px"}, {"页码", "60px"}, {"触发报警内容", "30%"}, {"报警描述", "30%"}, {"定位操作", "150px"},
};

// The report's lines, joined by line breaks, written on to the file as they come: a report of
// hundreds of thousands of findings is never held whole.
class ReportBuilder {
 public:
  explicit ReportBuilder(AtomicFileWriter& out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }

  void line(std::string_view text) {
    if (!first_) buffer_.push_back('\n');
    first_ = false;
    buffer_ += text;
    if (buffer_.size() >= kFlushAt) flush();
  }

  void flush() {
    out_.write(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  AtomicFileWriter& out_;
  std::string buffer_;
  bool first_ = true;
};

void write_head(ReportBuilder& b) {
  b.line("<!DOCTYPE html>");
  b.line("<html lang=\"zh-CN\">");
  b.line("<head>");
  b.line("<meta charset=\"UTF-8\">");
  b.line("<title>暗标格式检查报告</title>");
  b.line("<style>");
  for (const char* rule : kStyleRules) b.line(rule);
  b.line("</style>");
  b.line("<script>");
  for (const char* script_line : kScript) b.line(script_line);
  b.line("</script>");
  b.line("</head>");
  b.line("<body>");
  b.line("<h1>Trelvane - 暗标格式检查报告</h1>");
  b.line("<div class=\"best-view\">💡 <strong>最佳查看方式：</strong>推荐用浏览器（Chrome/Edge/360）打开本报告查看明细；"
         "如需在Word中查看，请将Word页面切换为<strong>横向布局</strong>（布局→纸张方向→横向）。</div>");
}

std::string summary_row(const std::string& label, const std::string& value, const char* value_style = nullptr) {
  std::string cell = value_style ? std::string("<td style=\"") + value_style + "\">" : std::string("<td>");
  return "<tr><td>" + label + "</td>" + cell + value + "</td></tr>";
}

struct RunInfo {
  const CheckResult& result;
  const fs::path& original_file_name;
  const std::set<int>* enabled;  // null: all eighteen
  const std::string& config_summary;
  const std::optional<LocalClock::time_point>& start_time;
  LocalClock::time_point now;
};

void write_summary(ReportBuilder& b, const RunInfo& run) {
  b.line("<div class=\"summary\">");
  b.line("<table>");
  b.line(summary_row("原始文件名", _escape_html(run.original_file_name.filename().u8string())));
  b.line(summary_row("筛查文字总数", std::to_string(run.result.total_chars) + " 字"));
  b.line(summary_row("页面总数", std::to_string(run.result.total_pages) + " 页"));
  b.line(summary_row("触发报警总数", std::to_string(run.result.violations.size()) + " 处",
                     "color:#D32F2F;font-weight:bold;"));
  if (run.start_time) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(run.now - *run.start_time).count();
    b.line(summary_row("开始时间", format_local_time(*run.start_time)));
    b.line(summary_row("结束时间", format_local_time(run.now)));
    b.line(summary_row("总耗时", format_elapsed(elapsed), "color:#1565C0;font-weight:bold;"));
  } else {
    b.line(summary_row("筛查时间", format_local_time(run.now)));
  }
  std::string enabled = std::to_string(run.enabled ? run.enabled->size() : kCheckCount) + " 项";
  if (!run.config_summary.empty()) enabled += "（" + _escape_html(run.config_summary) + "）";
  b.line(summary_row("启用检查项", enabled));
  b.line("</table>");
  b.line("</div>");
}

void write_summary_table(ReportBuilder& b, const RunInfo& run) {
  b.line("<h2>汇总统计</h2>");
  b.line("<table class=\"summary-stat\">");
  b.line("<tr><th style=\"width:80px;\">序号</th><th>检查指标名称</th><th style=\"width:100px;\">报警数量</th>"
         "<th style=\"width:100px;\">状态</th></tr>");
  for (int id = 1; id <= kCheckCount; ++id) {
    if (run.enabled && !run.enabled->count(id)) continue;
    const int count = run.result.count_of(id);
    const std::string number = std::to_string(id);
    const std::string name = _escape_html(std::string_view(CHECK_ITEMS[static_cast<std::size_t>(id)]));
    std::string name_cell, state;
    if (count == 0) {
      name_cell = name;
      state = "<span class=\"pass\">通过</span>";
    } else {
      name_cell = "<a href=\"#check_" + number + "\" style=\"color:#1565C0;text-decoration:none;font-weight:bold;\">" +
                  name + " ↗</a>";
      state = "<span class=\"fail\">" + std::to_string(count) + "处报警</span>";
    }
    b.line("<tr><td>" + number + "</td><td>" + name_cell + "</td><td>" + std::to_string(count) + "</td><td>" + state +
           "</td></tr>");
  }
  b.line("</table>");
}

void write_marked_copy_boxes(ReportBuilder& b, const fs::path& marked, const std::string& marked_href) {
  b.line("<div class=\"tip-box\">");
  b.line("<strong>定位使用说明：</strong><br><br>");
  b.line("① 点击「打开标记版」按钮，用Word或WPS打开标记版文档；<br>");
  b.line("② 点击「复制书签」复制对应书签名称；<br>");
  b.line("③ 在Word中按 <strong>Ctrl+G</strong>，粘贴书签名称，回车即可跳转到对应错误位置。<br><br>");
  b.line("标记版文档中错误位置已用<strong style=\"color:#D32F2F;\">黄底红字</strong>标出，"
         "用完可直接删除「检查报告」整个文件夹，原文件不受任何影响。");
  b.line("</div>");
  b.line("<div class=\"summary\" style=\"margin-top:0;\">");
  b.line("<p><strong>标记版文档：</strong><a href=\"" + marked_href + "\" target=\"_blank\">" +
         _escape_html(marked.filename().u8string()) + "</a></p>");
  b.line("<p style=\"color:#718096;font-size:12px;\">标记版文档与本报告在同一目录下，错误位置已用黄底红字标出，"
         "用完可直接删除整个检查报告文件夹。</p>");
  b.line("</div>");
}

std::string content_cell(const Violation& v) {
  if (!v.keyword.empty()) return _highlight_keyword(v.content, v.keyword);
  if (v.is_text_violation) return "<span class=\"text-violation\">" + _escape_html(v.content) + "</span>";
  if (v.content.empty()) return "（格式类错误，无文本内容）";
  return _escape_html(v.content);
}

// `marked_href` is the marked copy's file URL already escaped for an attribute; empty when
// there is no marked copy.
std::string locate_cell(const Violation& v, const std::string& marked_href) {
  if (marked_href.empty()) return "-";
  std::string cell = "<div style=\"text-align:center;\"><a class=\"locate-btn\" href=\"" + marked_href + "\">打开标记版</a>";
  if (!v.bookmark_name.empty())
    cell += "<button class=\"copy-btn\" onclick=\"copyBookmark('" +
            _escape_html(_escape_js_single_quoted(v.bookmark_name)) + "')\">复制书签</button>";
  return cell + "</div>";
}

void write_detail_table(ReportBuilder& b, const CheckResult& result, const std::string& marked_href) {
  b.line("<h2>检查明细</h2>");
  if (result.violations.empty()) {
    b.line("<div class=\"no-violation\">恭喜！全部启用的检查项均未发现格式问题。</div>");
    return;
  }
  std::vector<const Violation*> rows;
  rows.reserve(result.violations.size());
  for (const auto& v : result.violations) rows.push_back(&v);
  std::stable_sort(rows.begin(), rows.end(), [](const Violation* a, const Violation* b) {
    return a->check_id != b->check_id ? a->check_id < b->check_id : a->page_number < b->page_number;
  });

  b.line("<table class=\"detail\">");
  b.line("<colgroup>");
  for (const auto& column : kDetailColumns) b.line(std::string("<col style=\"width:") + column.width + ";\">");
  b.line("</colgroup>");
  b.line("<tr>");
  for (const auto& column : kDetailColumns) b.line(std::string("<th>") + column.header + "</th>");
  b.line("</tr>");

  int previous_check = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Violation& v = *rows[i];
    const bool first_of_check = i == 0 || v.check_id != previous_check;
    previous_check = v.check_id;
    b.line(first_of_check ? "<tr id=\"check_" + std::to_string(v.check_id) + "\">" : std::string("<tr>"));
    b.line("<td class=\"check-id\">" + std::to_string(i + 1) + "</td>");
    b.line("<td>" + _escape_html(v.check_name) + "</td>");
    b.line("<td class=\"page-num\">" +
           (v.page_number > 0 ? "第" + std::to_string(v.page_number) + "页" : std::string("未定位")) + "</td>");
    b.line("<td>" + content_cell(v) + "</td>");
    b.line("<td>" + _escape_html(v.description) + "</td>");
    b.line("<td>" + locate_cell(v, marked_href) + "</td>");
    b.line("</tr>");
  }
  b.line("</table>");
}

}  // namespace

fs::path generate_report(const CheckResult& result, const fs::path& output_dir, const fs::path& original_file_name,
                         const std::optional<fs::path>& marked_file_path,
                         const std::optional<std::set<int>>& enabled_checks, const std::string& config_summary,
                         const std::optional<LocalClock::time_point>& start_time) {
  const RunInfo run{result,
                    original_file_name,
                    enabled_checks && !enabled_checks->empty() ? &*enabled_checks : nullptr,
                    config_summary,
                    start_time,
                    LocalClock::now()};
  // The URL goes into href attributes: a path may hold "&" or a double quote.
  const std::string marked_href = marked_file_path ? _escape_html(_make_file_url(*marked_file_path)) : std::string();

  const fs::path target = output_dir / fs::u8path(report_file_name(original_file_name, run.now));
  AtomicFileWriter file(target, "无法写入检查报告：");
  ReportBuilder b(file);
  write_head(b);
  write_summary(b, run);
  write_summary_table(b, run);
  if (marked_file_path) write_marked_copy_boxes(b, *marked_file_path, marked_href);
  write_detail_table(b, result, marked_href);
  b.line("</body></html>");
  b.flush();
  file.commit();
  return target;
}

}  // namespace trv
