// Lengths as WordprocessingML writes them: a whole number in the attribute's own unit, or (in
// Strict documents above all) a universal measure such as "2.5cm", "12pt" or "-0.5in".
#pragma once

#include <optional>
#include <string_view>

namespace trv::docx {

// The unit an attribute's bare number counts in.
enum class LengthUnit {
  twips,        // twentieths of a point: indents, spacing, page size and margins
  half_points,  // font sizes (w:sz)
  emu,          // drawing extents: 914400 to the inch
};

// A universal measure — a decimal number directly followed by mm, cm, in, pt, pc or pi — in
// `unit`, rounded to the nearest whole unit (half away from zero). Absent for anything else,
// a bare number included, and for a value too large to be a length.
std::optional<long long> universal_measure(std::string_view text, LengthUnit unit);

}  // namespace trv::docx
