// The check panel's table of requirements by paragraph role: one row per role (正文, 一级标题 …
// 表格, 目录), one column per requirement (fonts, sizes, bold, italic, underline, alignment,
// first-line indent), and below it the rules of checks 10, 15 and 16 that tenders word
// differently. An empty cell follows the body; the body's fonts and size are checks 6, 7 and 8.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/gui/tcl.h"
#include "app/gui/tk_var.h"
#include "engine/check_model.h"

namespace trv::gui {

class RoleTableView {
 public:
  // Builds the table inside the existing frame `frame`.
  RoleTableView(Interp& interp, std::string frame);

  // Shows the roles and rules of `config`.
  void apply(const CheckConfig& config) const;
  // Sets config.roles and the rules from the cells; the message naming the first cell that
  // cannot be read (a size "三号半"), ending "请改正后再{action}。", and config untouched then.
  std::optional<std::string> collect(CheckConfig& config, const std::string& action) const;

  const std::string& frame() const { return frame_; }

 private:
  struct RoleVars {
    TkVar chinese_font, english_font, sizes, bold, italic, underline, alignment, indent;
  };
  struct RuleVar {
    const char* key;
    const char* label;
    std::vector<std::string> values;
    TkVar var;
  };

  Interp& interp_;
  std::string frame_;
  std::array<RoleVars, ROLE_KEYS.size()> roles_;
  std::vector<RuleVar> rules_;
};

}  // namespace trv::gui
