/*
 * Edits paragraph text at offsets counted across the text-bearing children of its runs, and finds
 * the spans such edits target: the space after a heading number, and western punctuation to turn
 * full-width. piece_of decides how much each run child adds to the text. for_each_piece turns that
 * into running offsets, and both the erase and the replace functions work from those offsets.
 */
#include "output/fix_text.h"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include "engine/text_helpers.h"
#include "engine/unicode_regex.h"
#include "output/wml_edit.h"

namespace trv {

using docx::Element;

namespace {

// What one child of a run adds to the paragraph's text, as docx::append_run_text reads it.
enum class Piece { none, t, tab, other };

// A w:t adds its text length, and a tab or ptab adds one. A br adds one only with no type or type
// textWrapping, so page and column breaks add nothing.
Piece piece_of(Element c, std::size_t& length) {
  length = 0;
  if (c.ns() != docx::kW) return Piece::none;
  const std::string_view name = c.local_name();
  if (name == "t") {
    length = wml::t_text(c).size();
    return Piece::t;
  }
  if (name == "tab" || name == "ptab") {
    length = 1;
    return Piece::tab;
  }
  if (name == "br") {
    const auto type = c.attr("type");
    if (type && *type != "textWrapping") return Piece::none;
    length = 1;
    return Piece::other;
  }
  if (name == "cr" || name == "noBreakHyphen") {
    length = 1;
    return Piece::other;
  }
  return Piece::none;
}

// Calls visit(child, piece, start, length) for every text-bearing child of the paragraph's runs,
// in text order, until it answers false.
template <class Visit>
void for_each_piece(Element paragraph, Visit&& visit) {
  std::size_t position = 0;
  std::vector<Element> runs;
  // Only direct runs and runs one level inside hyperlinks are read; runs inside other wrappers add
  // nothing to the offsets.
  paragraph.for_each_child([&](Element c) {
    if (c.is("r")) runs.push_back(c);
    else if (c.is("hyperlink"))
      c.for_each_child([&](Element r) {
        if (r.is("r")) runs.push_back(r);
      });
  });
  for (Element run : runs) {
    std::vector<Element> children;
    // Children are collected first so that the visitor may remove the element it is handed.
    run.for_each_child([&](Element c) { children.push_back(c); });
    for (Element c : children) {
      std::size_t length = 0;
      const Piece piece = piece_of(c, length);
      if (piece == Piece::none) continue;
      if (!visit(c, piece, position, length)) return;
      position += length;
    }
  }
}

}  // namespace

bool erase_paragraph_text(Element paragraph, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  // First see that everything in the range can go, then take it out.
  bool possible = true;
  // The first pass refuses the whole erase when a break, carriage return or non-breaking hyphen
  // overlaps [from, to); tabs may go.
  for_each_piece(paragraph, [&](Element, Piece piece, std::size_t start, std::size_t length) {
    if (start >= to) return false;
    if (start + length > from && piece == Piece::other) possible = false;
    return possible;
  });
  if (!possible) return false;
  std::vector<std::pair<Element, std::pair<std::size_t, std::size_t>>> cuts;  // element, [begin, end) inside it
  for_each_piece(paragraph, [&](Element c, Piece, std::size_t start, std::size_t length) {
    if (start >= to) return false;
    if (start + length > from)
      cuts.push_back({c, {std::max(from, start) - start, std::min(to, start + length) - start}});
    return true;
  });
  for (const auto& [e, span] : cuts) {
    // Tabs are removed whole. A w:t keeps what lies outside the span, even when that leaves it
    // empty.
    if (!e.is("t")) {
      wml::remove(e.node());
      continue;
    }
    Text t = wml::t_text(e);
    t.erase(span.first, span.second - span.first);
    wml::set_t_text(e, t);
  }
  return !cuts.empty();
}

// `at` must be sorted by offset, since the cursor only moves forward. Offsets that fall on a tab
// or break are passed over and not counted.
int replace_paragraph_chars(Element paragraph, const std::vector<std::pair<std::size_t, char32_t>>& at) {
  if (at.empty()) return 0;
  int replaced = 0;
  std::size_t next = 0;
  for_each_piece(paragraph, [&](Element c, Piece piece, std::size_t start, std::size_t length) {
    if (piece != Piece::t) {
      while (next < at.size() && at[next].first < start + length) ++next;
      return next < at.size();
    }
    if (next < at.size() && at[next].first < start + length) {
      Text t = wml::t_text(c);
      while (next < at.size() && at[next].first < start + length) {
        if (at[next].first >= start) {
          // Each replacement puts one char32_t at one offset, so the text keeps its length and
          // later offsets stay valid.
          t[at[next].first - start] = at[next].second;
          ++replaced;
        }
        ++next;
      }
      wml::set_t_text(c, t);
    }
    return next < at.size();
  });
  return replaced;
}

// Returns the span of spaces after a leading heading number, with offsets counted in `text`.
std::optional<std::pair<std::size_t, std::size_t>> title_space_span(const Text& text) {
  static const std::array<UnicodeRegex, 4> patterns = {
      UnicodeRegex(R"re(^([一二三四五六七八九十百千零两]+、))re"),
      UnicodeRegex(R"re(^(\d+、))re"),
      UnicodeRegex(R"re(^(\d+(?:\.\d+)+))re"),
      UnicodeRegex(R"re(^(\d+\.))re"),
  };
  const std::size_t lead = leading_white_space_length(text);
  if (lead >= text.size()) return std::nullopt;
  const TextView stripped = TextView(text).substr(lead);
  auto space = [](char32_t c) { return c == U' ' || c == U'\u3000' || c == U'\t'; };
  // No number reaches past the first character that none can hold: only that span is matched,
  // and most paragraphs, which open with something else, are not matched at all.
  static constexpr TextView kNumerals = U"一二三四五六七八九十百千零两";
  auto in_number = [](char32_t c) { return kNumerals.find(c) != TextView::npos || u_isdigit(static_cast<UChar32>(c)) || c == U'、' || c == U'.'; };
  // The longest prefix of characters a number may hold is taken: for "1.2 标题" it is "1.2". A
  // prefix that begins with 、 or . is no number.
  std::size_t span = 0;
  while (span < stripped.size() && in_number(stripped[span])) ++span;
  if (span == 0 || stripped[0] == U'、' || stripped[0] == U'.') return std::nullopt;
  // The multi-level pattern comes before "\d+.", so "1.2" is taken whole rather than as "1.".
  for (const UnicodeRegex& pattern : patterns) {
    const auto match = pattern.match_start(stripped.substr(0, span));
    if (!match) continue;
    const RegexGroup& number = match->group(1);
    // For "  1.2 标题", lead is 2 and the number is 3 long, so from is 5, and the single space gives
    // the span (5, 6). "1.标题" gives from equal to to, and so no span.
    std::size_t from = lead + number.position + number.length, to = from;
    while (to < text.size() && space(text[to])) ++to;
    // A number with nothing after it is no heading number.
    if (to == from || to >= text.size()) return std::nullopt;
    return std::make_pair(from, to);
  }
  return std::nullopt;
}

std::vector<std::pair<std::size_t, char32_t>> chinese_punctuation(const Text& text) {
  std::vector<std::pair<std::size_t, char32_t>> out;
  // Quotes alternate between opening and closing across the whole text, starting open, with double
  // and single quotes tracked apart: "a" "b" gives “a” “b”.
  bool double_open = true, single_open = true;
  for (const auto& [position, mark] : find_western_punctuation(text)) {
    char32_t chinese = 0;
    switch (mark) {
      case U',': chinese = U'，'; break;
      case U'.': chinese = U'。'; break;
      case U';': chinese = U'；'; break;
      case U':': chinese = U'：'; break;
      case U'?': chinese = U'？'; break;
      case U'!': chinese = U'！'; break;
      case U'(': chinese = U'（'; break;
      case U')': chinese = U'）'; break;
      case U'"':
        chinese = double_open ? U'“' : U'”';
        double_open = !double_open;
        break;
      case U'\'':
        chinese = single_open ? U'‘' : U'’';
        single_open = !single_open;
        break;
      default: break;
    }
    // A mark with no full-width counterpart in the switch gets no entry.
    if (chinese) out.emplace_back(position, chinese);
  }
  return out;
}

}  // namespace trv
