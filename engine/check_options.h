// CheckOptions: the choices of a run that the checks act on, read once from the labels the
// settings file and the window use ("仅允许竖向", "1.5倍", "30磅" …). A label that is none of
// the known ones is an error here, before any document is read, never a check that quietly
// does nothing.
#pragma once

#include <string>

#include "docx/text.h"
#include "engine/check_model.h"
#include "engine/role_rules.h"

namespace trv {

enum class PaperSize { a3, a4, a5, b4, b5, letter, legal };
enum class PaperOrientation { portrait_only, landscape_allowed };
enum class TextColor { black_only, any };
enum class BlankPages { forbidden, allowed };
enum class Punctuation { chinese_only, any };

struct LineSpacingTarget {
  bool fixed = false;  // a height in points; otherwise a multiple of single spacing
  double value = 1.5;
  Text description;    // 固定值30磅, 1.5倍
};

struct CheckOptions {
  PaperSize paper_size = PaperSize::a4;
  PaperOrientation paper_orientation = PaperOrientation::portrait_only;
  TextColor text_color = TextColor::black_only;
  BlankPages blank_pages = BlankPages::forbidden;
  Punctuation punctuation = Punctuation::chinese_only;
  LineSpacingTarget line_spacing;
  RoleTable roles;
  LayoutRules layout;
};

// Reads the labels of the enabled checks of `config` (a switched-off check's label may hold
// anything; its option keeps the default). Throws trv::Error naming the option, the label found
// and the labels allowed.
CheckOptions parse_check_options(const CheckConfig& config);

}  // namespace trv
