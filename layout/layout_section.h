// The page a section lays its text on: the text area, the columns and the document grid.
#pragma once

#include "docx/xml.h"
#include "layout/section_starts.h"

namespace trv::office {

// Lengths in twentieths of a point.
struct PageGeometry {
  double text_height = 0;  // one column's height: the page less the margins (or the header/footer)
  double column_width = 0;
  int columns = 1;
  // The document grid: every line snaps to `line_pitch`; with a character grid every East
  // Asian character gets `char_extra` more room.
  bool line_grid = false;
  double line_pitch = 312;
  bool char_grid = false;
  double char_extra = 0;
  SectionStart start = SectionStart::next_page;
};

// The geometry of the section `section` (a w:sectPr). `has_header`/`has_footer`: whether its
// pages show a header or footer, which takes room when it reaches into the text area.
// `base_font_size` (points) is the size the character grid counts in.
PageGeometry page_geometry(docx::Element section, bool has_header, bool has_footer, double base_font_size);

}  // namespace trv::office
