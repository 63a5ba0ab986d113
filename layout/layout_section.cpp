#include "layout/layout_section.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace trv::office {

namespace {

// Room a one-line header or footer of the usual small print takes beyond its distance.
constexpr double kHeaderLine = 260;
// Nothing is laid out on less than this.
constexpr double kMinimumExtent = 720;

double length(docx::Element e, std::string_view name, double fallback) {
  const auto v = e.attr(name);
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  const double value = std::strtod(v->c_str(), &end);
  if (end == v->c_str() || !std::isfinite(value) || std::fabs(value) > 1e6) return fallback;
  return value;
}

}  // namespace

PageGeometry page_geometry(docx::Element section, bool has_header, bool has_footer, double base_font_size) {
  const docx::Element size = section.child("pgSz");
  const docx::Element margins = section.child("pgMar");
  // Word's defaults for a new Chinese document: A4 with 2.54 cm by 3.17 cm margins.
  const double width = length(size, "w", 11906);
  const double height = length(size, "h", 16838);
  double top = std::fabs(length(margins, "top", 1440));
  double bottom = std::fabs(length(margins, "bottom", 1440));
  const double left = length(margins, "left", 1800);
  const double right = length(margins, "right", 1800);
  const double gutter = length(margins, "gutter", 0);
  if (has_header) top = std::max(top, length(margins, "header", 851) + kHeaderLine);
  if (has_footer) bottom = std::max(bottom, length(margins, "footer", 992) + kHeaderLine);

  PageGeometry g;
  g.text_height = std::max(kMinimumExtent, height - top - bottom);
  const double text_width = std::max(kMinimumExtent, width - left - right - gutter);

  const docx::Element cols = section.child("cols");
  g.columns = std::clamp(static_cast<int>(length(cols, "num", 1)), 1, 16);
  const double space = length(cols, "space", 425);
  g.column_width = std::max(kMinimumExtent, (text_width - space * (g.columns - 1)) / g.columns);

  const docx::Element grid = section.child("docGrid");
  const std::string type = grid.attr("type").value_or("default");
  g.line_grid = type == "lines" || type == "linesAndChars" || type == "snapToChars";
  g.line_pitch = std::clamp(length(grid, "linePitch", 312), 20.0, 4000.0);
  g.char_grid = type == "linesAndChars" || type == "snapToChars";
  // w:charSpace: 4096ths of a point added to each character of the base size.
  if (g.char_grid) g.char_extra = std::clamp(length(grid, "charSpace", 0) / 4096.0 * 20, -base_font_size * 10, 400.0);
  g.start = section_start(section);
  return g;
}

}  // namespace trv::office
