// How a section begins on paper, shared by the saved layout and the estimate.
#pragma once

#include <optional>

#include "docx/xml.h"

namespace trv::office {

enum class SectionStart { continuous, next_page, next_column, odd_page, even_page };

// w:type of the section's properties; a new page when absent, as in Word.
SectionStart section_start(docx::Element section);

// w:pgNumType/@w:start: the number of the section's first page when it restarts the numbering.
std::optional<int> numbering_restart(docx::Element section);

// Follows the number printed on each page while pages are laid out one after another.
class PageNumbers {
 public:
  // Physical page `page` is the first page of `section`: a restart takes effect from it.
  void begin_section(docx::Element section, int page);
  int shown(int page) const { return page + offset_; }
  // True when a section starting with `start` on physical page `page` needs a blank page
  // before it, so that its first page number has the parity asked for.
  bool needs_blank(SectionStart start, int page) const;

 private:
  int offset_ = 0;
};

}  // namespace trv::office
