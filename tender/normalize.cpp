/*
 * Turns a paragraph of code points into a normal form for matching and cuts it into sentences.
 * normalize folds full-width forms to ASCII, maps dashes and brackets, drops quotation and title
 * marks, simplifies characters through the traditional table and keeps a space only between Latin
 * words, recording in from the original index of each kept character. split_sentences normalizes
 * once, cuts the normal text at terminators and before list numbers, and uses from to quote each
 * sentence from the original paragraph.
 */
#include "tender/normalize.h"

#include <algorithm>

#include "tender/vocabulary.h"

namespace trv::tender {

namespace {

// Binary search, so the table must be sorted by its first element; pairing c with 0 finds the
// first entry whose key is not less than c, and a character with no entry comes back unchanged.
char32_t simplified(char32_t c) {
  const auto& table = vocabulary().traditional;
  const auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(c, char32_t{0}));
  return it != table.end() && it->first == c ? it->second : c;
}

bool is_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0 || c == 0x2002 || c == 0x2003 || c == 0x200B ||
         c == 0xFEFF;
}

bool is_ascii_word(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

bool is_han(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF); }

NormalText normalize(TextView original) {
  NormalText out;
  out.text.reserve(original.size());
  out.from.reserve(original.size());
  for (std::size_t i = 0; i < original.size(); ++i) {
    char32_t c = original[i];
    // Example: full-width 5 at 0xFF15 becomes 0xFF15 − 0xFF01 + 0x21 = 0x35, the ASCII digit.
    if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;  // full-width ASCII
    else if (c == 0x2014 || c == 0x2013 || c == 0xFF5E || c == 0x301C) c = U'-';
    else if (c == 0x3014 || c == 0x3010) c = U'(';
    else if (c == 0x3015 || c == 0x3011) c = U')';
    else if (c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x300C || c == 0x300D ||
             c == 0x300E || c == 0x300F || c == 0x300A || c == 0x300B)
      continue;  // quotation marks and title marks carry no requirement
    else c = simplified(c);
    if (is_space(c)) {
      // A space is kept only between two words of Latin letters or digits ("Times New Roman").
      std::size_t j = i + 1;
      while (j < original.size() && is_space(original[j])) ++j;
      // before comes from the normal form already written, after from the raw original with only
      // full-width folding; a run of spaces becomes at most one space indexed at its first, so "A4
      // 纸" loses its space, and "1 2" becomes "12".
      const char32_t before = out.text.empty() ? 0 : out.text.back();
      char32_t after = j < original.size() ? original[j] : 0;
      if (after >= 0xFF01 && after <= 0xFF5E) after = after - 0xFF01 + 0x21;
      if (is_ascii_word(before) && is_ascii_word(after) && !(is_digit(before) && is_digit(after))) {
        out.text.push_back(U' ');
        out.from.push_back(i);
      }
      i = j - 1;
      continue;
    }
    out.text.push_back(c);
    out.from.push_back(i);
  }
  return out;
}

namespace {

std::string trimmed_quote(TextView original, std::size_t begin, std::size_t end) {
  while (begin < end && (is_space(original[begin]) || original[begin] == U'\n' || original[begin] == U'\r')) ++begin;
  while (end > begin && (is_space(original[end - 1]) || original[end - 1] == U'\n' || original[end - 1] == U'\r')) --end;
  return to_utf8(original.substr(begin, end - begin));
}

// At text[i] starts a list number: "(2)", "2.", "2、", "②" after other text of the sentence.
bool list_number_at(const Text& text, std::size_t i) {
  // Besides circled ① to ⑳, a one- or two-digit number not preceded by a digit or '.', so "1.2.3"
  // is never cut inside.
  const char32_t c = text[i];
  if (c >= 0x2460 && c <= 0x2473) return true;  // circled numbers
  std::size_t j = i;
  const bool paren = c == U'(';
  if (paren) ++j;
  const std::size_t digits_from = j;
  while (j < text.size() && is_digit(text[j])) ++j;
  if (j == digits_from || j - digits_from > 2) return false;
  if (i > 0 && (is_digit(text[i - 1]) || text[i - 1] == U'.')) return false;
  if (j >= text.size()) return false;
  if (paren) return text[j] == U')';
  // "2." followed by a digit is a decimal number.
  if (text[j] == U'.') return j + 1 < text.size() && !is_digit(text[j + 1]) && text[j + 1] != U' ';
  return text[j] == 0x3001;  // 、
}

}  // namespace

std::vector<Sentence> split_sentences(TextView paragraph) {
  const NormalText n = normalize(paragraph);
  std::vector<Sentence> out;
  std::size_t start = 0;
  auto emit = [&](std::size_t end) {
    if (end > start) {
      Sentence s;
      s.text = n.text.substr(start, end - start);
      const std::size_t ob = n.from[start];
      const std::size_t oe = n.from[end - 1] + 1;
      s.quote = trimmed_quote(paragraph, ob, oe);
      while (!s.text.empty() && (s.text.back() == U'\n' || s.text.back() == U'\r')) s.text.pop_back();
      if (!s.text.empty()) out.push_back(std::move(s));
    }
    start = end;
  };
  for (std::size_t i = 0; i < n.text.size(); ++i) {
    const char32_t c = n.text[i];
    // Full-width ;!? are ASCII after normalize, so these tests catch both forms. A terminator
    // stays in its sentence while a list number starts the next, and i > start + 1 keeps at least
    // two characters before such a cut.
    if (c == 0x3002 || c == U';' || c == U'!' || c == U'?' || c == U'\n' || c == U'\r') {
      emit(i + 1);
    } else if (i > start + 1 && list_number_at(n.text, i)) {
      emit(i);
    }
  }
  emit(n.text.size());
  // A sentence that is only punctuation or a list number is dropped.
  out.erase(std::remove_if(out.begin(), out.end(), [](const Sentence& s) {
              return std::none_of(s.text.begin(), s.text.end(), [](char32_t c) { return is_han(c) || (c >= U'A' && c <= U'z'); });
            }), out.end());
  return out;
}

}  // namespace trv::tender
