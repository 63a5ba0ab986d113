// How an office suite lists the paragraphs of a document's main text, set against the body
// paragraph numbering of the document view.
//
// The suite's Paragraphs collection holds every paragraph of the main text in document order:
// body paragraphs, but also paragraphs in table cells, content controls and custom XML blocks
// (paragraphs in text boxes, headers, footers and notes belong to other texts). Microsoft Word
// also lists the end mark of every table row as a paragraph, and adds an empty paragraph after
// a table that ends the document. The .docx tells which of its paragraphs are body paragraphs;
// the suite's paragraph count tells which of these listings it used.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "docx/document.h"

namespace trv::office {

struct StoryParagraphs {
  // One entry per paragraph of the main text, in document order: its body paragraph index, or
  // -1 for a paragraph that is not a direct child of the body.
  std::vector<int> keys;
  // For each table row, in document order, the number of entries before its end mark.
  std::vector<std::size_t> row_ends;
  // True when the last paragraph of the main text lies in a table.
  bool ends_in_table = false;
};

StoryParagraphs story_paragraphs(const docx::Document& document);

// The body paragraph index (or -1) of each item of a suite's paragraph collection of `count`
// items, the first item first. The count is matched against the paragraphs with and without
// the row end marks, each with or without a closing paragraph after a final table;
// std::nullopt when it fits none of these, since then no item can be trusted to be the
// paragraph it seems.
std::optional<std::vector<int>> suite_paragraph_keys(const StoryParagraphs& story, std::size_t count);

}  // namespace trv::office
