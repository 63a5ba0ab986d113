// Matching the words of the vocabulary in a sentence's normal form: the small tools the phrase
// grammar is made of (positions are code points of the normal form).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tender/vocabulary.h"

namespace trv::tender {

using Words = std::vector<Text>;
constexpr std::size_t npos = Text::npos;

// The first position at or after `from` where one of `words` starts (the longest there);
// `len` its length. npos when none.
std::size_t find_any(TextView s, const Words& words, std::size_t from = 0, std::size_t* len = nullptr);
inline bool has(TextView s, const Words& words) { return find_any(s, words) != npos; }
// The entry of `table` that starts at `at`, longest first; nullptr when none.
const Entry* entry_at(TextView s, std::size_t at, const Table& table);
std::size_t skip_spaces(TextView s, std::size_t i);
inline bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
// An ASCII decimal number at `i`; `end` is past it.
std::optional<double> number_at(TextView s, std::size_t i, std::size_t& end);

// A number, with the factor of the unit of `units` written after it when there is one.
struct Measure {
  std::size_t at, end;  // end: past the unit, or past the number without one
  double value;         // times the unit's factor
  bool unit;            // a unit was written
};
// Every number of `s` that does not continue a word or another number.
std::vector<Measure> measures(TextView s, const Table& units);

// A number as a label writes it ("28", "1.5"), to two decimals at most.
std::string number_text(double v);

// How a clause stands to a thing it names at [at, at + len): forbids ("不得设置页码", "页码
// 不得设置", "页眉、页脚均不得设置"), allows ("可设置页码"), or states it ("页码居中"). A
// negation after the thing that goes on to what it may show ("页码不得使用投标人名称") is a
// rule on content, not a ban.
enum class Stance { states, forbids, allows };
Stance stance(TextView clause, std::size_t at, std::size_t len);

// A sentence's clauses: split at commas, brackets and semicolons, in order.
std::vector<Text> clauses_of(const Text& s);

}  // namespace trv::tender
