/*
 * Converts between the text that option fields show and the values the check settings hold. The
 * parsers accept surrounding white space and full-width digits, split sensitive-word lists, and
 * read font-size and line-spacing labels. The formatters write values back as the labels the
 * widgets list, so that a loaded setting selects its entry. unreadable_value_message runs the same
 * number parsers over typed values and names the first one that fails, so an action can be refused
 * before it starts.
 */
#include "app/gui/option_values.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engine/check_model.h"
#include "engine/text_helpers.h"

namespace trv::gui {

namespace {

// `text` stripped of Unicode white space, full-width digits turned into ASCII ones. Other
// characters outside ASCII are kept, so that they fail the ASCII grammars below.
std::string normalized(std::string_view text) {
  // For example, " １２.５ " becomes "12.5"; a full-width minus or point is kept and then fails the
  // grammar.
  Text t = strip(from_utf8(text));
  for (char32_t& c : t) {
    if (c >= U'０' && c <= U'９') c = U'0' + (c - U'０');
  }
  return to_utf8(t);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The count of consecutive ASCII digits starting at pos; 0 when pos is at or past the end.
std::size_t digits_at(const std::string& s, std::size_t pos) {
  std::size_t end = pos;
  while (end < s.size() && is_digit(s[end])) ++end;
  return end - pos;
}

}  // namespace

// Full-width semicolons and ASCII spaces both act as separators, and empty pieces are dropped, so
// "甲；乙 丙;;" gives three words. The loop runs while start <= size so that the last piece is taken;
// start then becomes size + 1.
std::vector<Text> parse_sensitive_words(std::string_view field_text) {
  std::vector<Text> words;
  Text text = strip(from_utf8(field_text));
  if (text.empty()) return words;
  for (char32_t& c : text) {
    if (c == U'；' || c == U' ') c = U';';
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(U';', start);
    if (end == Text::npos) end = text.size();
    Text word = strip(TextView(text).substr(start, end - start));
    if (!word.empty()) words.push_back(std::move(word));
    start = end + 1;
  }
  return words;
}

// Spaces join the words, and parse_sensitive_words reads them back as separators. No parsed word
// can hold a space, so the list survives a round trip.
std::string join_sensitive_words(const std::vector<Text>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += to_utf8(words[i]);
  }
  return out;
}

// The grammar is an optional sign, digits, optional "." with digits, and an optional exponent,
// with at least one digit before or after the point. So "+.5" gives 0.5, while "1e", "." and "1,5"
// give nothing.
std::optional<double> parse_number(std::string_view text) {
  const std::string s = normalized(text);
  std::size_t pos = 0;
  bool negative = false;
  // The sign is kept out of `number` and applied at the end, because from_chars takes no '+'.
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  const std::size_t whole = digits_at(s, pos);
  std::string number = s.substr(pos, whole);
  pos += whole;
  std::size_t fraction = 0;
  if (pos < s.size() && s[pos] == '.') {
    fraction = digits_at(s, pos + 1);
    number += s.substr(pos, fraction + 1);
    pos += fraction + 1;
  }
  if (whole == 0 && fraction == 0) return std::nullopt;
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    std::size_t exp = pos + 1;
    if (exp < s.size() && (s[exp] == '+' || s[exp] == '-')) ++exp;
    const std::size_t exp_digits = digits_at(s, exp);
    if (exp_digits == 0) return std::nullopt;
    number += s.substr(pos, exp + exp_digits - pos);
    pos = exp + exp_digits;
  }
  if (pos != s.size()) return std::nullopt;
  // `number` holds at least one digit here, since the check above returned on none.
  if (number.front() == '.') number.insert(number.begin(), '0');
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return negative ? -value : value;
}

// Takes only an optional sign and ASCII digits, so "+12" and "１２" give 12 while "1.0" and "" give
// nothing. A value outside int makes from_chars report an error, which also gives nothing.
std::optional<int> parse_whole_number(std::string_view text) {
  const std::string s = normalized(text);
  const bool signed_ = !s.empty() && (s[0] == '+' || s[0] == '-');
  const std::size_t digits = s.size() - (signed_ ? 1 : 0);
  if (digits == 0 || digits_at(s, signed_ ? 1 : 0) != digits) return std::nullopt;
  // from_chars takes a minus sign but no plus sign.
  const char* begin = s.data() + (signed_ && s[0] == '+' ? 1 : 0);
  const char* end = s.data() + s.size();
  int value = 0;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Reads the points between the first "(" and any later "(", with "pt)" removed: "四号(14pt)" gives
// 14. A label with no "(" or an unreadable number gives 14.
double parse_font_size(std::string_view text) {
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos) return 14.0;
  std::string_view part = text.substr(open + 1);
  part = part.substr(0, part.find('('));
  std::string rest(part);
  for (std::size_t at; (at = rest.find("pt)")) != std::string::npos;) rest.erase(at, 3);
  return parse_number(rest).value_or(14.0);
}

// Blank or unreadable text gives 0, which page_number_text turns back into blank.
int parse_page_number(std::string_view text) { return parse_whole_number(text).value_or(0); }

double parse_margin(std::string_view text, double fallback) { return parse_number(text).value_or(fallback); }

// For "其他磅数", the typed points get "磅" appended; unreadable text gives "30磅". Any other choice is
// kept as it is.
std::string collect_line_spacing(const std::string& choice, std::string_view custom) {
  if (choice != "其他磅数") return choice;
  const auto points = parse_number(custom);
  return points ? fraction_text(*points) + "磅" : "30磅";
}

std::string fraction_text(double value) { return format_shortest(value); }

std::string font_size_text(double points) {
  // Written as the size list writes its entries ("四号(14pt)"), so that the box shows the
  // entry the user picked.
  char number[32];
  // %g drops trailing zeros, so 14 gives "14" and 10.5 gives "10.5".
  std::snprintf(number, sizeof number, "%g", points);
  return std::string(font_size_name(points)) + "(" + number + "pt)";
}

std::string page_number_text(int page) { return page == 0 ? std::string() : std::to_string(page); }

// A value ending in 磅 maps to the custom choice with the bytes of 磅 removed, so "30磅" gives
// {"其他磅数", "30"}. A value found among `options` is shown as it is, and any other value falls back
// to "1.5倍".
LineSpacingView line_spacing_view(const std::string& line_spacing, const std::vector<std::string>& options) {
  static const std::string kPoints = "磅";
  const bool points = line_spacing.size() >= kPoints.size() &&
                      line_spacing.compare(line_spacing.size() - kPoints.size(), kPoints.size(), kPoints) == 0;
  if (points) {
    std::string custom = line_spacing;
    for (std::size_t at; (at = custom.find(kPoints)) != std::string::npos;) custom.erase(at, kPoints.size());
    return {"其他磅数", custom};
  }
  if (std::find(options.begin(), options.end(), line_spacing) != options.end()) return {line_spacing, std::nullopt};
  return {"1.5倍", std::nullopt};
}

// A set whose highest number is above 17 is returned unchanged, and so is an empty set. Any other
// set is read as the older numbering: 3 is added, and every number from 3 up moves up by one, so
// {1, 3, 17} becomes {1, 3, 4, 18}.
std::set<int> renumber_older_checks(const std::set<int>& checks) {
  if (checks.empty() || *checks.rbegin() > 17) return checks;
  std::set<int> renumbered{3};
  for (int n : checks) renumbered.insert(n >= 3 ? n + 1 : n);
  return renumbered;
}

// Answers the message for the first unreadable value only. A whole-number field may be left blank,
// but a number field may not, since empty text fails parse_number.
std::optional<std::string> unreadable_value_message(const std::vector<TypedValue>& values, const std::string& action) {
  for (const auto& value : values) {
    if (value.whole) {
      if (parse_whole_number(value.text) || value.text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      return value.field + "填写的「" + value.text + "」不是有效的页码（应为整数，或留空），请改正后再" + action + "。";
    }
    if (parse_number(value.text)) continue;
    return value.field + "填写的「" + value.text + "」不是有效的数字，请改正后再" + action + "。";
  }
  return std::nullopt;
}

}  // namespace trv::gui
