// Checks 14 and 15: the paragraph's own alignment, first-line indent and leading white space
// (14), and its own space before and after (15). Body findings mark the whole paragraph;
// table-cell findings are text findings keyed on the paragraph's first ten characters.
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/checker.h"
#include "engine/checks.h"
#include "engine/text_helpers.h"

namespace trv {

namespace {

constexpr std::size_t kKeywordLength = 10;

struct AlignmentName {
  const char* jc;
  const char* name;
};

// Names of the w:jc values other than left. "start" is left in a left-to-right paragraph and
// is accepted like left; "end" is its right-aligned counterpart.
constexpr AlignmentName kAlignmentNames[] = {
    {"center", "居中"},
    {"right", "右对齐"},
    {"end", "右对齐"},
    {"both", "两端对齐"},
    {"justify", "两端对齐"},
    {"distribute", "分散对齐"},
    {"lowKashida", "阿拉伯文两端对齐（低）"},
    {"mediumKashida", "阿拉伯文两端对齐（中）"},
    {"highKashida", "阿拉伯文两端对齐（高）"},
    {"thaiDistribute", "泰文分散对齐"},
    {"numTab", "数字制表位对齐"},
};

// "对齐方式为{name}，要求左对齐" when the paragraph sets an alignment other than left; a value
// outside the format's list is named as it is written.
std::optional<std::string> alignment_issue(docx::Element paragraph) {
  const auto jc = paragraph.child("pPr").child("jc").val();
  if (!jc || *jc == "left" || *jc == "start") return std::nullopt;
  std::string name = *jc;
  for (const AlignmentName& known : kAlignmentNames)
    if (*jc == known.jc) name = known.name;
  return "对齐方式为" + name + "，要求左对齐";
}

// The w:jc a paragraph is laid out with: its own, else the nearest along its style's w:basedOn
// chain, else left. Read only where the settings name roles; before, only a paragraph's own
// alignment was judged, and a file without roles is judged so still.
class StyleAlignments {
 public:
  explicit StyleAlignments(const docx::Document& doc) : doc_(doc) {}

  std::string effective(docx::Element paragraph) {
    const docx::Element ppr = paragraph.child("pPr");
    if (auto jc = ppr.child("jc").val()) return *jc;
    const std::string id =
        ppr.child("pStyle").val().value_or(doc_.default_paragraph_style().attr("styleId").value_or(""));
    auto it = by_style_.find(id);
    if (it != by_style_.end()) return it->second;
    std::string found = "left";
    std::string next = id;
    for (int depth = 0; depth < 16 && !next.empty(); ++depth) {
      const docx::Element style = doc_.style(next);
      if (!style) break;
      if (auto jc = style.child("pPr").child("jc").val()) {
        found = *jc;
        break;
      }
      next = style.child("basedOn").val().value_or("");
    }
    return by_style_.emplace(id, found).first->second;
  }

 private:
  const docx::Document& doc_;
  std::map<std::string, std::string> by_style_;
};

// "对齐方式为居中，要求左对齐或两端对齐" when the paragraph's alignment is not one the role allows.
std::optional<std::string> role_alignment_issue(const std::string& jc, const RoleRules& rules) {
  const unsigned bit = alignment_bit(jc);
  if (bit & rules.alignments) return std::nullopt;
  std::string name = jc;
  for (const AlignmentName& known : kAlignmentNames)
    if (jc == known.jc) name = known.name;
  if (bit == kAlignLeft) name = "左对齐";
  return "对齐方式为" + name + "，要求" + rules.alignment_requirement;
}

// Hundredths of a character as characters, with up to two decimals and no trailing zeros:
// 165 "1.65", 210 "2.1", 300 "3", -150 "-1.5". Never rounded, so that an indent that is not
// two characters never reads "2".
std::string characters_text(int hundredths) {
  const long long magnitude = std::llabs(static_cast<long long>(hundredths));
  std::string out = (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100);
  if (const long long fraction = magnitude % 100; fraction != 0) {
    out += fraction < 10 ? ".0" : ".";
    out += std::to_string(fraction % 10 == 0 ? fraction / 10 : fraction);
  }
  return out;
}

std::string one_decimal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// Only a space, an ideographic space or a tab counts; U+00A0 and the like do not.
bool starts_with_white_space(const Text& text) {
  return !text.empty() && (text[0] == U' ' || text[0] == U'\u3000' || text[0] == U'\t');
}

// The issues of check 15 joined by "、"; empty when the paragraph sets no space before or after.
std::string spacing_issues(docx::Element paragraph) {
  const docx::Element spacing = paragraph.child("pPr").child("spacing");
  std::string issues;
  const auto before = twips_attr(spacing, "before");
  if (before && *before > 0) issues += "段前间距" + one_decimal(static_cast<double>(*before) / 20.0) + "磅";
  const auto after = twips_attr(spacing, "after");
  if (after && *after > 0)
    issues += (issues.empty() ? "" : "、") + std::string("段后间距") + one_decimal(static_cast<double>(*after) / 20.0) + "磅";
  return issues;
}

Text first_chars(const Text& text) { return text.substr(0, kKeywordLength); }

// The excerpt of a layout finding: the paragraph's first fifteen characters, "..." when longer.
Text opening_excerpt(const Text& text) { return extract_context(text, TextView(text).substr(0, kKeywordLength), 0); }

}  // namespace

void check_alignment(CheckContext& ctx) {
  const auto& paragraphs = ctx.document().paragraphs();
  const auto& texts = ctx.document().paragraph_texts();
  StyleAlignments alignments(ctx.document());
  auto alignment_of = [&](docx::Element p, const RoleRules& rules) {
    return rules.alignment_through_style ? role_alignment_issue(alignments.effective(p), rules) : alignment_issue(p);
  };
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const Text& text = texts[i];
    if (is_blank(text)) continue;
    const int index = static_cast<int>(i);
    const RoleRules& rules = ctx.rules(ctx.body_role(index));
    std::vector<std::string> issues;
    if (auto issue = alignment_of(paragraphs[i], rules)) issues.push_back(std::move(*issue));
    const auto indent = rules.first_line_indent ? get_first_line_chars(ctx.document(), paragraphs[i]) : std::nullopt;
    if (indent && *indent != *rules.first_line_indent)
      issues.push_back("首行缩进" + characters_text(*indent) + "字符，要求" + characters_text(*rules.first_line_indent) +
                       "字符");
    if (starts_with_white_space(text)) issues.push_back("段落开头存在空格/制表符");
    if (issues.empty()) continue;
    std::string desc = to_utf8(rules.label) + issues[0];
    for (std::size_t k = 1; k < issues.size(); ++k) desc += "；" + issues[k];
    ctx.add(14, ctx.paragraph_page(index), opening_excerpt(text), T(desc), false, {}, index);
  }

  // Table cells are examined for their alignment only.
  const RoleRules& table_rules = ctx.rules(Role::table);
  ctx.for_each_cell_paragraph([&](int page, docx::Element p) {
    const auto issue = alignment_of(p, table_rules);
    if (!issue) return;
    const Text text = docx::paragraph_text(p);
    if (is_blank(text)) return;
    ctx.add(14, page, opening_excerpt(text), T("表格内：" + *issue), true, first_chars(text));
  });
}

void check_paragraph_spacing(CheckContext& ctx) {
  if (ctx.options().layout.paragraph_spacing_allowed) return;
  const auto& paragraphs = ctx.document().paragraphs();
  const auto& texts = ctx.document().paragraph_texts();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const std::string issues = spacing_issues(paragraphs[i]);
    if (issues.empty() || is_blank(texts[i])) continue;
    const int index = static_cast<int>(i);
    ctx.add(15, ctx.paragraph_page(index), opening_excerpt(texts[i]), T("存在段落间距：" + issues + "，要求段前段后均为0"), false,
         {}, index);
  }

  ctx.for_each_cell_paragraph([&](int page, docx::Element p) {
    const std::string issues = spacing_issues(p);
    if (issues.empty()) return;
    const Text text = docx::paragraph_text(p);
    if (is_blank(text)) return;
    ctx.add(15, page, opening_excerpt(text), T("表格内存在段落间距：" + issues), true, first_chars(text));
  });
}

}  // namespace trv
