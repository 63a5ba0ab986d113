// The rules by which the check panel's texts become option values and back: sensitive words,
// numbers typed by the user, the font-size entry, the line spacing and the renumbering of
// check sets saved by the older layout of seventeen checks. Pure functions, no widgets.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docx/text.h"

namespace trv::gui {

// The words of the sensitive-word field. Only the space U+0020, ";" and "；" separate words;
// every piece is stripped of Unicode white space (U+3000 and line breaks included) and empty
// pieces are dropped. A tab, a line break or an ideographic space inside a word stays in it.
std::vector<Text> parse_sensitive_words(std::string_view field_text);
// The words joined by single spaces, as the field shows them.
std::string join_sensitive_words(const std::vector<Text>& words);

// An optionally signed decimal number with an optional fractional part and an optional
// exponent, white space at both ends allowed; full-width digits count as digits. No "inf",
// "nan" or digit separators. std::nullopt for anything else.
std::optional<double> parse_number(std::string_view text);
// An optionally signed run of digits (full-width ones too), white space at both ends allowed.
// std::nullopt for anything else, and for a value outside the range of int.
std::optional<int> parse_whole_number(std::string_view text);

// The points of a font-size entry such as "五号(10.5pt)": the text between the first "(" and a
// second "(" (or the end), every "pt)" removed. 14.0 without a "(" or when that is no number.
double parse_font_size(std::string_view text);
// A chart page: 0 for empty or white-space-only text and for text that is not a whole number.
int parse_page_number(std::string_view text);
// A margin in centimetres; `fallback` for text that is not a number. No range check.
double parse_margin(std::string_view text, double fallback);
// The line-spacing option from the drop-down list's choice and the custom entry: the choice
// itself, or for "其他磅数" the custom points as a fractional number followed by "磅" ("30磅"
// when the entry holds no number).
std::string collect_line_spacing(const std::string& choice, std::string_view custom);

// A value typed into the check panel, with the name the user knows its field by.
struct TypedValue {
  std::string field;   // "页边距（上）", "行距磅数", …
  std::string text;    // as typed
  bool whole = false;  // a page number: a whole number, or empty for "not set"
};
// The refusal for the first value that cannot be read, naming its field and its text, and
// ending with "请改正后再{action}。"; std::nullopt when every value can be read.
std::optional<std::string> unreadable_value_message(const std::vector<TypedValue>& values, const std::string& action);

// A fractional number in its shortest form that reads back the same, with at least one digit
// after the point: 2.0, 2.5, 10.5.
std::string fraction_text(double value);
// "{name}({points}pt)": the name of the first font-size row within 0.1 point ("四号" when
// none is), and the record's own points as a fractional number: 14.0 gives "四号(14.0pt)".
std::string font_size_text(double points);
// Empty for 0 (not set), else the decimal number.
std::string page_number_text(int page);

// What the line-spacing widgets show for an option value.
struct LineSpacingView {
  std::string choice;                 // the drop-down list's text
  std::optional<std::string> custom;  // the custom entry's new text; absent: it keeps its own
};
// "…磅" chooses "其他磅数" with every "磅" removed for the entry; one of `options` is chosen
// as it is; anything else chooses "1.5倍".
LineSpacingView line_spacing_view(const std::string& line_spacing, const std::vector<std::string>& options);

// A check set saved by the older layout of seventeen checks (not empty, highest number 17 or
// less) in today's numbers: 1 and 2 stay, 3 to 17 move one up, and 3 (paper orientation) is
// added. Any other set is returned as it is.
std::set<int> renumber_older_checks(const std::set<int>& checks);

}  // namespace trv::gui
