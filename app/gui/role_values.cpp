/*
 * Converts between the role table's cell texts and the settings' values for sizes, alignments and
 * first-line indents. Every parser first splits the cell with pieces, so all three accept the same
 * separators. Sizes map to and from names through FONT_SIZE_MAP, and indents and unnamed sizes
 * share format_shortest_plain. The size and indent parsers answer std::nullopt for a cell they
 * cannot read and leave naming the cell to the caller.
 */
#include "app/gui/role_values.h"

#include "app/gui/option_values.h"
#include "docx/text.h"
#include "engine/check_model.h"
#include "engine/text_helpers.h"

namespace trv::gui {

namespace {

// The pieces of a cell: separated by "/", "、", "或", commas or blanks.
std::vector<std::string> pieces(std::string_view text) {
  std::vector<std::string> out;
  std::u32string current;
  for (char32_t c : from_utf8(text)) {
    // Runs of separators, and separators at either end, yield no empty piece: "三号、 小四" gives
    // {"三号", "小四"}.
    if (c == U'/' || c == U'、' || c == U'或' || c == U',' || c == U'，' || c == U' ' || c == U'\u3000' || c == U'\t' ||
        c == U'\n') {
      if (!current.empty()) out.push_back(to_utf8(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // The last piece has no separator after it, so it is flushed here.
  if (!current.empty()) out.push_back(to_utf8(current));
  return out;
}

// Removes `suffix` only when s ends with it: "12磅" gives "12", and "磅" alone gives an empty
// string.
std::string without_suffix(std::string s, std::string_view suffix) {
  if (s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
    s.erase(s.size() - suffix.size());
  return s;
}

// The shortest text that reads back as the same number, without a bare ".0": 2, 1.5, 13.3.
std::string format_shortest_plain(double value) {
  std::string text = format_shortest(value);
  // The size check keeps a text that is only ".0"; "2.0" becomes "2".
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.erase(text.size() - 2);
  return text;
}

std::string join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : "/") + item;
  return out;
}

}  // namespace

std::string sizes_text(const std::vector<double>& sizes) {
  std::vector<std::string> items;
  for (double points : sizes) {
    std::string item = format_shortest_plain(points);
    // A number becomes a name only on exact equality with a row's points; if several rows match,
    // the last one wins.
    for (const FontSizeName& row : FONT_SIZE_MAP)
      if (row.points == points) item = row.name;
    items.push_back(item);
  }
  return join(items);
}

std::optional<std::vector<double>> parse_sizes_text(std::string_view text) {
  static const char* const kDigits[] = {"初", "一", "二", "三", "四", "五", "六", "七", "八"};
  std::vector<double> sizes;
  for (std::string piece : pieces(text)) {
    // The suffixes come off in this order, so "12pt" and "12磅" both read as 12 and "三号字" reads as
    // the name "三号".
    piece = without_suffix(without_suffix(without_suffix(piece, "磅"), "pt"), "号字");
    bool named = false;
    for (const FontSizeName& row : FONT_SIZE_MAP)
      if (piece == row.name) {
        sizes.push_back(row.points);
        named = true;
      }
    if (named) continue;
    // "4号" and "小4号" as tenders write the names with Arabic digits.
    const std::string name = without_suffix(piece, "号");
    if (name != piece) {
      const bool small = name.rfind("小", 0) == 0;
      const std::string digit = small ? name.substr(std::string("小").size()) : name;
      // Only one digit from 1 to 8 is taken; kDigits[digit - '0'] turns "小4" into "小四" and "4"
      // into "四号", and the result must still be a name in the map.
      if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '8') {
        const std::string chinese = std::string(small ? "小" : "") + kDigits[digit[0] - '0'] + (small ? "" : "号");
        for (const FontSizeName& row : FONT_SIZE_MAP)
          if (chinese == row.name) {
            sizes.push_back(row.points);
            named = true;
          }
      }
      if (named) continue;
      // A piece ending in "号" that names no size is refused rather than read as a number.
      return std::nullopt;
    }
    const auto number = parse_number(piece);
    // Any other piece must be a number above 0 and at most 1638; "三号半" fails here, and one bad
    // piece refuses the whole cell.
    if (!number || *number <= 0 || *number > 1638) return std::nullopt;
    sizes.push_back(*number);
  }
  // An empty cell gives an empty list, not std::nullopt.
  return sizes;
}

std::string alignments_text(const std::vector<std::string>& alignments) { return join(alignments); }

std::vector<std::string> parse_alignments_text(std::string_view text) { return pieces(text); }

std::string indent_text(const std::optional<double>& characters) {
  return characters ? format_shortest_plain(*characters) : std::string();
}

std::optional<std::optional<double>> parse_indent_text(std::string_view text) {
  const auto all = pieces(text);
  // A blank cell means no indent, which counts as success and is distinct from the std::nullopt of
  // an unreadable cell.
  if (all.empty()) return std::optional<double>();
  // Only a single piece is read: "2 字符" splits in two and is refused, while "2字符" reads as 2.
  if (all.size() != 1) return std::nullopt;
  const auto number = parse_number(without_suffix(all[0], "字符"));
  if (!number) return std::nullopt;
  return std::optional<double>(*number);
}

}  // namespace trv::gui
