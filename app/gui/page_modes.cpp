#include "app/gui/page_modes.h"

namespace trv::gui {

std::vector<PageModeChoice> page_mode_choices(bool word_or_wps) {
  std::vector<PageModeChoice> choices;
  choices.push_back({"fast", "快速模式\n几秒钟完成\n页码可能偏差1-3页", "#4CAF50", true});
  if (word_or_wps) choices.push_back({"exact", "精确模式\n逐段调Word\n约5-10分钟，页码准确", "#2196F3", false});
  return choices;
}

std::string large_run_text(const std::vector<std::string>& file_names, long long paragraphs) {
  const std::string count = std::to_string(paragraphs);
  if (file_names.size() == 1) return "「" + file_names.front() + "」约 " + count + " 段，属于大文件。";
  std::string names;
  for (std::size_t i = 0; i < file_names.size() && i < 2; ++i) names += (i ? "、「" : "「") + file_names[i] + "」";
  if (file_names.size() > 2) names += "等";
  return "本次 " + std::to_string(file_names.size()) + " 个文件（" + names + "）共约 " + count + " 段，属于大文件。";
}

}  // namespace trv::gui
