// The page modes that the large-run question offers: only those this machine has, so that no
// button promises a mode that would silently fall back to another.
#pragma once

#include <string>
#include <vector>

namespace trv::gui {

struct PageModeChoice {
  std::string name;    // the button's widget name: "fast", "exact", …
  std::string text;    // the button's three lines
  std::string colour;  // the button's background
  bool fast = true;    // the answer: true estimates the pages
};

// The fast estimate, then the exact mode through Word or WPS where `word_or_wps` (Windows).
// A mode added for another office suite goes into this list.
std::vector<PageModeChoice> page_mode_choices(bool word_or_wps);

// The question's first line, naming the file, or the first files of a run of several, and
// the paragraph count: "「标书.docx」约 6000 段，属于大文件。"
std::string large_run_text(const std::vector<std::string>& file_names, long long paragraphs);

}  // namespace trv::gui
