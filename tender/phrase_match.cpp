/*
 * Small matching tools over a sentence's normal form, with positions as indices into the char32_t
 * text. find_any gives the earliest match of a word list, and entry_at gives the first table entry
 * starting at a position. measures builds on number_at, skip_spaces and entry_at to read numbers
 * with an optional unit factor. stance uses find_any over the vocabulary's negations, permissions,
 * place verbs and content words to decide whether a clause bans, allows or just states a thing.
 * clauses_of cuts a sentence into the pieces these work on.
 */
#include "tender/phrase_match.h"

#include <algorithm>
#include <cstdio>
#include <cmath>

namespace trv::tender {

std::size_t find_any(TextView s, const Words& words, std::size_t from, std::size_t* len) {
  std::size_t best = npos, best_len = 0;
  for (const Text& w : words) {
    const std::size_t at = s.find(w, from);
    // The earliest start wins, whatever the list order. At the same start the longer word wins:
    // with "不得设置" and "不得" both at 5, the result is 5 with length 4.
    if (at != npos && (at < best || (at == best && w.size() > best_len))) best = at, best_len = w.size();
  }
  // When nothing matches, `len` is set to 0.
  if (len) *len = best_len;
  return best;
}

// Returns the first entry in table order that matches. Because the vocabulary's tables are sorted
// longest first, that entry is the longest one.
const Entry* entry_at(TextView s, std::size_t at, const Table& table) {
  for (const Entry& e : table)
    if (s.compare(at, e.word.size(), e.word) == 0) return &e;
  return nullptr;
}

std::size_t skip_spaces(TextView s, std::size_t i) {
  while (i < s.size() && s[i] == U' ') ++i;
  return i;
}

std::optional<double> number_at(TextView s, std::size_t i, std::size_t& end) {
  std::size_t j = i;
  while (j < s.size() && is_digit(s[j])) ++j;
  // A number must start with a digit at `i`. A dot counts only when a digit follows it, so "3."
  // reads as 3 with `end` at the dot, and "1.5倍" reads as 1.5 with `end` = 3.
  if (j == i) return std::nullopt;
  if (j + 1 < s.size() && s[j] == U'.' && is_digit(s[j + 1])) {
    ++j;
    while (j < s.size() && is_digit(s[j])) ++j;
  }
  end = j;
  return std::stod(to_utf8(s.substr(i, j - i)));
}

std::vector<Measure> measures(TextView s, const Table& units) {
  std::vector<Measure> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A digit is skipped when it continues a number or a word: the character before it is a digit,
    // a '.', or falls in 'A'..'z'. So the "4" of "A4" and the "5" of "1.5" never start a measure.
    if (!is_digit(s[i]) || (i > 0 && (is_digit(s[i - 1]) || s[i - 1] == U'.' || (s[i - 1] >= U'A' && s[i - 1] <= U'z'))))
      continue;
    std::size_t end = i;
    const auto v = number_at(s, i, end);
    if (!v) continue;
    const std::size_t u = skip_spaces(s, end);
    const Entry* unit = entry_at(s, u, units);
    // Spaces may stand between the number and its unit, and the value is multiplied by the unit's
    // factor string. For "25 毫米" with factor "0.1", the value is 2.5 and `end` lies past "毫米".
    // Without a unit, `end` is just past the number.
    if (unit) out.push_back({i, u + unit->word.size(), *v * std::stod(unit->value), true});
    else out.push_back({i, end, *v, false});
    // Scanning resumes after the number itself, not after its unit.
    i = end;
  }
  return out;
}

// Two decimals at the most, trailing zeros dropped, never in exponent form: the checks read
// "28磅" and "1.5倍", not "2.8e+06磅".
std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100) / 100);
  std::string text = buf;
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  // A tiny negative such as -0.001 formats as "-0.00", which strips down to "-0" and is returned
  // as "0".
  return text == "-0" ? "0" : text;
}

Stance stance(TextView clause, std::size_t at, std::size_t len) {
  const Vocabulary& v = vocabulary();
  const TextView before = clause.substr(0, at);
  std::size_t nl = 0;
  // A negation anywhere before the thing forbids it. This is checked before permissions, so
  // "不可设置页码" forbids even though "可" is a permission word.
  const std::size_t neg = find_any(before, v.negations, 0, &nl);
  // "不得设置页码" — a negation before the thing; "页码不得设置" — after it, with a verb of
  // placing (not "页码不得使用投标人名称", a rule on what it may show).
  if (neg != npos) return Stance::forbids;
  TextView after = clause.substr(std::min(clause.size(), at + len));
  // "页眉、页脚、页码均不得设置": the things listed after this one, and "均", stand between it
  // and the negation.
  for (bool more = true; more;) {
    more = false;
    for (const char* joint : {"、", "和", "及", "与", "或", "均", "都", "一律"}) {
      const Text j = from_utf8(joint);
      if (after.compare(0, j.size(), j) == 0) after.remove_prefix(j.size()), more = true;
    }
    if (const Entry* e = entry_at(after, 0, v.roles)) after.remove_prefix(e->word.size()), more = true;
    for (const Words* things : {&v.picture_words, &v.table_words, &v.chart_words})
      for (const Text& w : *things)
        if (after.compare(0, w.size(), w) == 0) after.remove_prefix(w.size()), more = true;
  }
  const std::size_t neg_after = find_any(after, v.negations, 0, &nl);
  // After the stripping, the negation must start within 3 code points.
  if (neg_after != npos && neg_after <= 3) {
    const TextView rest = after.substr(neg_after + nl);
    const std::size_t verb = find_any(rest, v.place_verbs);
    // The clause forbids when the negation is followed by nothing, by a place verb right away, or
    // by no place verb at all, and no content word follows. "不得设置" forbids; "不得使用投标人名称" contains
    // "名称" and falls through.
    if ((rest.empty() || verb == 0 || verb == npos) && !has(rest, v.content_words)) return Stance::forbids;
    if (verb != npos && verb <= 2 && !has(rest, v.content_words)) return Stance::forbids;
  }
  const std::size_t per_after = find_any(after, v.permissions);
  // A permission anywhere before the thing, or within 2 code points after the stripped list,
  // allows it. Otherwise the clause only states it.
  if (has(before, v.permissions) || (per_after != npos && per_after <= 2)) return Stance::allows;
  return Stance::states;
}

std::vector<Text> clauses_of(const Text& s) {
  std::vector<Text> out;
  Text cur;
  for (char32_t c : s) {
    // Only these separators split a clause: ASCII comma, brackets and semicolon, and the
    // ideographic full stop U+3002. Empty pieces between adjacent separators are dropped.
    if (c == U',' || c == U'(' || c == U')' || c == 0x3002 || c == U';') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace trv::tender
