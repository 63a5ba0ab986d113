// The rows of a table measured for the page flow: how tall each row is, whether it may break
// over pages, and how many inline pictures it holds.
#pragma once

#include <vector>

#include "docx/xml.h"
#include "layout/layout_lines.h"
#include "layout/layout_section.h"
#include "layout/layout_styles.h"

namespace trv::office {

struct RowBox {
  double height = 0;  // twips
  bool cant_split = false;
  bool header = false;  // repeated at the top of every page the table runs onto
  int pictures = 0;     // inline pictures in its cells, nested tables included
  std::vector<NoteReference> notes;  // note references in its cells, nested tables included
};

// Rows of `tbl` in document order, its cells `width` twips wide in all when the table sets no
// widths of its own.
std::vector<RowBox> measure_rows(docx::Element tbl, const LayoutStyles& styles, const PageGeometry& geometry,
                                 double width);

// Height in twips of the paragraphs and tables of a block container (a cell, a note) laid out
// `width` twips wide as in a table cell; its pictures and note references are added to `into`.
double block_height(docx::Element container, const LayoutStyles& styles, const PageGeometry& geometry, double width,
                    RowBox& into);

}  // namespace trv::office
