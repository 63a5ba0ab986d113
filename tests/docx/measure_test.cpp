#include "docx/measure.h"

#include <gtest/gtest.h>

namespace trv::docx {
namespace {

TEST(UniversalMeasure, UnitsConvertToTheAttributesOwnUnit) {
  struct Case {
    const char* text;
    LengthUnit unit;
    std::optional<long long> expected;
  };
  const Case cases[] = {
      {"21pt", LengthUnit::twips, 420},
      {"595.30pt", LengthUnit::twips, 11906},
      {"1in", LengthUnit::twips, 1440},
      {"2.54cm", LengthUnit::twips, 1440},
      {"2.5cm", LengthUnit::twips, 1417},  // 1417.32
      {"10mm", LengthUnit::twips, 567},    // 566.93
      {"1pc", LengthUnit::twips, 240},
      {"1pi", LengthUnit::twips, 240},
      {"-0.5in", LengthUnit::twips, -720},
      {" 12pt ", LengthUnit::twips, 240},
      {"12pt", LengthUnit::half_points, 24},
      {"10.5pt", LengthUnit::half_points, 21},
      {"2.5cm", LengthUnit::emu, 900000},
      {"1in", LengthUnit::emu, 914400},
      // Not universal measures.
      {"420", LengthUnit::twips, std::nullopt},
      {"pt", LengthUnit::twips, std::nullopt},
      {"12 pt", LengthUnit::twips, std::nullopt},
      {"12PT", LengthUnit::twips, std::nullopt},
      {".5in", LengthUnit::twips, std::nullopt},
      {"5.in", LengthUnit::twips, std::nullopt},
      {"+5pt", LengthUnit::twips, std::nullopt},
      {"1e3pt", LengthUnit::twips, std::nullopt},
      {"12px", LengthUnit::twips, std::nullopt},
      {"50%", LengthUnit::twips, std::nullopt},
      {"", LengthUnit::twips, std::nullopt},
      {"99999999999999999999in", LengthUnit::emu, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(universal_measure(c.text, c.unit), c.expected) << "\"" << c.text << "\"";
}

}  // namespace
}  // namespace trv::docx
