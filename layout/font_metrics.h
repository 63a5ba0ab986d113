// Widths and line heights of the fonts text is set in, where they are known: the common
// Western faces by their metric-compatible twins, and the Chinese faces whose Latin letters
// are half a character wide. Other fonts are measured by the estimate's general table.
#pragma once

#include <optional>
#include <string_view>

namespace trv::office {

struct FontMetrics {
  double line_em;  // a single-spaced line, in ems; 0 when not known
  // Advance widths in ems of U+0020 … U+007E, U+00A0 … U+00FF and U+0400 … U+045F, in that
  // order; negative where not known.
  double widths[95 + 96 + 96];
};

// The metrics of `family` ("Times New Roman", "Calibri", "宋体" …) in its bold or regular
// face; nullptr for a family not known here.
const FontMetrics* font_metrics(std::string_view family, bool bold);

// Width in ems of `c` in `metrics`, when known.
inline std::optional<double> known_width(const FontMetrics& metrics, char32_t c) {
  int at = -1;
  if (c >= 0x20 && c < 0x7F) at = static_cast<int>(c - 0x20);
  else if (c >= 0xA0 && c < 0x100) at = static_cast<int>(c - 0xA0) + 95;
  else if (c >= 0x400 && c < 0x460) at = static_cast<int>(c - 0x400) + 95 + 96;
  if (at < 0 || metrics.widths[at] < 0) return std::nullopt;
  return metrics.widths[at];
}

}  // namespace trv::office
