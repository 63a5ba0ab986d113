#include "engine/text_helpers.h"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "docx/measure.h"
#include "engine/unicode_regex.h"

namespace trv {
namespace {

bool is_decimal_or_digit(char32_t c) {
  const int type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE);
  return type == U_NT_DECIMAL || type == U_NT_DIGIT;
}

// Code points [begin, end) of the text's leading number; begin == end when there is none.
std::pair<std::size_t, std::size_t> serial_number_span(TextView text) {
  static const UnicodeRegex serial(SERIAL_PATTERN);
  const std::size_t offset = leading_white_space_length(text);
  // The pattern consumes only digits and full stops: match on that opening span alone rather
  // than hand the whole paragraph to the regex engine.
  std::size_t end = offset;
  while (end < text.size() && (text[end] == U'.' || u_charType(static_cast<UChar32>(text[end])) == U_DECIMAL_DIGIT_NUMBER))
    ++end;
  const auto m = serial.match_start(text.substr(offset, end - offset));
  if (!m) return {offset, offset};
  return {offset, offset + m->length()};
}

std::vector<UnicodeRegex> compile(const NumberingPattern* first, const NumberingPattern* last) {
  std::vector<UnicodeRegex> out;
  for (; first != last; ++first) out.emplace_back(first->pattern);
  return out;
}

// n / d rounded to the nearest integer, ties to even; d > 0.
long long divide_half_even(long long n, long long d) {
  long long q = n / d, r = n % d;
  if (r < 0) {
    r += d;
    q -= 1;
  }
  if (2 * r > d || (2 * r == d && q % 2 != 0)) ++q;
  return q;
}

// An attribute value that is a whole number in decimal (optional sign, digits only).
std::optional<long long> parse_int(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  const char* first = value->data();
  const char* last = first + value->size();
  if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
  long long n = 0;
  const auto [end, ec] = std::from_chars(first, last, n);
  if (ec != std::errc() || end != last) return std::nullopt;
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
  return n;
}

// A length in twentieths of a point: a whole number, or a universal measure ("21pt").
std::optional<long long> parse_twips(const std::optional<std::string>& value) {
  if (auto n = parse_int(value)) return n;
  if (!value) return std::nullopt;
  const auto measure = docx::universal_measure(*value, docx::LengthUnit::twips);
  if (!measure || *measure < std::numeric_limits<int>::min() || *measure > std::numeric_limits<int>::max())
    return std::nullopt;
  return measure;
}

// Font size in half-points set by an element's own w:rPr/w:sz (a run, a style, the document
// defaults' w:rPrDefault); nothing when unset or unusable.
std::optional<long long> own_size(docx::Element with_rpr) {
  const auto value = with_rpr.child("rPr").child("sz").val();
  auto sz = parse_int(value);
  if (!sz && value) sz = docx::universal_measure(*value, docx::LengthUnit::half_points);
  if (sz && *sz > 0 && *sz <= std::numeric_limits<int>::max()) return sz;
  return std::nullopt;
}

constexpr long long kDefaultHalfPoints = 21;  // 10.5 pt (五号)

long long default_size(const docx::Document& doc) {
  return own_size(doc.styles_root().child("docDefaults").child("rPrDefault")).value_or(kDefaultHalfPoints);
}

// The size the first style of a w:basedOn chain to set one gives; nothing when none does. A
// chain that comes back on itself ends where it would repeat.
std::optional<long long> chain_size(const docx::Document& doc, docx::Element style) {
  std::vector<xmlNode*> seen;
  while (style && std::find(seen.begin(), seen.end(), style.node()) == seen.end()) {
    if (auto sz = own_size(style)) return sz;
    seen.push_back(style.node());
    const auto parent = style.child("basedOn").val();
    if (!parent || parent->empty()) break;
    style = doc.style(*parent);
  }
  return std::nullopt;
}

bool is_style_of_type(docx::Element style, std::string_view type) {
  return style && style.attr("type").value_or("paragraph") == type;
}

// The paragraph style the paragraph's runs inherit from: the one its w:pStyle names, else the
// default paragraph style.
docx::Element paragraph_style(const docx::Document& doc, docx::Element paragraph) {
  const auto id = paragraph.child("pPr").child("pStyle").val();
  if (id && !id->empty()) {
    const docx::Element named = doc.style(*id);
    if (is_style_of_type(named, "paragraph")) return named;
  }
  return doc.default_paragraph_style();
}

// The indent of one level: not set, an unreadable value, or hundredths of a character.
struct IndentReading {
  bool set = false;
  std::optional<int> chars;
};

template <class WidthOf>
IndentReading read_indent(docx::Element ppr, WidthOf half_points) {
  const docx::Element ind = ppr.child("ind");
  if (const auto chars = ind.attr("firstLineChars")) {
    const auto n = parse_int(chars);
    return {true, n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt};
  }
  if (const auto twips = ind.attr("firstLine")) {
    const auto n = parse_twips(twips);
    if (!n) return {true, std::nullopt};
    // twips / (points × 20) × 100 with points = half-points / 2.
    const long long hundredths = divide_half_even(*n * 10, half_points());
    if (hundredths < std::numeric_limits<int>::min() || hundredths > std::numeric_limits<int>::max())
      return {true, std::nullopt};
    return {true, static_cast<int>(hundredths)};
  }
  return {};
}

}  // namespace

// ---- White space -------------------------------------------------------------------------

bool is_white_space(char32_t c) { return c <= 0x10FFFF && u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::size_t leading_white_space_length(TextView text) {
  std::size_t i = 0;
  while (i < text.size() && is_white_space(text[i])) ++i;
  return i;
}

Text strip_leading_whitespace(TextView text) { return Text(text.substr(leading_white_space_length(text))); }

Text strip(TextView text) {
  const std::size_t begin = leading_white_space_length(text);
  std::size_t end = text.size();
  while (end > begin && is_white_space(text[end - 1])) --end;
  return Text(text.substr(begin, end - begin));
}

bool is_blank(TextView text) { return leading_white_space_length(text) == text.size(); }

// ---- Character classes -------------------------------------------------------------------

bool has_chinese(TextView text) {
  for (char32_t c : text)
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
  return false;
}

bool has_english_or_digit(TextView text) {
  for (char32_t c : text)
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return true;
  return false;
}

bool is_western_punctuation(char32_t c) {
  static const std::array<bool, 128> table = [] {
    std::array<bool, 128> t{};
    for (char32_t p : WESTERN_PUNCTUATION) t[p] = true;
    return t;
  }();
  return c < 128 && table[c];
}

// ---- Punctuation -------------------------------------------------------------------------

bool is_serial_number_dot(TextView text, std::size_t position) {
  if (position >= text.size() || text[position] != U'.') return false;
  const auto [begin, end] = serial_number_span(text);
  return position >= begin && position < end;
}

std::vector<std::pair<std::size_t, char32_t>> find_western_punctuation(TextView text) {
  std::vector<std::pair<std::size_t, char32_t>> hits;
  std::optional<std::pair<std::size_t, std::size_t>> serial;  // found on the first full stop
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (!is_western_punctuation(c)) continue;
    if (c == U'.') {
      if (!serial) serial = serial_number_span(text);
      if (i >= serial->first && i < serial->second) continue;
      if (i > 0 && i + 1 < text.size() && is_decimal_or_digit(text[i - 1]) && is_decimal_or_digit(text[i + 1]))
        continue;
    }
    hits.emplace_back(i, c);
  }
  return hits;
}

// ---- Numbering ---------------------------------------------------------------------------

std::optional<std::pair<Text, Text>> check_encoding_format(TextView text) {
  static const std::vector<UnicodeRegex> valid = compile(VALID_PATTERNS.begin(), VALID_PATTERNS.end());
  static const std::vector<UnicodeRegex> invalid = compile(INVALID_PATTERNS.begin(), INVALID_PATTERNS.end());

  const TextView rest = text.substr(leading_white_space_length(text));
  if (rest.empty()) return std::nullopt;
  for (const UnicodeRegex& re : valid)
    if (re.match_start(rest)) return std::nullopt;
  for (std::size_t i = 0; i < invalid.size(); ++i)
    if (auto m = invalid[i].match_start(rest)) return std::make_pair(from_utf8(INVALID_PATTERNS[i].name), m->text());
  return std::nullopt;
}

// ---- First-line indent -------------------------------------------------------------------

long long first_line_char_width(const docx::Document& doc, docx::Element paragraph) {
  for (docx::Element run : docx::runs_of(paragraph)) {
    if (is_blank(docx::run_text(run))) continue;
    if (auto sz = own_size(run)) return *sz;
    const auto char_style = run.child("rPr").child("rStyle").val();
    if (char_style && !char_style->empty()) {
      const docx::Element style = doc.style(*char_style);
      if (is_style_of_type(style, "character"))
        if (auto sz = chain_size(doc, style)) return *sz;
    }
    if (auto sz = chain_size(doc, paragraph_style(doc, paragraph))) return *sz;
    break;
  }
  return default_size(doc);
}

std::optional<int> get_first_line_chars(const docx::Document& doc, docx::Element paragraph) {
  // One width for both levels, worked out only when a w:firstLine needs it.
  std::optional<long long> width;
  const auto half_points = [&] {
    if (!width) width = first_line_char_width(doc, paragraph);
    return *width;
  };
  const docx::Element ppr = paragraph.child("pPr");
  const IndentReading own = read_indent(ppr, half_points);
  if (own.set) return own.chars;

  const auto style_id = ppr.child("pStyle").val();
  if (!style_id || style_id->empty() || !doc.styles_root()) return std::nullopt;
  const docx::Element style = doc.style(*style_id);
  if (!style) return std::nullopt;
  return read_indent(style.child("pPr"), half_points).chars;
}

// ---- Units -------------------------------------------------------------------------------

long long cm_to_emu(double cm) {
  const double emu = cm * static_cast<double>(EMU_PER_CM);
  if (std::isnan(emu)) return 0;
  // 2^63 is exact as a double; anything at or beyond it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (emu >= kLimit) return std::numeric_limits<long long>::max();
  if (emu < -kLimit) return std::numeric_limits<long long>::min();
  return static_cast<long long>(emu);  // truncates toward zero
}

double emu_to_cm(long long emu) {
  // Hundredths of a centimetre are 3600 EMU. Any quotient is below 2^53 and so exact as a
  // double, and one correctly rounded division gives the double nearest to the decimal.
  return static_cast<double>(divide_half_even(emu, EMU_PER_CM / 100)) / 100.0;
}

std::string format_shortest(double value) {
  char buf[512];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string out(buf, ec == std::errc() ? end : buf);
  if (std::isfinite(value) && out.find('.') == std::string::npos) out += ".0";
  return out;
}

}  // namespace trv
