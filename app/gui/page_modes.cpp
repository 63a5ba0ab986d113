/*
 * Builds the large-run question's buttons and its first line of text. The fast estimate always
 * comes first; an exact mode follows only when Word, WPS or LibreOffice can lay documents out, and
 * none follows when no suite is present. The LibreOffice button carries a time estimate derived
 * from the run's paragraph count.
 */
#include "app/gui/page_modes.h"

#include <algorithm>

namespace trv::gui {

namespace {

// Measured on the shared corpus: starting and ending the office process, and laying out and
// walking a thousand paragraphs.
constexpr double kStartSeconds = 30;
constexpr double kSecondsPerThousandParagraphs = 10;

}  // namespace

std::vector<PageModeChoice> page_mode_choices(office::LayoutSuite suite, long long paragraphs) {
  std::vector<PageModeChoice> choices;
  choices.push_back({"fast", "快速模式\n几秒钟完成\n页码可能偏差1-3页", "#4CAF50", true});
  switch (suite) {
    case office::LayoutSuite::word_or_wps:
      choices.push_back({"exact", "精确模式\n逐段调Word\n约5-10分钟，页码准确", "#2196F3", false});
      break;
    case office::LayoutSuite::libreoffice:
      choices.push_back({"exact", "版面模式\n由LibreOffice排版\n" + libreoffice_time_text(paragraphs) + "，页码接近Word",
                         "#2196F3", false});
      break;
    case office::LayoutSuite::none:
      break;
  }
  return choices;
}

std::string libreoffice_time_text(long long paragraphs) {
  const double seconds = kStartSeconds + kSecondsPerThousandParagraphs * static_cast<double>(paragraphs) / 1000;
  // Adding 0.999 rounds the minutes up: 6000 paragraphs give 30 + 60 = 90 s, 1.5 + 0.999 = 2.499,
  // truncated to 2, so "约2分钟".
  const long long minutes = static_cast<long long>(seconds / 60 + 0.999);
  return "约" + std::to_string(std::max<long long>(1, minutes)) + "分钟";
}

std::string large_run_text(const std::vector<std::string>& file_names, long long paragraphs) {
  const std::string count = std::to_string(paragraphs);
  if (file_names.size() == 1) return "「" + file_names.front() + "」约 " + count + " 段，属于大文件。";
  std::string names;
  // At most two names are listed, joined by "、"; "等" marks that more files follow.
  for (std::size_t i = 0; i < file_names.size() && i < 2; ++i) names += (i ? "、「" : "「") + file_names[i] + "」";
  if (file_names.size() > 2) names += "等";
  return "本次 " + std::to_string(file_names.size()) + " 个文件（" + names + "）共约 " + count + " 段，属于大文件。";
}

}  // namespace trv::gui
