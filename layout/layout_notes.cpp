/*
 * Collects the footnotes and endnotes parts into maps by w:id, keeping each part's separator note,
 * and measures footnote heights on demand with block_height, caching each per note element and
 * width.
 */
#include "layout/layout_notes.h"

#include "layout/layout_tables.h"
#include "docx/error.h"

namespace trv::office {

namespace {

using docx::Element;

// The notes of part `type` by id, and its separator (the note of type "separator").
void read_notes(const docx::Document& document, std::string_view type, std::string_view item,
                std::unordered_map<std::string, Element>& notes, Element& separator) {
  Element root;
  // A part that cannot be resolved throws trv::Error; its map and separator then stay empty, so
  // lookups give 0 or an empty handle.
  try {
    root = document.related_root(type);
  } catch (const Error&) {
    return;
  }
  root.for_each_child([&](Element note) {
    if (!note.is(item)) return;
    // An absent w:type counts as normal; other kinds, such as a continuation separator, are
    // skipped, and emplace keeps the first note of a repeated id.
    const std::string kind = note.attr("type").value_or("normal");
    if (kind == "separator") separator = note;
    else if (kind == "normal") notes.emplace(note.attr("id").value_or(""), note);
  });
}

}  // namespace

LayoutNotes::LayoutNotes(const docx::Document& document, const LayoutStyles& styles) : styles_(styles) {
  read_notes(document, "footnotes", "footnote", footnotes_, footnote_separator_);
  read_notes(document, "endnotes", "endnote", endnotes_, endnote_separator_);
}

double LayoutNotes::footnote(const std::string& id, const PageGeometry& geometry, double width) {
  const auto it = footnotes_.find(id);
  return it == footnotes_.end() ? 0 : height(it->second, geometry, width);
}

double LayoutNotes::separator(const PageGeometry& geometry, double width) {
  return footnote_separator_ ? height(footnote_separator_, geometry, width) : 0;
}

Element LayoutNotes::endnote(const std::string& id) const {
  const auto it = endnotes_.find(id);
  return it == endnotes_.end() ? Element() : it->second;
}

double LayoutNotes::height(Element note, const PageGeometry& geometry, double width) {
  // The same note at another width is measured again.
  const auto key = std::make_pair(static_cast<const void*>(note.node()), width);
  const auto cached = heights_.find(key);
  if (cached != heights_.end()) return cached->second;
  // Only the height is kept; the row content block_height fills is discarded.
  RowBox content;
  const double h = block_height(note, styles_, geometry, width, content);
  heights_.emplace(key, h);
  return h;
}

}  // namespace trv::office
