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
#include "engine/checks.h"
#include "engine/text_helpers.h"

namespace trv {

namespace {

constexpr double kPointTolerance = 0.5;
constexpr double kMultipleTolerance = 0.02;

enum class SpacingKind { exact, at_least, multiple };

struct ParagraphSpacing {
  SpacingKind kind;
  double value;  // points for exact and atLeast, a multiple otherwise
};

// The paragraph's own line spacing; absent when it sets none (or sets one that cannot be read).
std::optional<ParagraphSpacing> own_line_spacing(docx::Element paragraph) {
  const docx::Element spacing = paragraph.child("pPr").child("spacing");
  const auto line = twips_attr(spacing, "line");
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
void check_paragraph(CheckContext& ctx, const LineSpacingTarget& target, docx::Element para, TextOf&& text_of,
                     int page, const char* prefix, int para_index) {
  const auto actual = own_line_spacing(para);
  if (!actual) return;
  const auto issue = spacing_issue(*actual, target);
  if (!issue) return;
  const Text& text = text_of();
  if (is_blank(text)) return;
  ctx.add(12, page, extract_context(text, TextView(text).substr(0, 10), 0), T(prefix + *issue), false, {}, para_index);
}

}  // namespace

void check_line_spacing(CheckContext& ctx) {
  const LineSpacingTarget& target = ctx.options().line_spacing;

  const auto& paragraphs = ctx.document().paragraphs();
  const auto& texts = ctx.document().paragraph_texts();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const int index = static_cast<int>(i);
    check_paragraph(ctx, target, paragraphs[i], [&]() -> const Text& { return texts[i]; }, ctx.paragraph_page(index), "",
                index);
  }

  ctx.for_each_cell_paragraph([&](int page, docx::Element p) {
    check_paragraph(ctx, target, p, [p] { return docx::paragraph_text(p); }, page, "表格内", -1);
  });
}

}  // namespace trv
