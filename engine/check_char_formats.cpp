// Checks 4 (colour), 6 (Chinese font), 7 (Western font), 8 (font size) and 13 (extra formats)
// in one pass over every run: the body paragraphs, then the table cells. A check that is not
// active makes none of its lookups; each paragraph style is read once per document and a run's
// excerpt once, at its first finding.
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "engine/checker.h"
#include "engine/checks.h"
#include "engine/raw_xml.h"
#include "engine/run_format.h"
#include "engine/format_detectors.h"
#include "engine/text_helpers.h"

namespace trv {

namespace {

// A measured size with exactly one decimal: 15.0, 10.5. Sizes come from whole half-points.
Text one_decimal(double points) {
  const long long tenths = std::llround(points * 10.0);
  const long long magnitude = tenths < 0 ? -tenths : tenths;
  Text out = from_utf8(std::to_string(magnitude / 10));
  if (tenths < 0) out.insert(out.begin(), U'-');
  out.push_back(U'.');
  out.push_back(static_cast<char32_t>(U'0' + magnitude % 10));
  return out;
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


// The character sweep's active checks, targets and buffers, for one call.
struct CharSweep {
  bool color = false, chinese_font = false, ascii_font = false, font_size = false, extra = false;
  // Each role's fonts as the document spells them, for comparing without conversion.
  std::array<std::string, kRoleCount> chinese_targets, english_targets;
  Text run_text;          // the current run's text, reused from run to run

  struct Style {
    ParagraphStyle level;
    bool heading = false;
  };
  // Paragraph styles by the w:pStyle that names them ("" for none): each is read once.
  std::map<std::string, Style, std::less<>> styles;

  const Style& style_of(const docx::Document& doc, docx::Element para) {
    const auto id = xml::attr(xml::child(xml::child(para.node(), "pPr", docx::kW), "pStyle", docx::kW), "val",
                              docx::kW);
    const std::string_view key = id.view();
    auto it = styles.find(key);
    if (it == styles.end()) {
      Style style{read_paragraph_style(doc, para), false};
      style.heading = is_heading_style(style.level.style);
      it = styles.emplace(std::string(key), std::move(style)).first;
    }
    return it->second;
  }
};

bool is_heading_role(Role role) {
  return role == Role::heading1 || role == Role::heading2 || role == Role::heading3 || role == Role::heading4;
}

// Checks 4, 6, 7, 8 and 13 on the runs of one paragraph, then its paragraph-level special
// formats, against the requirements of the paragraph's role. The role's label heads every
// description ("", "表格内", "一级标题" …); `pi` is the body paragraph's index, -1 for a
// table-cell paragraph.
void process_runs(CheckContext& ctx, CharSweep& sweep, docx::Element para, int page, Role role, int pi) {
  const RoleRules& rules = ctx.rules(role);
  const Text& prefix = rules.label;
  const std::string& chinese_target = sweep.chinese_targets[static_cast<std::size_t>(role)];
  const std::string& english_target = sweep.english_targets[static_cast<std::size_t>(role)];
  static const Text kColor = T("文字颜色为"), kNotBlack = T("，非纯黑色");
  static const Text kChineseFont = T("中文字体为「"), kAsciiFont = T("英文字体为「"), kRequired = T("」，要求「"),
                    kClose = T("」");
  static const Text kSize = T("字号为");
  static const Text kExtra = T("存在附加格式：");
  static const Text kNotBold = T("未加粗，要求加粗"), kNotItalic = T("未倾斜，要求倾斜"),
                    kNotUnderlined = T("无下划线，要求下划线");
  static const Text kSeparator = T("、");
  static const Text kBold = T("加粗"), kItalic = T("倾斜"), kUnderline = T("下划线"), kStrike = T("删除线"),
                    kSubscript = T("下标"), kSuperscript = T("上标"), kBorder = T("字符边框"),
                    kShading = T("字符底纹"), kEffect = T("文字效果"), kRuby = T("拼音指南"),
                    kCircled = T("带圈字符"), kHighlight = T("高亮");

  // The paragraph's text: the document's cached copy for a body paragraph, else made on demand.
  std::optional<Text> own_text;
  auto paragraph_text = [&]() -> const Text& {
    if (pi >= 0) return ctx.document().paragraph_texts()[static_cast<std::size_t>(pi)];
    if (!own_text) own_text = docx::paragraph_text(para);
    return *own_text;
  };

  const CharSweep::Style& paragraph_style = sweep.style_of(ctx.document(), para);
  const ParagraphStyle& style = paragraph_style.level;
  // A style named as a heading keeps a paragraph out of the size check unless the paragraph is
  // told apart as a heading with sizes of its own.
  const bool size_exempt = rules.sizes.empty() || (paragraph_style.heading && !is_heading_role(role));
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
      ctx.add(check_id, page, *excerpt, std::move(description), true, text, pi);
    };
    // A description begins with the location prefix; built in one allocation, only for a finding.
    auto description = [&](std::initializer_list<TextView> pieces, std::string_view utf8 = {},
                           std::initializer_list<TextView> tail = {}) {
      Text d;
      std::size_t size = prefix.size() + utf8.size();
      for (TextView piece : pieces) size += piece.size();
      for (TextView piece : tail) size += piece.size();
      d.reserve(size);
      d += prefix;
      for (TextView piece : pieces) d += piece;
      append_utf8(d, utf8);
      for (TextView piece : tail) d += piece;
      return d;
    };

    if (sweep.color) {
      const auto color = get_effective_color(run, style);
      if (color && *color != "000000") report(4, description({kColor}, *color, {kNotBlack}));
    }
    if (sweep.chinese_font && has_chinese(text)) {
      const auto font = get_effective_chinese_font(run, style);
      if (font && *font != chinese_target)
        report(6, description({kChineseFont}, *font, {kRequired, rules.chinese_font, kClose}));
    }
    if (sweep.ascii_font && has_english_or_digit(text)) {
      const auto font = get_effective_ascii_font(run, style);
      if (font && *font != english_target)
        report(7, description({kAsciiFont}, *font, {kRequired, rules.english_font, kClose}));
    }
    if (sweep.font_size && !size_exempt) {
      const auto size = get_effective_font_size(run, style);
      if (size && !rules.size_allowed(*size)) report(8, description({kSize, one_decimal(*size), rules.size_requirement}));
    }
    if (sweep.extra) {
      std::array<const Text*, 12> found{};
      std::size_t count = 0;
      auto collect = [&](bool has, const Text& name) {
        if (has) found[count++] = &name;
      };
      const VerticalAlign align = vertical_alignment(run);
      // Bold, italic and underline as the role rules them: reported when forbidden, their
      // absence reported when required, not looked up when merely allowed.
      std::array<const Text*, 3> missing{};
      std::size_t missing_count = 0;
      auto judge = [&](FormatRule rule, auto&& has, const Text& name, const Text& absent) {
        if (rule == FormatRule::allowed) return;
        const bool present = has();
        if (rule == FormatRule::forbidden) collect(present, name);
        else if (!present) missing[missing_count++] = &absent;
      };
      judge(rules.bold, [&] { return get_effective_bold(run, style); }, kBold, kNotBold);
      judge(rules.italic, [&] { return get_effective_italic(run, style); }, kItalic, kNotItalic);
      judge(rules.underline, [&] { return get_effective_underline(run, style).has_value(); }, kUnderline, kNotUnderlined);
      collect(get_effective_strike(run, style), kStrike);
      collect(align == VerticalAlign::subscript, kSubscript);
      collect(align == VerticalAlign::superscript, kSuperscript);
      collect(has_character_border(run), kBorder);
      collect(has_character_shading(run), kShading);
      collect(has_text_effect(run), kEffect);
      collect(has_ruby(run), kRuby);
      collect(has_circled_char(run), kCircled);
      collect(has_highlight(run), kHighlight);
      if (count > 0) {
        std::size_t size = prefix.size() + kExtra.size();
        for (std::size_t k = 0; k < count; ++k) size += kSeparator.size() + found[k]->size();
        Text d;
        d.reserve(size);
        d += prefix;
        d += kExtra;
        for (std::size_t k = 0; k < count; ++k) {
          if (k > 0) d += kSeparator;
          d += *found[k];
        }
        report(13, std::move(d));
      }
      for (std::size_t k = 0; k < missing_count; ++k) report(13, description({*missing[k]}));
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
    Text d;
    d.reserve(prefix.size() + kExtra.size() + name->size());
    d += prefix;
    d += kExtra;
    d += *name;
    ctx.add(13, page, content, std::move(d), true, record.base_text, pi);
  }
}

}  // namespace

void check_char_formats(CheckContext& ctx) {
  CharSweep sweep;
  sweep.color = ctx.enabled(4) && ctx.options().text_color == TextColor::black_only;
  sweep.chinese_font = ctx.enabled(6);
  sweep.ascii_font = ctx.enabled(7);
  sweep.font_size = ctx.enabled(8);
  sweep.extra = ctx.enabled(13);
  if (!sweep.color && !sweep.chinese_font && !sweep.ascii_font && !sweep.font_size && !sweep.extra) return;
  for (std::size_t role = 0; role < kRoleCount; ++role) {
    sweep.chinese_targets[role] = to_utf8(ctx.rules(static_cast<Role>(role)).chinese_font);
    sweep.english_targets[role] = to_utf8(ctx.rules(static_cast<Role>(role)).english_font);
  }

  const auto& paragraphs = ctx.document().paragraphs();
  const int total = static_cast<int>(paragraphs.size());
  for (int pi = 0; pi < total; ++pi) {
    if (ctx.stop_requested()) return;
    process_runs(ctx, sweep, paragraphs[static_cast<std::size_t>(pi)], ctx.paragraph_page(pi), ctx.body_role(pi), pi);
    if (ctx.reports_progress() && (pi % 50 == 0 || pi == total - 1)) ctx.report_progress(pi + 1, total);
  }

  ctx.for_each_cell_paragraph([&](int page, docx::Element p) { process_runs(ctx, sweep, p, page, Role::table, -1); });
}

}  // namespace trv
