// The reader's normal form of a text: simplified characters for the words it matches, ASCII for
// full-width digits, letters and punctuation, and no spaces between Chinese characters — each
// character of the normal form remembers where it stood in the original, so that a sentence
// is always quoted as the tender wrote it.
#pragma once

#include <string>
#include <vector>

#include "docx/text.h"

namespace trv::tender {

struct NormalText {
  Text text;                     // the normal form
  std::vector<std::size_t> from; // from[i]: index in the original of text[i]
};

NormalText normalize(TextView original);

// One sentence of a paragraph: its normal form and the original words.
struct Sentence {
  Text text;          // normal form
  std::string quote;  // the original, UTF-8, trimmed
};

// Splits a paragraph at "。", ";", "!", "?", line breaks and before list numbers such as
// "(2)" or "2." that follow other text; empty pieces are dropped.
std::vector<Sentence> split_sentences(TextView paragraph);

// True for a CJK ideograph.
bool is_han(char32_t c);

}  // namespace trv::tender
