// One paragraph broken into lines: which characters fit on a line, and how tall each line is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "docx/xml.h"
#include "layout/layout_section.h"
#include "layout/layout_styles.h"

namespace trv::office {

struct Line {
  double font_size = 0;  // points: the largest text on the line; 0 for no text
  double picture = 0;    // twips: the tallest inline picture or object on the line
  bool has_east_asian = false;
  bool page_break_after = false;
  bool break_only = false;  // nothing on the line but a page break
  double western_line_em = 0;  // the tallest known Western font on the line, in ems; 0: none known
  double east_asian_line_em = 0;  // the same of its East Asian fonts
};

// A footnote or endnote reference in the text.
struct NoteReference {
  int line = 0;     // the line of the paragraph it stands on
  std::string id;   // w:id of the note
  bool endnote = false;
};

struct MeasuredParagraph {
  std::vector<Line> lines;  // at least one
  // The line of each inline picture of the paragraph, in document order (pictures in text
  // boxes and floating shapes included, on the line where they are anchored).
  std::vector<int> picture_lines;
  bool ends_with_page_break = false;  // the next item begins a new page
  std::vector<NoteReference> notes;   // in document order
};

// Breaks `p` into lines `width` twips wide (indents and the number label applied here).
MeasuredParagraph measure_paragraph(docx::Element p, const ParagraphLook& look, const LayoutStyles& styles,
                                    const PageGeometry& geometry, double width);

// Height in twips of `line` of a paragraph with `look` on a page of `geometry`.
double line_height(const Line& line, const ParagraphLook& look, const PageGeometry& geometry);

// Space before and after the paragraph, in twips.
double space_before(const ParagraphLook& look, const PageGeometry& geometry);
double space_after(const ParagraphLook& look, const PageGeometry& geometry);

// The space between neighbouring paragraphs `above` and `below`, in twips: the larger of the
// one's space after and the other's before (Word does not add the two), except that a paragraph
// with contextual spacing drops its own next to one of its style and automatic spacing leaves
// none between the items of a list; their borders come on top.
double space_between(const ParagraphLook& above, const ParagraphLook& below, const PageGeometry& geometry);

// The paragraphs of one flow (the body, a table cell) in order: the space to add before each,
// net of the space after the paragraph above, which is already counted (negative where the two
// share it). A table between two paragraphs parts them.
class FlowSpacing {
 public:
  double before(const ParagraphLook& look, const PageGeometry& geometry);
  void part() { above_.reset(); }

 private:
  std::optional<ParagraphLook> above_;
  double above_after_ = 0;
};

// Width in ems of a character in the common Chinese and Western fonts.
double char_em(char32_t c);
bool is_east_asian(char32_t c);

}  // namespace trv::office
