/*
 * Builds the report's 「修正记录」 section as HTML from a FixSection: a link to the corrected copy or
 * the reason it is missing, the count left after the copy's own check, the fix record's tables by
 * kind and by check, the changed paragraphs, the findings still to handle, and a closing note
 * naming the checks no fix touches. Text from the section, file names and check names pass through
 * the HTML escaper before they are appended.
 */
#include "output/report_fixes.h"

#include "engine/check_model.h"
#include "output/html_text.h"

namespace trv::report {

namespace {

// The checks whose findings no fix touches: they are the user's to settle.
constexpr int kLeftToTheUser[] = {1, 3, 5, 9, 10, 17};

// Paragraph numbers as the user counts them (from 1), the first `limit` of them.
std::string paragraph_list(const std::vector<int>& paragraphs, std::size_t limit) {
  // The record counts paragraphs from 0, so each is shown plus one; past `limit` the rest become a
  // total, e.g. {0, 4, 9} with limit 2 gives "1、5 等共3段".
  std::string out;
  for (std::size_t i = 0; i < paragraphs.size() && i < limit; ++i) {
    if (i > 0) out += "、";
    out += std::to_string(paragraphs[i] + 1);
  }
  if (paragraphs.size() > limit) out += " 等共" + std::to_string(paragraphs.size()) + "段";
  return out;
}

}  // namespace

std::string remaining_text(const FixSection& s) {
  // Without a count from the recheck the result is an empty string, which append_fix_section still
  // wraps in <strong>.
  if (!s.remaining) return {};
  return "修正后剩余报警" + std::to_string(*s.remaining) + "处";
}

void append_fix_section(std::string& out, const FixSection& s) {
  out += "<div class=\"summary\" id=\"fixes\"><h2>修正记录</h2>\n";
  // Without a corrected copy only the reason is shown and the rest of the section is skipped,
  // since there is nothing to recheck or count.
  if (!s.copy) {
    out += "<p><strong>修正版：</strong>未能生成，";
    append_escaped_html(out, s.error);
    out += "</p></div>\n";
    return;
  }
  out += "<p><strong>修正版：</strong><a href=\"";
  out += _escape_html(relative_file_url(*s.copy));
  out += "\" target=\"_blank\">";
  append_escaped_html(out, s.copy->filename().u8string());
  out += "</a>（与本报告在同一目录下；原文件未做任何改动。修正版只改格式，不改文字内容，使用前请打开核对）</p>\n";
  // The recheck line appears when there is a total or a per-check list; a recheck error then joins
  // that paragraph, otherwise it gets a paragraph of its own.
  if (!s.remaining_by_check.empty() || s.remaining) {
    out += "<p><strong>";
    out += remaining_text(s);
    out += "</strong>";
    if (!s.recheck_error.empty()) {
      out += "修正版未能复查：";
      append_escaped_html(out, s.recheck_error);
    }
    out += "</p>\n";
  } else if (!s.recheck_error.empty()) {
    out += "<p>修正版未能复查：";
    append_escaped_html(out, s.recheck_error);
    out += "</p>\n";
  }
  const FixRecord* r = s.record;
  // A missing record and one with no kinds are both reported as a copy identical to the original.
  if (!r || r->by_kind.empty()) {
    out += "<p>没有可通过修改格式解决的问题，修正版与原文件内容相同。</p>\n";
  } else {
    out += "<table><tr><th>修正内容</th><th>处数</th></tr>\n";
    for (const auto& [kind, n] : r->by_kind) {
      out += "<tr><td>";
      append_escaped_html(out, kind);
      out += "</td><td>" + std::to_string(n) + "</td></tr>\n";
    }
    out += "</table>\n<table><tr><th>检查项</th><th>修正处数</th></tr>\n";
    for (const auto& [check, n] : r->by_check) {
      out += "<tr><td>" + std::to_string(check) + ". ";
      append_escaped_html(out, CHECK_ITEMS[check]);
      out += "</td><td>" + std::to_string(n) + "</td></tr>\n";
    }
    out += "</table>\n";
    if (r->styles > 0) out += "<p>其中" + std::to_string(r->styles) + "个段落样式直接修改了样式本身。</p>\n";
    // At most 200 paragraph numbers are listed; the total after them covers the rest.
    if (!r->paragraphs.empty()) out += "<p>修改的正文段落（第几段）：" + paragraph_list(r->paragraphs, 200) + "</p>\n";
  }
  if (!s.remaining_by_check.empty()) {
    out += "<p><strong>仍需人工处理：</strong>";
    bool first = true;
    for (const auto& [check, n] : s.remaining_by_check) {
      if (!first) out += "；";
      first = false;
      out += std::to_string(check) + ". ";
      append_escaped_html(out, CHECK_ITEMS[check]);
      out += " " + std::to_string(n) + "处";
    }
    out += "</p>\n";
  }
  out += "<p style=\"color:#718096;font-size:12px;\">敏感词、";
  bool first = true;
  // Check 1 is skipped because its name is written as 敏感词 before the loop, so the list reads
  // 敏感词、name、name and so on.
  for (int check : kLeftToTheUser) {
    if (check == 1) continue;
    if (!first) out += "、";
    first = false;
    append_escaped_html(out, CHECK_ITEMS[check]);
  }
  out += "的问题不会自动修改（文字内容、编号形式、空白页与图表位置需由您决定）；标点符号仅在选择「修正标点」时改为中文标点。</p>\n";
  out += "</div>\n";
}

}  // namespace trv::report
