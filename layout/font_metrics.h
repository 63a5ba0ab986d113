// Widths and line heights of the fonts text is set in, where they are known: the common
// Western faces by their metric-compatible twins, and the Chinese faces whose Latin letters
// are half a character wide. Other fonts are measured by the estimate's general table.
#pragma once

#include <string_view>

namespace trv::office {

struct FontMetrics {
  double line_em;      // a single-spaced line, in ems; 0 when not known
  double widths[95];   // advance widths of U+0020 … U+007E, in ems
};

// The metrics of `family` ("Times New Roman", "Calibri", "宋体" …) in its bold or regular
// face; nullptr for a family not known here.
const FontMetrics* font_metrics(std::string_view family, bool bold);

// Width in ems of `c` (printable ASCII) in `metrics`.
inline double ascii_width(const FontMetrics& metrics, char32_t c) { return metrics.widths[c - 0x20]; }

}  // namespace trv::office
