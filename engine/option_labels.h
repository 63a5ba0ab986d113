// Reading a settings label into its type: one table of (label, value) per option.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "docx/error.h"

namespace trv {

// The value of `label` in `table`; throws trv::Error naming the option, the label found and the
// labels allowed.
template <class E, std::size_t N>
E parse_label(const std::string& option, const std::string& label,
              const std::array<std::pair<const char*, E>, N>& table) {
  std::string allowed;
  for (const auto& [text, value] : table) {
    if (label == text) return value;
    allowed += allowed.empty() ? "" : "、";
    allowed += text;
  }
  throw Error(option + "的设置「" + label + "」无法识别，可选：" + allowed + "；请在窗口中重新选择并保存设置");
}

}  // namespace trv
