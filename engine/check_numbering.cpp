// Checks 17 and 18: the number that opens a paragraph. Check 17 reports numbering forms other
// than 一、, 1、 and 1.1; check 18 reports a heading whose number is followed by a space.
// Both excerpts start at the beginning of the paragraph text, leading white space included.
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

#include <unicode/uchar.h>

#include "engine/checker.h"
#include "engine/checks.h"
#include "engine/run_format.h"
#include "engine/text_helpers.h"
#include "engine/unicode_regex.h"

namespace trv {

namespace {

constexpr std::size_t kShortTitleLength = 40;

// Title numbers, tried in this order on the text without its leading white space; group 1 is
// the number. A multi-level number comes before "digits and a dot", so 1.1. reads as 1.1.
const std::array<UnicodeRegex, 4>& title_number_patterns() {
  static const std::array<UnicodeRegex, 4> patterns = {
      UnicodeRegex(R"re(^([一二三四五六七八九十百千零两]+、))re"),
      UnicodeRegex(R"re(^(\d+、))re"),
      UnicodeRegex(R"re(^(\d+(?:\.\d+)+))re"),
      UnicodeRegex(R"re(^(\d+\.))re"),
  };
  return patterns;
}

// Every title-number pattern begins with a Chinese numeral or a decimal digit; any other first
// character rules them all out without running them.
bool may_open_title_number(char32_t c) {
  static constexpr TextView kNumerals = U"一二三四五六七八九十百千零两";
  return kNumerals.find(c) != TextView::npos || u_isdigit(static_cast<UChar32>(c));
}

bool may_be_in_title_number(char32_t c) { return may_open_title_number(c) || c == U'、' || c == U'.'; }

// Every accepted and every forbidden numbering form begins with one of these characters, so a
// paragraph that opens with anything else has no numbering to judge.
bool may_open_numbering(char32_t c) {
  static constexpr TextView kOpeners = U"一二三四五六七八九十百千（(第";
  return kOpeners.find(c) != TextView::npos || u_isdigit(static_cast<UChar32>(c)) || (c >= U'A' && c <= U'Z') ||
         (c >= U'a' && c <= U'z') || (c >= U'\u2460' && c <= U'\u246E') || (c >= U'\u2160' && c <= U'\u2169') ||
         (c >= U'\u2170' && c <= U'\u2179');
}

// Every character that any numbering form, accepted or forbidden, can consist of.
bool may_be_in_numbering(char32_t c) {
  static constexpr TextView kMarks = U"、.．)）章节部分条款项";
  return may_open_numbering(c) || kMarks.find(c) != TextView::npos;
}

// The number patterns look at nothing past their own match, and no match reaches past the
// first character that none of them can consume; so the text up to that character is judged
// exactly as the whole paragraph would be, without handing long paragraphs to the matcher.
std::size_t numbering_span_end(TextView text, std::size_t from, bool (*may_contain)(char32_t)) {
  std::size_t end = from;
  while (end < text.size() && may_contain(text[end])) ++end;
  return end;
}

// The numbering finding of one paragraph, as check_encoding_format judges it; none for blank text.
std::optional<std::pair<Text, Text>> numbering_of(const Text& text) {
  const std::size_t lead = leading_white_space_length(text);
  if (lead >= text.size() || !may_open_numbering(text[lead])) return std::nullopt;
  return check_encoding_format(TextView(text).substr(0, numbering_span_end(text, lead, may_be_in_numbering)));
}

bool is_title_space(char32_t c) { return c == U' ' || c == U'\u3000' || c == U'\t'; }

// A style whose name holds "heading" in any letter case, or 标题.
bool is_heading_style(docx::Element style) {
  std::string name = style.child("name").val().value_or("");
  if (name.find("标题") != std::string::npos) return true;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find("heading") != std::string::npos;
}

// Short text, a heading style, or a bold run (white-space runs included) make a paragraph a
// title candidate; the cheaper tests come first.
bool is_title_candidate(const docx::Document& doc, docx::Element paragraph, std::size_t stripped_length) {
  if (stripped_length <= kShortTitleLength) return true;
  const ParagraphStyle style = read_paragraph_style(doc, paragraph);
  if (style.style && is_heading_style(style.style)) return true;
  for (docx::Element run : docx::runs_of(paragraph))
    if (get_effective_bold(run, style)) return true;
  return false;
}

}  // namespace

void check_encoding(CheckContext& ctx) {
  static const Text kUsed = T("使用了「"), kTableUsed = T("表格内使用了「"), kClose = T("」：");
  static const Text kRequired = T("，要求使用一、/1、/1.1格式");

  const auto& texts = ctx.document().paragraph_texts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Text& text = texts[i];
    const auto found = numbering_of(text);
    if (!found) continue;
    const auto& [name, matched] = *found;
    const int index = static_cast<int>(i);
    ctx.add(17, ctx.paragraph_page(index), extract_context(text, matched, 0), kUsed + name + kClose + matched + kRequired, true,
         matched, index);
  }

  ctx.for_each_cell_paragraph([&](int page, docx::Element p) {
    const Text text = docx::paragraph_text(p);
    const auto found = numbering_of(text);
    if (!found) return;
    const auto& [name, matched] = *found;
    ctx.add(17, page, extract_context(text, matched, 0), kTableUsed + name + kClose + matched, true, matched);
  });
}

void check_title_space(CheckContext& ctx) {
  static const Text kOpen = T("标题序号「");
  static const Text kRest = T("」与标题文字之间存在空格，要求序号后直接接文字");

  const auto& paragraphs = ctx.document().paragraphs();
  const auto& texts = ctx.document().paragraph_texts();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const Text& text = texts[i];
    const std::size_t lead = leading_white_space_length(text);
    if (lead >= text.size()) continue;  // blank
    const TextView stripped = TextView(text).substr(lead);
    if (!may_open_title_number(stripped[0])) continue;

    // The first pattern that matches decides, whether or not a space follows its number.
    const TextView number_span = stripped.substr(0, numbering_span_end(stripped, 0, may_be_in_title_number));
    for (const UnicodeRegex& pattern : title_number_patterns()) {
      const auto match = pattern.match_start(number_span);
      if (!match) continue;
      const RegexGroup& number = match->group(1);
      const std::size_t after = number.position + number.length;
      if (after < stripped.size() && is_title_space(stripped[after]) &&
          is_title_candidate(ctx.document(), paragraphs[i], stripped.size())) {
        const Text keyword = number.text + stripped[after];
        const int index = static_cast<int>(i);
        ctx.add(18, ctx.paragraph_page(index), extract_context(text, keyword, 0), kOpen + number.text + kRest, true, keyword,
             index);
      }
      break;
    }
  }
}

}  // namespace trv
