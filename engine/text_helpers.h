// Character classes, the Western-punctuation finder, the numbering-format classifier, the
// first-line indent reader and the centimetre/EMU conversions that several checks share.
// Positions and lengths count code points from 0; white space is Unicode white space
// (U+3000 ideographic space, U+00A0 and the tab included).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/document.h"
#include "docx/text.h"
#include "docx/xml.h"

namespace trv {

// The 29 ASCII punctuation characters other than '-', '/' and '_'.
inline constexpr std::u32string_view WESTERN_PUNCTUATION = U"!\"#$%&'()*+,.:;<=>?@[\\]^`{|}~";

// A leading number: 1, 1., 1.2, 1.2.3, 1.2.3. (`\d` is any decimal digit).
inline constexpr std::string_view SERIAL_PATTERN = R"re(^(\d+(\.\d+)*\.?))re";

// A numbering format: an expression matched at the start of a text, and its name (UTF-8).
struct NumberingPattern {
  std::string_view pattern;
  std::string_view name;
};

// Accepted numbering, tried in this order.
inline constexpr std::array<NumberingPattern, 3> VALID_PATTERNS = {{
    {R"re(^[一二三四五六七八九十百千]+、)re", "一级中文编号"},
    {R"re(^\d+、)re", "二级阿拉伯编号"},
    {R"re(^\d+(\.\d+)+)re", "多级数字编号"},
}};

// Forbidden numbering, tried in this order; the first that matches names the finding.
inline constexpr std::array<NumberingPattern, 11> INVALID_PATTERNS = {{
    {R"re(^[A-Z][、.．\)])re", "大写字母编号"},
    {R"re(^[a-z][、.．\)])re", "小写字母编号"},
    {R"re(^（[一二三四五六七八九十百千]+）)re", "括号中文编号"},
    {R"re(^\([一二三四五六七八九十百千]+\))re", "半角括号中文编号"},
    {R"re(^\d+[）\)])re", "右括号数字编号"},
    {R"re(^[①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮])re", "带圈数字编号"},
    {R"re(^[ⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹ]+[、.．\)]?)re", "小写罗马编号"},
    {R"re(^[ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ]+[、.．\)]?)re", "大写罗马编号"},
    {R"re(^\(\d+\))re", "半角括号数字编号"},
    {R"re(^（\d+）)re", "全角括号数字编号"},
    {R"re(^第[一二三四五六七八九十百千\d]+[章节部分条款项])re", "第X章/节编号"},
}};

// ---- White space -------------------------------------------------------------------------

// Unicode White_Space (space, tab, line breaks, U+00A0, U+3000 …).
bool is_white_space(char32_t c);
// Number of white-space characters at the start of `text`.
std::size_t leading_white_space_length(TextView text);
// `text` without its leading white space.
Text strip_leading_whitespace(TextView text);
// `text` without white space at either end.
Text strip(TextView text);
// True when `text` is empty or white space only.
bool is_blank(TextView text);

// ---- Character classes -------------------------------------------------------------------

// True when a code point lies in U+4E00–U+9FFF, U+3000–U+303F or U+FF00–U+FFEF (extension
// ideographs and curly quotation marks do not count).
bool has_chinese(TextView text);
// True when the text holds an ASCII letter or an ASCII digit (full-width forms do not count).
bool has_english_or_digit(TextView text);
bool is_western_punctuation(char32_t c);

// ---- Punctuation -------------------------------------------------------------------------

// True when `position` holds a full stop inside the text's leading number (SERIAL_PATTERN
// after the leading white space); false outside the text.
bool is_serial_number_dot(TextView text, std::size_t position);

// Every Western punctuation character as (position, character), in text order, except
// numbering dots and decimal points (a full stop, not first or last, with a character of
// numeric type Decimal or Digit on both sides: 3.5, ３.５, ².①).
std::vector<std::pair<std::size_t, char32_t>> find_western_punctuation(TextView text);

// ---- Numbering ---------------------------------------------------------------------------

// After the leading white space: nothing when the text is blank or starts with an accepted
// numbering; otherwise the name of the first forbidden format that matches at the start and
// the text it matched (（一）, 1), 第三章); nothing when no format matches (1. is accepted).
std::optional<std::pair<Text, Text>> check_encoding_format(TextView text);

// ---- First-line indent -------------------------------------------------------------------

// The paragraph's first-line indent in hundredths of a character (200 is two characters),
// from its own w:pPr/w:ind, else from the w:ind of the style named by its w:pStyle; absent
// when neither sets one, when the named style does not exist, or when a value read is not a
// whole number (w:firstLine may also be a universal measure such as "21pt").
// w:firstLineChars is taken as it is; a w:firstLine alone (twentieths of a point) is divided
// by first_line_char_width, the same for both levels, and rounded to the nearest hundredth,
// ties to even.
std::optional<int> get_first_line_chars(const docx::Document& doc, docx::Element paragraph);

// The width of one character of a first-line indent, in half-points: the font size Word shows
// the paragraph's text in, that of its first direct run with text that is not blank — the
// run's own w:sz, else its character style's (w:rStyle and its w:basedOn chain), else its
// paragraph style's (w:pStyle, or the default paragraph style, and its w:basedOn chain), else
// the document defaults', else 10.5 pt. A paragraph without such a run: the document
// defaults', else 10.5 pt.
long long first_line_char_width(const docx::Document& doc, docx::Element paragraph);

// ---- Units -------------------------------------------------------------------------------

inline constexpr long long EMU_PER_CM = 360000;
inline constexpr long long EMU_PER_TWIP = 635;

// Centimetres times 360000, truncated toward zero (2.8 gives 1007999, as the double product
// falls just short). Not-a-number gives 0; values beyond the range of long long are clamped.
long long cm_to_emu(double cm);
// EMU to centimetres rounded to two decimals, ties to the even last digit, computed exactly on
// the integer (7560310 gives 21.0). The result is the double nearest to that decimal.
double emu_to_cm(long long emu);
// A length in twentieths of a point (page set-up) as EMU.
constexpr long long twips_to_emu(long long twips) { return twips * EMU_PER_TWIP; }

// The shortest decimal form that reads back as the same double, in fixed notation, with at
// least one digit after the point: 21.0, 29.7, 27.94, 1.25. Not-a-number and infinities give
// "nan", "inf", "-inf".
std::string format_shortest(double value);

}  // namespace trv
