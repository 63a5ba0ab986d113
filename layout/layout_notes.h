// Footnotes and endnotes as the page flow places them: a footnote at the foot of the page its
// reference stands on, under the separator line that opens the page's notes; the endnotes
// after the last of the body.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "docx/document.h"
#include "layout/layout_section.h"
#include "layout/layout_styles.h"

namespace trv::office {

class LayoutNotes {
 public:
  // Reads the document's notes parts. A notes part that cannot be read leaves its notes out:
  // the estimate then lays out the body alone.
  LayoutNotes(const docx::Document& document, const LayoutStyles& styles);

  // Height in twips of footnote `id` laid out `width` twips wide; 0 for a note not found.
  double footnote(const std::string& id, const PageGeometry& geometry, double width);
  // Height of the separator above the first footnote of a page.
  double separator(const PageGeometry& geometry, double width);
  // Endnote `id`; empty handle when there is none.
  docx::Element endnote(const std::string& id) const;
  // The separator above the endnotes; empty handle when there is none.
  docx::Element endnote_separator() const { return endnote_separator_; }

 private:
  double height(docx::Element note, const PageGeometry& geometry, double width);

  const LayoutStyles& styles_;
  std::unordered_map<std::string, docx::Element> footnotes_, endnotes_;
  docx::Element footnote_separator_, endnote_separator_;
  std::map<std::pair<const void*, double>, double> heights_;  // by note element and width
};

}  // namespace trv::office
