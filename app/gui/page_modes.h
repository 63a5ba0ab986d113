// The page modes that the large-run question offers: only those this machine has, so that no
// button promises a mode that would silently fall back to another.
#pragma once

#include <string>
#include <vector>

#include "office/office_platform.h"

namespace trv::gui {

struct PageModeChoice {
  std::string name;    // the button's widget name: "fast", "exact", …
  std::string text;    // the button's three lines
  std::string colour;  // the button's background
  bool fast = true;    // the answer: true estimates the pages
};

// The fast estimate, then the mode of the suite that lays documents out on this machine: Word
// or WPS paragraph by paragraph, or LibreOffice's layout with the time it takes for a run of
// `paragraphs` paragraphs in all.
std::vector<PageModeChoice> page_mode_choices(office::LayoutSuite suite, long long paragraphs);

// What laying out a run of `paragraphs` paragraphs in all through LibreOffice takes, start of
// the office process included: "约1分钟", "约3分钟".
std::string libreoffice_time_text(long long paragraphs);

// The question's first line, naming the file, or the first files of a run of several, and
// the paragraph count: "「标书.docx」约 6000 段，属于大文件。"
std::string large_run_text(const std::vector<std::string>& file_names, long long paragraphs);

}  // namespace trv::gui
