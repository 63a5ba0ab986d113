// Checks 14 and 15: the paragraph's own alignment, first-line indent and leading white space
// (14), and its own space before and after (15). Body findings mark the whole paragraph;
// table-cell findings are text findings keyed on the paragraph's first ten characters.
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/checker.h"
#include "engine/checks.h"
#include "engine/text_helpers.h"

namespace trv {

namespace {

constexpr std::size_t kKeywordLength = 10;
constexpr int kRequiredIndent = 200;  // hundredths of a character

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
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const Text& text = texts[i];
    if (is_blank(text)) continue;
    std::vector<std::string> issues;
    if (auto issue = alignment_issue(paragraphs[i])) issues.push_back(std::move(*issue));
    const auto indent = get_first_line_chars(ctx.document(), paragraphs[i]);
    if (indent && *indent != kRequiredIndent)
      issues.push_back("首行缩进" + characters_text(*indent) + "字符，要求2字符");
    if (starts_with_white_space(text)) issues.push_back("段落开头存在空格/制表符");
    if (issues.empty()) continue;
    std::string desc = issues[0];
    for (std::size_t k = 1; k < issues.size(); ++k) desc += "；" + issues[k];
    const int index = static_cast<int>(i);
    ctx.add(14, ctx.paragraph_page(index), opening_excerpt(text), T(desc), false, {}, index);
  }

  // Table cells are examined for their alignment only.
  ctx.for_each_cell_paragraph([&](int page, docx::Element p) {
    const auto issue = alignment_issue(p);
    if (!issue) return;
    const Text text = docx::paragraph_text(p);
    if (is_blank(text)) return;
    ctx.add(14, page, opening_excerpt(text), T("表格内：" + *issue), true, first_chars(text));
  });
}

void check_paragraph_spacing(CheckContext& ctx) {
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
