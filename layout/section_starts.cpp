/*
 * Reads how a section starts and whether it restarts page numbering. PageNumbers keeps one offset
 * between physical page and printed number, which begin_section changes at a restart and
 * needs_blank reads to tell whether an odd- or even-page section must first insert a blank page.
 */
#include "layout/section_starts.h"

#include <string>

namespace trv::office {

SectionStart section_start(docx::Element section) {
  const std::string type = section.child("type").val().value_or("nextPage");
  if (type == "continuous") return SectionStart::continuous;
  if (type == "nextColumn") return SectionStart::next_column;
  if (type == "oddPage") return SectionStart::odd_page;
  if (type == "evenPage") return SectionStart::even_page;
  return SectionStart::next_page;
}

std::optional<int> numbering_restart(docx::Element section) {
  const auto start = section.child("pgNumType").attr("start");
  if (!start) return std::nullopt;
  try {
    const long value = std::stol(*start);
    // Values outside 0..1000000 count as no restart, like text stol cannot parse; this also keeps
    // the int cast in range.
    if (value < 0 || value > 1000000) return std::nullopt;
    return static_cast<int>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void PageNumbers::begin_section(docx::Element section, int page) {
  // Example: a restart at 1 on physical page 7 gives offset -6, so page 8 shows 2.
  if (const auto restart = numbering_restart(section)) offset_ = *restart - page;
}

bool PageNumbers::needs_blank(SectionStart start, int page) const {
  const bool odd = shown(page) % 2 != 0;
  return (start == SectionStart::odd_page && !odd) || (start == SectionStart::even_page && odd);
}

}  // namespace trv::office
