// Regular expressions over Text with Unicode semantics, on ICU's engine: `\d` is any decimal
// digit (full-width ０-９ included), `\s` any Unicode white space (U+3000 included), `[A-Z]`
// the ASCII capitals only (no case folding). Every position and length counts code points,
// also when characters outside the Basic Multilingual Plane precede the match.
//
// A UnicodeRegex is compiled once and immutable afterwards: keep it as a function-local static
// or a namespace constant and share it between threads; each call makes its own matcher.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

#include "docx/text.h"

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace trv {

// One capture group of a match; `matched` is false for a group that took no part in it
// (its position and length are then 0 and its text empty).
struct RegexGroup {
  bool matched = false;
  std::size_t position = 0;  // code points from the start of the searched text
  std::size_t length = 0;    // code points
  Text text;
};

class RegexMatch {
 public:
  explicit RegexMatch(std::vector<RegexGroup> groups) : groups_(std::move(groups)) {}

  // The whole match.
  std::size_t position() const { return groups_[0].position; }
  std::size_t length() const { return groups_[0].length; }
  std::size_t end() const { return groups_[0].position + groups_[0].length; }
  const Text& text() const { return groups_[0].text; }

  // Number of capture groups of the pattern, not counting the whole match.
  std::size_t group_count() const { return groups_.size() - 1; }
  // Group `i` (0 is the whole match). Throws std::out_of_range beyond group_count().
  const RegexGroup& group(std::size_t i) const { return groups_.at(i); }

 private:
  std::vector<RegexGroup> groups_;
};

class UnicodeRegex {
 public:
  // Compiles a pattern written in UTF-8, without flags. Throws trv::Error naming the pattern
  // when it is not a valid expression.
  explicit UnicodeRegex(std::string_view pattern_utf8);
  ~UnicodeRegex();
  UnicodeRegex(UnicodeRegex&&) noexcept;
  UnicodeRegex& operator=(UnicodeRegex&&) noexcept;
  UnicodeRegex(const UnicodeRegex&) = delete;
  UnicodeRegex& operator=(const UnicodeRegex&) = delete;

  const std::string& pattern() const { return pattern_; }

  // A match that begins at the start of `text` (it need not reach the end).
  std::optional<RegexMatch> match_start(TextView text) const;
  // A match of the whole of `text`.
  std::optional<RegexMatch> match_whole(TextView text) const;
  // The first match that begins at code point `from` or later; none when `from` is past the end.
  std::optional<RegexMatch> search(TextView text, std::size_t from = 0) const;
  // Every non-overlapping match, in text order.
  std::vector<RegexMatch> find_all(TextView text) const;

 private:
  std::string pattern_;
  std::unique_ptr<icu::RegexPattern> compiled_;
};

}  // namespace trv
