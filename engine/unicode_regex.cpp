// ICU matches in UTF-16; texts are converted per call and every index the matcher reports is
// mapped back to code points.
#include "engine/unicode_regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdint>

#include "docx/error.h"

namespace trv {
namespace {

using MatcherPtr = std::unique_ptr<icu::RegexMatcher>;

// A Text as UTF-16, with the way back from code units to code points.
class Utf16Text {
 public:
  // Only a text that holds a supplementary code point gets a table from units to code points. In
  // any other text each code point is one unit, replaced values included, so indexes pass through
  // unchanged. For example, a, U+1D7D9, b gives the units a, high, low, b and to_cp_ = {0, 1, 1,
  // 2, 3}.
  explicit Utf16Text(TextView text) {
    bool supplementary = false;
    for (char32_t c : text) supplementary |= c >= 0x10000 && c <= 0x10FFFF;
    if (supplementary) to_cp_.reserve(text.size() * 2 + 1);
    std::size_t cp = 0;
    for (char32_t c : text) {
      // A value that is no scalar value (lone surrogate, beyond U+10FFFF) stays one code
      // point, so the mapping stays one to one.
      const UChar32 u = (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ? 0xFFFD : static_cast<UChar32>(c);
      units_.append(u);
      if (supplementary) {
        to_cp_.push_back(cp);
        // The low surrogate maps to the same code point as the high surrogate.
        if (u >= 0x10000) to_cp_.push_back(cp);
      }
      ++cp;
    }
    // An entry for one past the last unit, so that a match ending at the end of the text maps to
    // the code point count.
    if (supplementary) to_cp_.push_back(cp);
  }

  const icu::UnicodeString& units() const { return units_; }
  std::size_t code_point(int64_t unit) const {
    return to_cp_.empty() ? static_cast<std::size_t>(unit) : to_cp_[static_cast<std::size_t>(unit)];
  }
  int64_t unit(std::size_t code_point) const {
    // moveIndex32 steps that many code points forward from unit 0, which takes linear time.
    return to_cp_.empty() ? static_cast<int64_t>(code_point) : units_.moveIndex32(0, static_cast<int32_t>(code_point));
  }

 private:
  icu::UnicodeString units_;
  std::vector<std::size_t> to_cp_;  // empty when every code point is one code unit
};

void throw_on_failure(UErrorCode status, const std::string& pattern) {
  if (U_FAILURE(status)) throw Error("正则表达式匹配失败：" + pattern, u_errorName(status));
}

RegexMatch make_match(const icu::RegexMatcher& m, const Utf16Text& u16, TextView text, const std::string& pattern) {
  std::vector<RegexGroup> groups(static_cast<std::size_t>(m.groupCount()) + 1);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    UErrorCode status = U_ZERO_ERROR;
    const int64_t start = m.start64(static_cast<int32_t>(g), status);
    const int64_t end = m.end64(static_cast<int32_t>(g), status);
    // Both calls share one status, and an ICU call leaves an already failed status alone, so one
    // check after both calls covers either failure.
    throw_on_failure(status, pattern);
    // A group that took no part reports -1 and keeps its defaults.
    if (start < 0) continue;
    RegexGroup& group = groups[g];
    group.matched = true;
    group.position = u16.code_point(start);
    group.length = u16.code_point(end) - group.position;
    // Cut from the original text, so a value that was replaced by U+FFFD for matching comes back
    // as it was.
    group.text = Text(text.substr(group.position, group.length));
  }
  return RegexMatch(std::move(groups));
}

}  // namespace

UnicodeRegex::UnicodeRegex(std::string_view pattern_utf8) : pattern_(pattern_utf8) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  compiled_.reset(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(icu::StringPiece(pattern_.data(), static_cast<int32_t>(pattern_.size()))), 0,
      where, status));
  if (U_FAILURE(status) || !compiled_)
    throw Error("正则表达式无效：" + pattern_, u_errorName(status));
}

// Defined here, where icu::RegexPattern is a complete type, because unique_ptr needs the full type
// to destroy it.
UnicodeRegex::~UnicodeRegex() = default;
UnicodeRegex::UnicodeRegex(UnicodeRegex&&) noexcept = default;
UnicodeRegex& UnicodeRegex::operator=(UnicodeRegex&&) noexcept = default;

namespace {

// The matcher refers to the units of u16 without copying them. Each caller therefore declares u16
// before the matcher, so that u16 outlives it.
MatcherPtr make_matcher(const icu::RegexPattern& pattern, const Utf16Text& u16, const std::string& source) {
  UErrorCode status = U_ZERO_ERROR;
  MatcherPtr m(pattern.matcher(u16.units(), status));
  throw_on_failure(status, source);
  return m;
}

}  // namespace

std::optional<RegexMatch> UnicodeRegex::match_start(TextView text) const {
  const Utf16Text u16(text);
  MatcherPtr m = make_matcher(*compiled_, u16, pattern_);
  UErrorCode status = U_ZERO_ERROR;
  // lookingAt anchors the match at the start without requiring it to reach the end, while matches
  // in match_whole requires both.
  const bool found = m->lookingAt(status);
  throw_on_failure(status, pattern_);
  if (!found) return std::nullopt;
  return make_match(*m, u16, text, pattern_);
}

std::optional<RegexMatch> UnicodeRegex::match_whole(TextView text) const {
  const Utf16Text u16(text);
  MatcherPtr m = make_matcher(*compiled_, u16, pattern_);
  UErrorCode status = U_ZERO_ERROR;
  const bool found = m->matches(status);
  throw_on_failure(status, pattern_);
  if (!found) return std::nullopt;
  return make_match(*m, u16, text, pattern_);
}

std::optional<RegexMatch> UnicodeRegex::search(TextView text, std::size_t from) const {
  // A start past the end is refused here. A start equal to the size stays allowed, so an empty
  // match at the end can still be found.
  if (from > text.size()) return std::nullopt;
  const Utf16Text u16(text);
  MatcherPtr m = make_matcher(*compiled_, u16, pattern_);
  UErrorCode status = U_ZERO_ERROR;
  const bool found = m->find(u16.unit(from), status);
  throw_on_failure(status, pattern_);
  if (!found) return std::nullopt;
  return make_match(*m, u16, text, pattern_);
}

std::vector<RegexMatch> UnicodeRegex::find_all(TextView text) const {
  const Utf16Text u16(text);
  MatcherPtr m = make_matcher(*compiled_, u16, pattern_);
  std::vector<RegexMatch> out;
  UErrorCode status = U_ZERO_ERROR;
  // Each find continues after the previous match. An error also makes find return false, so the
  // status is checked again after the loop.
  while (m->find(status)) {
    throw_on_failure(status, pattern_);
    out.push_back(make_match(*m, u16, text, pattern_));
  }
  throw_on_failure(status, pattern_);
  return out;
}

}  // namespace trv
