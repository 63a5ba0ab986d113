// The few changes of a paragraph's text that the corrected copy makes: white space taken out
// (at the paragraph's start, between a heading's number and its words) and Western
// punctuation turned into its Chinese form. Positions are those of docx::paragraph_text: the
// paragraph's direct runs, then those inside its hyperlinks, in document order.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "docx/document.h"
#include "docx/text.h"

namespace trv {

// Removes the characters [from, to) of the paragraph's text. Only characters of w:t and the
// tabs (w:tab, w:ptab) can go; a range that covers anything else (a break, a hyphen) is
// refused. True when the range was removed, false when nothing changed.
bool erase_paragraph_text(docx::Element paragraph, std::size_t from, std::size_t to);

// Puts each character at its position, every position inside a w:t; a position elsewhere is
// left as it is. Returns how many were replaced.
int replace_paragraph_chars(docx::Element paragraph, const std::vector<std::pair<std::size_t, char32_t>>& at);

// The white space between a heading's number ("一、", "1、", "1.1", "1.") at the text's start
// (after its own leading white space) and its words: [from, to), absent when there is none.
std::optional<std::pair<std::size_t, std::size_t>> title_space_span(const Text& text);

// The Chinese form of Western punctuation at the given positions of `text` (as
// find_western_punctuation finds them): quotes open and close in turn; a mark that has no
// Chinese form is left out.
std::vector<std::pair<std::size_t, char32_t>> chinese_punctuation(const Text& text);

}  // namespace trv
