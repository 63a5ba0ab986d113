/*
 * Defines the choice lists that the parameter widgets offer. The font-size list is built once,
 * during static initialisation, from FONT_SIZE_MAP and follows that table's order.
 */
#include "app/gui/constants.h"

#include <cstdio>

#include "engine/check_model.h"

namespace trv::gui {

const std::vector<std::string> CHINESE_FONTS = {
    "宋体", "仿宋", "楷体", "黑体", "仿宋_GB2312", "楷体_GB2312", "微软雅黑", "方正小标宋简体",
};

const std::vector<std::string> ENGLISH_FONTS = {
    "Times New Roman", "Arial", "Calibri", "Courier New", "Georgia", "Verdana",
};

const std::vector<std::string> FONT_SIZE_OPTIONS = [] {
  std::vector<std::string> options;
  for (const auto& row : FONT_SIZE_MAP) {
    char points[32];
    // %g drops trailing zeros, so 12 points gives "12" and 10.5 gives "10.5", and the entry ends
    // "(12pt)" or "(10.5pt)".
    std::snprintf(points, sizeof points, "%g", row.points);
    options.push_back(std::string(row.name) + "(" + points + "pt)");
  }
  return options;
}();

const std::vector<std::string> PAPER_SIZE_OPTIONS = {"A3", "A4", "A5", "B4", "B5", "Letter", "Legal"};

const std::vector<std::string> LINE_SPACING_OPTIONS = {"单倍", "1.15倍", "1.5倍", "2倍", "其他磅数"};

}  // namespace trv::gui
