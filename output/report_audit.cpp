/*
 * Builds the HTML of the anonymity audit: a summary line that links down to the section, then the
 * section itself. The section opens with what was checked and a box whose text depends on whether
 * a clean copy was written, failed or not made. It then shows a findings table or a "nothing
 * found" note, and lists any parts that could not be read. Both entry points dereference `result`,
 * so it must be set before either is called.
 */
#include "output/report_audit.h"

#include "output/html_text.h"

namespace trv::report {

namespace {

// Exactly one of three texts: the link and notes when a clean copy exists, the error when one was
// asked for and failed, or otherwise how to request one.
void append_clean_copy_box(std::string& out, const AuditSection& s) {
  out += "<div class=\"audit-box\">";
  if (s.clean_copy) {
    // The clean copy lies in the report's own folder: a relative link survives moving it.
    out += "<a class=\"clean-btn\" href=\"";
    out += _escape_html(relative_file_url(*s.clean_copy));
    out += "\" target=\"_blank\">打开清理版</a>";
    append_escaped_html(out, s.clean_copy->filename().u8string());
    out += "<br>清理版与本报告在同一目录下：文档属性已清空，批注和修订作者已改为「匿名」，用户信息已删除，"
           "图片元数据已去除；正文、版式、修订和批注内容未改动。使用前请打开核对。";
    for (const auto& note : s.clean_notes) {
      out += "<br>注意：";
      append_escaped_html(out, note);
    }
  } else if (!s.clean_error.empty()) {
    out += "清理版未能生成：";
    append_escaped_html(out, s.clean_error);
  } else {
    // A report is a static page: it writes nothing. The clean copy is made by the check run.
    out += "本报告不会修改或生成任何文件。如需清理版（清空文档属性、批注和修订作者、用户信息与图片元数据），"
           "请在主窗口勾选「生成清理版」后重新检查，或在命令行使用 trelvane-check --clean-copy。";
  }
  out += "</div>\n";
}

// Unlike the checks' detail rows, the whole locate cell becomes "-" unless there is both a marked
// copy and a bookmark, since a finding without a bookmark has nothing to locate.
void append_row(std::string& out, const AuditFinding& f, std::size_t number, const std::string& row_href) {
  out += "<tr><td class=\"check-id\">";
  out += std::to_string(number);
  out += "</td><td>";
  append_escaped_html(out, f.place);
  out += "</td><td class=\"page-num\">";
  // A page of 0 or less means the finding was never placed on a page.
  out += f.page > 0 ? "第" + std::to_string(f.page) + "页" : std::string("未定位");
  out += "</td><td>";
  append_highlighted(out, f.content, f.keyword);
  out += "</td><td>";
  append_escaped_html(out, f.description);
  out += "</td>";
  if (row_href.empty() || f.bookmark_name.empty()) {
    out += "<td>-</td>";
  } else {
    out += "<td class=\"loc\"><a class=\"locate-btn\" href=\"";
    out += row_href;
    out += "\">打开标记版</a><button class=\"copy-btn\" data-bookmark=\"";
    append_escaped_html(out, std::string_view(f.bookmark_name));
    out += "\">复制书签</button></td>";
  }
  out += "</tr>\n";
}

}  // namespace

void append_audit_link(std::string& out, const AuditSection& s) {
  const std::size_t count = s.result->findings.size();
  out += "<p class=\"audit-link\"><strong>匿名性检查：</strong>";
  // For example, two findings give "发现2处" in the fail style; none gives the pass style.
  out += count == 0 ? std::string("<span class=\"pass\">未发现</span>")
                    : "<span class=\"fail\">发现" + std::to_string(count) + "处</span>";
  // The anchor matches the id of the section's heading written by append_audit_section.
  out += " <a href=\"#anonymity\">查看 ↓</a></p>\n";
}

void append_audit_section(std::string& out, const AuditSection& s, const std::string& row_href) {
  const AuditResult& r = *s.result;
  out += "<h2 id=\"anonymity\">匿名性检查</h2>\n";
  out += "<div class=\"audit-box\">检查文档属性、批注与修订作者、用户信息、文件路径、隐藏与不可见文字、图片元数据和内嵌文档";
  out += s.words_searched ? "，并在页眉页脚、脚注尾注、批注、文本框、图表等正文以外的位置查找敏感词。"
                          : "（敏感词检查未启用，未在正文以外查找敏感词）。";
  out += "</div>\n";
  append_clean_copy_box(out, s);

  if (r.findings.empty()) {
    out += "<div class=\"audit-ok\">未发现可能暴露投标人身份的信息。</div>\n";
  } else {
    out += "<table class=\"detail audit\"><colgroup><col style=\"width:45px;\"><col style=\"width:18%;\">"
           "<col style=\"width:60px;\"><col style=\"width:28%;\"><col><col style=\"width:150px;\"></colgroup>\n";
    out += "<tr><th>序号</th><th>位置</th><th>页码</th><th>内容</th><th>说明</th><th>定位操作</th></tr>\n";
    std::size_t n = 0;
    // Pre-increment numbers the rows from 1.
    for (const auto& f : r.findings) append_row(out, f, ++n, row_href);
    out += "</table>\n";
  }
  // Written whether or not there were findings, since unread parts leave the audit incomplete
  // either way.
  if (!r.unreadable.empty()) {
    out += "<div class=\"audit-box\">以下部分无法读取，未能检查：<ul>";
    for (const auto& u : r.unreadable) {
      out += "<li>";
      append_escaped_html(out, u);
      out += "</li>";
    }
    out += "</ul></div>\n";
  }
}

}  // namespace trv::report
