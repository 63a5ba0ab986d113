/*
 * Writes the HTML check report for one checked document through an AtomicFileWriter, streaming it
 * in 64 KiB pieces through ReportBuilder. generate_report fixes the order of the parts: the head
 * with styles and script, the run summary, the per-check statistics, then the optional audit link,
 * the marked-copy boxes or their error, the fix section, the detail rows and the audit section.
 * RunInfo bundles the run's values so that each summary writer takes one argument. The hrefs for
 * the marked copy are computed once and handed to the detail and audit sections.
 */
#include "output/report_generator.h"

#include <string_view>

#include "output/atomic_file.h"
#include "output/html_text.h"
#include "output/report_assets.h"
#include "output/report_detail.h"

namespace trv {

namespace fs = std::filesystem;
using namespace report;

namespace {

// The report's lines, joined by line breaks, written on to the file as they come: a report of
// hundreds of thousands of findings is never held whole.
class ReportBuilder {
 public:
  // Reserving above the flush threshold lets a line that pushes the buffer just past kFlushAt
  // usually fit without a reallocation before the flush.
  explicit ReportBuilder(AtomicFileWriter& out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }
  void line(std::string_view text) {
    start_line();
    buffer_ += text;
    flush_when_full();
  }
  // Starts a line and hands out the text to append it to; call flush_when_full() after.
  std::string& start_line() {
    // Right after a flush the buffer is empty, so the last character written to the file decides;
    // '\0' means nothing has been written yet, where no leading line feed is wanted.
    const char last = buffer_.empty() ? last_written_ : buffer_.back();
    // A line feed is added only when the previous text did not end with one, so a caller that
    // already ended its text with "\n" gets no blank line.
    if (last != '\0' && last != '\n') buffer_.push_back('\n');
    return buffer_;
  }
  void flush_when_full() {
    // Flushing only at 64 KiB or more keeps writes few while bounding memory to about one
    // threshold plus the last line.
    if (buffer_.size() >= kFlushAt) flush();
  }
  void flush() {
    if (buffer_.empty()) return;
    // Saved before clearing so that the next start_line can still tell whether a line feed is
    // needed.
    last_written_ = buffer_.back();
    out_.write(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;
  AtomicFileWriter& out_;
  std::string buffer_;
  char last_written_ = '\0';  // the last character handed to the file; none yet
};

// A small bulb drawn in the page's own markup.
constexpr std::string_view kBulbIcon =
    "<svg class=\"icon\" width=\"14\" height=\"14\" viewBox=\"0 0 16 16\" aria-hidden=\"true\"><path fill=\"#F9A825\" "
    "d=\"M8 1a5 5 0 0 0-3 9v2h6v-2a5 5 0 0 0-3-9z\"/><rect x=\"5.5\" y=\"13\" width=\"5\" height=\"2\" rx=\"1\" "
    "fill=\"#78909C\"/></svg>";

// `a` is a parent_path, empty for a bare file name, which means the current folder, hence ".".
bool same_folder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // equivalent reports an error when either path does not exist; the fallback then compares the
  // absolute, normalised spellings, so "out/./x" and "out/x" match.
  if (fs::equivalent(a.empty() ? fs::path(".") : a, b, ec) && !ec) return true;
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

void write_head(ReportBuilder& b) {
  b.line("<!DOCTYPE html>");
  b.line("<html lang=\"zh-CN\">");
  b.line("<head>");
  b.line("<meta charset=\"UTF-8\">");
  b.line("<title>暗标格式检查报告</title>");
  b.line("<style>");
  // The style rules and the script go into the buffer as one line without a size check; the next
  // line() call performs it.
  std::string& out = b.start_line();
  append_style_rules(out);
  out += "</style>\n<script>\n";
  append_script(out);
  out += "</script>";
  b.line("</head>");
  b.line("<body>");
  b.line("<h1>Trelvane - 暗标格式检查报告</h1>");
  std::string& tip = b.start_line();
  tip += "<div class=\"best-view\">";
  tip += kBulbIcon;
  tip += "<strong>最佳查看方式：</strong>推荐用浏览器（Chrome/Edge/360）打开本报告查看明细；"
         "如需在Word中查看，请将Word页面切换为<strong>横向布局</strong>（布局→纸张方向→横向）。</div>";
}

// label and value are inserted as they are, so callers escape any text that comes from the user or
// a file.
std::string summary_row(const std::string& label, const std::string& value, const char* value_style = nullptr) {
  std::string cell = value_style ? std::string("<td style=\"") + value_style + "\">" : std::string("<td>");
  return "<tr><td>" + label + "</td>" + cell + value + "</td></tr>";
}

// Holds references to generate_report's arguments and locals, so it must not outlive that call.
struct RunInfo {
  const CheckResult& result;
  const ReportExtras& extras;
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
  if (!run.extras.page_source.empty()) b.line(summary_row("页码来源", _escape_html(run.extras.page_source)));
  b.line(summary_row("触发报警总数", std::to_string(run.result.violations.size()) + " 处",
                     "color:#D32F2F;font-weight:bold;"));
  if (run.start_time) {
    // duration_cast truncates, so a run of 125.7 s shows as 125 seconds.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(run.now - *run.start_time).count();
    b.line(summary_row("开始时间", format_local_time(*run.start_time)));
    b.line(summary_row("结束时间", format_local_time(run.now)));
    b.line(summary_row("总耗时", format_elapsed(elapsed), "color:#1565C0;font-weight:bold;"));
  } else {
    b.line(summary_row("筛查时间", format_local_time(run.now)));
  }
  // Null means every check, so the count is kCheckCount; the config summary is escaped because it
  // comes from the caller.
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
    // A disabled check gets no row at all rather than a zero.
    if (run.enabled && !run.enabled->count(id)) continue;
    const int count = run.result.count_of(id);
    const std::string number = std::to_string(id);
    const std::string name = _escape_html(std::string_view(CHECK_ITEMS[static_cast<std::size_t>(id)]));
    std::string name_cell, state;
    // This test comes before the plain zero-count case; otherwise check 1 with no words set would
    // show 通过.
    if (count == 0 && id == 1 && run.extras.no_sensitive_words) {
      // Nothing was looked for: the check has not passed.
      name_cell = name;
      state = "<span class=\"unset\">未设置敏感词</span>";
    } else if (count == 0) {
      name_cell = name;
      state = "<span class=\"pass\">通过</span>";
    } else {
      // A failing check links to the anchor check_N, e.g. #check_7 for check 7.
      name_cell = "<a href=\"#check_" + number + "\" style=\"color:#1565C0;text-decoration:none;font-weight:bold;\">" +
                  name + " ↗</a>";
      state = "<span class=\"fail\">" + std::to_string(count) + "处报警</span>";
    }
    b.line("<tr><td>" + number + "</td><td>" + name_cell + "</td><td>" + std::to_string(count) + "</td><td>" + state +
           "</td></tr>");
  }
  b.line("</table>");
}

void write_marked_copy_boxes(ReportBuilder& b, const fs::path& marked, const std::string& marked_href,
                             const std::string& converted_from) {
  b.line("<div class=\"tip-box\">");
  b.line("<strong>定位使用说明：</strong><br><br>");
  b.line("① 点击「打开标记版」按钮，用Word或WPS打开标记版文档；<br>");
  b.line("② 点击「复制书签」复制对应书签名称；<br>");
  b.line("③ 在Word中按 <strong>Ctrl+G</strong>，粘贴书签名称，回车即可跳转到对应错误位置。<br><br>");
  b.line("标记版文档中错误位置已用<strong style=\"color:#D32F2F;\">黄底红字</strong>标出，"
         "用完可直接删除「检查报告」整个文件夹，原文件不受任何影响。");
  b.line("</div>");
  b.line("<div class=\"summary\" style=\"margin-top:0;\">");
  // marked_href was escaped by the caller; only the file name is escaped here.
  b.line("<p><strong>标记版文档：</strong><a href=\"" + marked_href + "\" target=\"_blank\">" +
         _escape_html(marked.filename().u8string()) + "</a></p>");
  if (!converted_from.empty())
    b.line("<p>原文件「" + _escape_html(converted_from) + "」不是 .docx 格式：标记版是由它转换成的 .docx 文档，"
           "可用Word或WPS打开；原文件本身未做任何改动。</p>");
  b.line("<p style=\"color:#718096;font-size:12px;\">标记版文档与本报告在同一目录下，错误位置已用黄底红字标出，"
         "用完可直接删除整个检查报告文件夹。</p>");
  b.line("</div>");
}

}  // namespace

fs::path generate_report(const CheckResult& result, const fs::path& output_dir, const fs::path& original_file_name,
                         const std::optional<fs::path>& marked_file_path,
                         const std::optional<std::set<int>>& enabled_checks, const std::string& config_summary,
                         const std::optional<LocalClock::time_point>& start_time, const ReportExtras& extras) {
  // An empty enabled set is treated like an absent one, so the summary and the table show all
  // checks instead of none.
  const RunInfo run{result,
                    extras,
                    original_file_name,
                    enabled_checks && !enabled_checks->empty() ? &*enabled_checks : nullptr,
                    config_summary,
                    start_time,
                    LocalClock::now()};
  // The URLs go into href attributes: a path may hold "&" or a double quote.
  const std::string marked_href = marked_file_path ? _escape_html(_make_file_url(*marked_file_path)) : std::string();
  // Each row links to the copy; beside the report (as a run writes it) the link is relative,
  // which keeps tens of thousands of rows short and still opens the copy when the folder is
  // moved.
  std::string row_href = marked_href;
  if (marked_file_path && same_folder(marked_file_path->parent_path(), output_dir))
    row_href = _escape_html(relative_file_url(*marked_file_path));

  // name_time, when the run gives one, puts the same stamp on report and marked copy; otherwise
  // the summary's own now is used.
  const std::string name = report_file_name(original_file_name, extras.name_time.value_or(run.now));
  AtomicFileWriter file(output_dir / fs::u8path(name), "无法写入检查报告：");
  ReportBuilder b(file);
  write_head(b);
  write_summary(b, run);
  write_summary_table(b, run);
  // An audit without a result counts as absent, so neither its link nor its section is written.
  const AuditSection* audit = extras.audit && extras.audit->result ? extras.audit : nullptr;
  if (audit) append_audit_link(b.start_line(), *audit);
  if (marked_file_path) write_marked_copy_boxes(b, *marked_file_path, marked_href, extras.converted_from);
  else if (!extras.marked_copy_error.empty())
    b.line("<div class=\"summary\" style=\"margin-top:0;\"><p><strong>标记版文档：</strong>未能生成，" +
           _escape_html(extras.marked_copy_error) + "</p></div>");
  if (extras.fixes) append_fix_section(b.start_line(), *extras.fixes);
  // The callback lets the builder flush while append_detail writes rows, so a detail of many rows
  // is never held whole in memory.
  append_detail(b.start_line(), result, row_href, [&b] { b.flush_when_full(); });
  if (audit) append_audit_section(b.start_line(), *audit, row_href);
  b.line("</body></html>");
  // The last partial buffer must reach the file before commit_new, or the report would end short.
  b.flush();
  // commit_new is given numbered_file_name to build the "(2)", "(3)" names when the plain name is
  // taken; the path it returns is the report's.
  return file.commit_new([&](int n) { return numbered_file_name(name, n); });
}

}  // namespace trv
