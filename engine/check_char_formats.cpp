// Checks 4 (colour), 6 (Chinese font), 7 (Western font), 8 (font size) and 13 (extra formats)
// in one pass over every run: the body paragraphs, then the table cells. A check that is not
// active makes none of its lookups; the paragraph's style is read once per paragraph and the
// finding's excerpt once per run.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/checker.h"
#include "engine/raw_xml.h"
#include "engine/run_format.h"
#include "engine/special_formats.h"
#include "engine/text_helpers.h"

namespace trv {

namespace {

// A whole number of points, ties to even: 14 for 14.5, 12 for 11.5, 10 for 10.5.
std::string whole_points(double points) {
  double whole = std::floor(points);
  const double fraction = points - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole + 0.0);  // + 0.0 turns -0 into 0
  return buffer;
}

std::string one_decimal(double points) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", points);
  return buffer;
}

bool contains_ascii_case_insensitive(std::string_view haystack, std::string_view lower_needle) {
  if (lower_needle.size() > haystack.size()) return false;
  for (std::size_t i = 0; i + lower_needle.size() <= haystack.size(); ++i) {
    std::size_t k = 0;
    for (; k < lower_needle.size(); ++k) {
      char c = haystack[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != lower_needle[k]) break;
    }
    if (k == lower_needle.size()) return true;
  }
  return false;
}

// A heading for the font-size check: its style's name holds "heading" in any letter case, or 标题.
bool is_heading_style(docx::Element style) {
  const auto name = xml::attr(xml::child(style.node(), "name", docx::kW), "val", docx::kW);
  if (!name) return false;
  return contains_ascii_case_insensitive(name.view(), "heading") ||
         name.view().find("标题") != std::string_view::npos;
}

enum class VerticalAlign { baseline, subscript, superscript };

// The run's own w:vertAlign; any other value, or none, is the baseline.
VerticalAlign vertical_alignment(docx::Element run) {
  const xmlNode* align = xml::child(xml::child(run.node(), "rPr", docx::kW), "vertAlign", docx::kW);
  const auto v = xml::attr(align, "val", docx::kW);
  if (v && v.view() == "subscript") return VerticalAlign::subscript;
  if (v && v.view() == "superscript") return VerticalAlign::superscript;
  return VerticalAlign::baseline;
}

}  // namespace

struct FormatChecker::CharSweep {
  bool color = false, chinese_font = false, ascii_font = false, font_size = false, extra = false;
  Text chinese_target, english_target;
  double target_size = 0;
  Text size_requirement;  // "磅，要求14磅（四号）"
  Text run_text;          // the current run's text, reused from run to run
};

void FormatChecker::_check_all_char_formats() {
  CharSweep sweep;
  sweep.color = _enabled(4) && config.text_color == "黑色";
  sweep.chinese_font = _enabled(6);
  sweep.ascii_font = _enabled(7);
  sweep.font_size = _enabled(8);
  sweep.extra = _enabled(13);
  if (!sweep.color && !sweep.chinese_font && !sweep.ascii_font && !sweep.font_size && !sweep.extra) return;
  sweep.chinese_target = from_utf8(config.chinese_font);
  sweep.english_target = from_utf8(config.english_font);
  sweep.target_size = config.font_size;
  sweep.size_requirement = T("磅，要求" + whole_points(config.font_size) + "磅（" +
                             font_size_name(config.font_size) + "）");

  const auto& paragraphs = doc->paragraphs();
  const int total = static_cast<int>(paragraphs.size());
  const Text body_prefix;
  for (int pi = 0; pi < total; ++pi) {
    if (_should_abort()) return;
    _process_runs(sweep, paragraphs[static_cast<std::size_t>(pi)], _para_page(pi), body_prefix, pi);
    if (progress_callback && (pi % 50 == 0 || pi == total - 1)) progress_callback(pi + 1, total);
  }

  static const Text kTablePrefix = T("表格内");
  const auto& tables = doc->tables();
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const int page = _table_page(static_cast<int>(t));
    for (const auto& row : tables[t].rows)
      for (docx::Element cell : row.cells)
        cell.for_each_child([&](docx::Element p) {
          if (p.is("p")) _process_runs(sweep, p, page, kTablePrefix);
        });
  }
}

void FormatChecker::_process_runs(CharSweep& sweep, docx::Element para, int page, const Text& prefix, int pi) {
  static const Text kColor = T("文字颜色为"), kNotBlack = T("，非纯黑色");
  static const Text kChineseFont = T("中文字体为「"), kAsciiFont = T("英文字体为「"), kRequired = T("」，要求「"),
                    kClose = T("」");
  static const Text kSize = T("字号为");
  static const Text kExtra = T("存在附加格式：");
  static const Text kSeparator = T("、");
  static const Text kBold = T("加粗"), kItalic = T("倾斜"), kUnderline = T("下划线"), kStrike = T("删除线"),
                    kSubscript = T("下标"), kSuperscript = T("上标"), kBorder = T("字符边框"),
                    kShading = T("字符底纹"), kEffect = T("文字效果"), kRuby = T("拼音指南"),
                    kCircled = T("带圈字符"), kHighlight = T("高亮");

  // The paragraph's text: the document's cached copy for a body paragraph, else made on demand.
  std::optional<Text> own_text;
  auto paragraph_text = [&]() -> const Text& {
    if (pi >= 0) return doc->paragraph_texts()[static_cast<std::size_t>(pi)];
    if (!own_text) own_text = docx::paragraph_text(para);
    return *own_text;
  };

  const ParagraphStyle style = read_paragraph_style(*doc, para);
  const bool heading = sweep.font_size && is_heading_style(style.style);
  Text& text = sweep.run_text;

  for (xmlNode* n = para.node()->children; n; n = n->next) {
    if (!xml::has_name(n, "r", docx::kW)) continue;
    const docx::Element run(n);
    text.clear();
    docx::append_run_text(text, run);
    if (is_blank(text)) continue;

    std::optional<Text> excerpt;
    auto report = [&](int check_id, Text description) {
      if (!excerpt) excerpt = extract_context(paragraph_text(), text);
      _add(check_id, page, *excerpt, prefix + description, true, text, pi);
    };

    if (sweep.color) {
      const auto color = get_effective_color(run, style);
      if (color && *color != "000000") report(4, kColor + from_utf8(*color) + kNotBlack);
    }
    if (sweep.chinese_font && has_chinese(text)) {
      const auto font = get_effective_chinese_font(run, style);
      if (font && *font != config.chinese_font)
        report(6, kChineseFont + from_utf8(*font) + kRequired + sweep.chinese_target + kClose);
    }
    if (sweep.ascii_font && has_english_or_digit(text)) {
      const auto font = get_effective_ascii_font(run, style);
      if (font && *font != config.english_font)
        report(7, kAsciiFont + from_utf8(*font) + kRequired + sweep.english_target + kClose);
    }
    if (sweep.font_size && !heading) {
      const auto size = get_effective_font_size(run, style);
      if (size && std::fabs(*size - sweep.target_size) > 0.5)
        report(8, kSize + from_utf8(one_decimal(*size)) + sweep.size_requirement);
    }
    if (sweep.extra) {
      Text formats;
      auto collect = [&](bool has, const Text& name) {
        if (!has) return;
        if (!formats.empty()) formats += kSeparator;
        formats += name;
      };
      const VerticalAlign align = vertical_alignment(run);
      collect(get_effective_bold(run, style), kBold);
      collect(get_effective_italic(run, style), kItalic);
      collect(get_effective_underline(run, style).has_value(), kUnderline);
      collect(get_effective_strike(run, style), kStrike);
      collect(align == VerticalAlign::subscript, kSubscript);
      collect(align == VerticalAlign::superscript, kSuperscript);
      collect(has_character_border(run), kBorder);
      collect(has_character_shading(run), kShading);
      collect(has_text_effect(run), kEffect);
      collect(has_ruby(run), kRuby);
      collect(has_circled_char(run), kCircled);
      collect(has_highlight(run), kHighlight);
      if (!formats.empty()) report(13, kExtra + formats);
    }
  }

  if (!sweep.extra || is_blank(paragraph_text())) return;
  for (const SpecialFormat& record : scan_paragraph_special_formats(para)) {
    const Text* name = record.type == kRubyFormat || record.type == kEqRubyFormat ? &kRuby
                       : record.type == kEqCircledFormat                           ? &kCircled
                                                                                   : nullptr;
    if (!name) continue;
    const Text& full = paragraph_text();
    const Text content = full.find(record.base_text) != Text::npos
                             ? extract_context(full, record.base_text)
                             : extract_context(full, TextView(full).substr(0, 5));
    _add(13, page, content, prefix + kExtra + *name, true, record.base_text, pi);
  }
}

}  // namespace trv
