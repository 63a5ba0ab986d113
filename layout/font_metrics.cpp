#include "layout/font_metrics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace trv::office {

namespace {

#include "layout/font_metrics_table.inc"

// The Chinese faces of Windows set printable ASCII in half a character each; their other
// letters are left to the general table (many of Latin-1 are full width there).
constexpr FontMetrics make_half_width() {
  FontMetrics m{0, {}};
  for (int i = 0; i < 95 + 96 + 96; ++i) m.widths[i] = i < 95 ? 0.5 : -1;
  return m;
}
constexpr FontMetrics k_half_width = make_half_width();

// A Chinese face known by its line alone: its Latin letters are its own, not known here.
constexpr FontMetrics make_tall(double line_em) {
  FontMetrics m{line_em, {}};
  for (int i = 0; i < 95 + 96 + 96; ++i) m.widths[i] = -1;
  return m;
}
// Microsoft YaHei, the Chinese face of many templates: its Windows ascent and descent, 2167 + 536
// of 2048 units.
constexpr FontMetrics k_yahei = make_tall((2167.0 + 536) / 2048);
// 等线 (DengXian), the Chinese face of Office's themes since 2016: about 1.3 em a line.
constexpr FontMetrics k_dengxian = make_tall(1.3);

struct Family {
  std::string_view name;  // lower case, without spaces
  const FontMetrics* regular;
  const FontMetrics* bold;
};

constexpr std::array<Family, 28> kFamilies{{
    {"timesnewroman", &k_serif, &k_serif_bold},
    {"times", &k_serif, &k_serif_bold},
    {"liberationserif", &k_serif, &k_serif_bold},
    {"arial", &k_sans, &k_sans_bold},
    {"helvetica", &k_sans, &k_sans_bold},
    {"liberationsans", &k_sans, &k_sans_bold},
    {"couriernew", &k_mono, &k_mono},
    {"courier", &k_mono, &k_mono},
    {"calibri", &k_calibri, &k_calibri_bold},
    {"carlito", &k_calibri, &k_calibri_bold},
    {"宋体", &k_half_width, &k_half_width},
    {"simsun", &k_half_width, &k_half_width},
    {"新宋体", &k_half_width, &k_half_width},
    {"nsimsun", &k_half_width, &k_half_width},
    {"黑体", &k_half_width, &k_half_width},
    {"simhei", &k_half_width, &k_half_width},
    {"仿宋", &k_half_width, &k_half_width},
    {"fangsong", &k_half_width, &k_half_width},
    {"仿宋_gb2312", &k_half_width, &k_half_width},
    {"fangsong_gb2312", &k_half_width, &k_half_width},
    {"楷体", &k_half_width, &k_half_width},
    {"kaiti", &k_half_width, &k_half_width},
    {"楷体_gb2312", &k_half_width, &k_half_width},
    {"kaiti_gb2312", &k_half_width, &k_half_width},
    {"微软雅黑", &k_yahei, &k_yahei},
    {"microsoftyahei", &k_yahei, &k_yahei},
    {"等线", &k_dengxian, &k_dengxian},
    {"dengxian", &k_dengxian, &k_dengxian},
}};

}  // namespace

const FontMetrics* font_metrics(std::string_view family, bool bold) {
  std::string key;
  key.reserve(family.size());
  for (const char c : family)
    if (c != ' ') key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const auto it = std::find_if(kFamilies.begin(), kFamilies.end(), [&](const Family& f) { return f.name == key; });
  if (it == kFamilies.end()) return nullptr;
  return bold ? it->bold : it->regular;
}

}  // namespace trv::office
