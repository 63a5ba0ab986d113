// Check 12: the line spacing that a paragraph sets itself (w:pPr/w:spacing) against the
// required multiple or fixed height. Spacing inherited from a style is not examined.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "docx/error.h"
#include "engine/checker.h"
#include "engine/text_helpers.h"

namespace trv {

namespace {

constexpr double kPointTolerance = 0.5;
constexpr double kMultipleTolerance = 0.02;

struct LineSpacingTarget {
  bool fixed = false;  // a height in points; otherwise a multiple of single spacing
  double value = 1.5;
  Text description;    // 固定值30磅, 1.5倍
};

enum class SpacingKind { exact, at_least, multiple };

struct ParagraphSpacing {
  SpacingKind kind;
  double value;  // points for exact and atLeast, a multiple otherwise
};

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A decimal number with nothing around it but blanks; absent for anything else, infinities
// and not-a-number included.
std::optional<double> parse_points(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The option is read once per document. The form is fixed by its last character: a value
// ending in 磅 is a height in points; anything else is a multiple, 1.5 unless it is one of
// the four the window offers.
LineSpacingTarget read_target(const std::string& option) {
  static constexpr std::string_view kPoints = "磅";
  LineSpacingTarget target;
  if (ends_with(option, kPoints)) {
    const std::string_view number(option.data(), option.size() - kPoints.size());
    const auto points = parse_points(number);
    if (!points)
      throw Error("行距要求“" + option + "”无法识别：“磅”前应为数字（例如 30磅），请在行距设置中重新填写");
    target.fixed = true;
    target.value = *points;
    // The nearest whole point, ties to even (28.5 reads 28); adding 0.0 turns -0 into 0.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::nearbyint(*points) + 0.0);
    target.description = T("固定值" + std::string(whole) + "磅");
    return target;
  }
  if (option == "单倍") target.value = 1.0;
  else if (option == "1.15倍") target.value = 1.15;
  else if (option == "2倍") target.value = 2.0;
  else target.value = 1.5;
  target.description = T(option);
  return target;
}

// The paragraph's own line spacing; absent when it sets none (or sets one that cannot be read).
std::optional<ParagraphSpacing> own_line_spacing(docx::Element paragraph) {
  const docx::Element spacing = paragraph.child("pPr").child("spacing");
  const auto line = _twips_attr(spacing, "line");
  if (!line) return std::nullopt;
  const std::string rule = spacing.attr("lineRule").value_or("auto");
  if (rule == "exact") return ParagraphSpacing{SpacingKind::exact, static_cast<double>(*line) / 20.0};
  if (rule == "atLeast") return ParagraphSpacing{SpacingKind::at_least, static_cast<double>(*line) / 20.0};
  if (rule == "auto") return ParagraphSpacing{SpacingKind::multiple, static_cast<double>(*line) / 240.0};
  return std::nullopt;
}

std::string one_decimal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// The message for one paragraph's spacing, without its prefix; absent when it is accepted.
std::optional<std::string> spacing_issue(const ParagraphSpacing& actual, const LineSpacingTarget& target) {
  const std::string required = "，要求" + to_utf8(target.description);
  if (target.fixed) {
    if (actual.kind == SpacingKind::multiple) return "行距为倍数模式" + required;
    if (std::fabs(actual.value - target.value) <= kPointTolerance) return std::nullopt;
    const char* kind = actual.kind == SpacingKind::exact ? "固定值" : "最小值";
    return "行距为" + std::string(kind) + one_decimal(actual.value) + "磅" + required;
  }
  if (actual.kind != SpacingKind::multiple) return "行距为固定磅数模式" + required;
  if (std::fabs(actual.value - target.value) <= kMultipleTolerance) return std::nullopt;
  return "行距为" + format_shortest(actual.value) + "倍" + required;
}

// Examines one paragraph; `para_index` is its body number, or -1 for a table-cell paragraph.
// The text is asked for only when the spacing is at fault, since most paragraphs pass.
template <class TextOf>
void _check_para(FormatChecker& checker, const LineSpacingTarget& target, docx::Element para, TextOf&& text_of,
                 int page, const char* prefix, int para_index) {
  const auto actual = own_line_spacing(para);
  if (!actual) return;
  const auto issue = spacing_issue(*actual, target);
  if (!issue) return;
  const Text& text = text_of();
  if (is_blank(text)) return;
  checker._add(12, page, extract_context(text, TextView(text).substr(0, 10), 0), T(prefix + *issue), false, {},
               para_index);
}

}  // namespace

void FormatChecker::_check_line_spacing() {
  const LineSpacingTarget target = read_target(config.line_spacing);

  const auto& paragraphs = doc->paragraphs();
  const auto& texts = doc->paragraph_texts();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const int index = static_cast<int>(i);
    _check_para(*this, target, paragraphs[i], [&]() -> const Text& { return texts[i]; }, _para_page(index), "",
                index);
  }

  _for_each_cell_paragraph([&](int page, docx::Element p) {
    _check_para(*this, target, p, [p] { return docx::paragraph_text(p); }, page, "表格内", -1);
  });
}

}  // namespace trv
