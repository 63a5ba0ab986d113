/*
 * Tests UnicodeRegex on text held as code points, so that every position, length and group offset
 * a match reports counts code points, even where a character outside the Basic Multilingual Plane
 * takes two UTF-16 units. One loop runs match_start, match_whole and search over a table of cases.
 * Other tests cover capture groups, searching from an offset, find_all, values that are not scalar
 * values, the error thrown for a bad pattern, and one compiled pattern shared by four threads at
 * once.
 */
#include "engine/unicode_regex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "docx/error.h"

namespace trv {
namespace {

enum class Mode { Start, Whole, Search };

// One table row holds the pattern, the input, which call to make, whether a match is expected, and
// the expected code-point position and length; position and length are ignored when found is
// false.
struct MatchCase {
  const char* pattern;
  Text text;
  Mode mode;
  bool found;
  std::size_t position;
  std::size_t length;
};

// U+20000 (𠀀) and U+1F600 (😀) are two UTF-16 units each: positions after them must still
// count code points.
const MatchCase kMatches[] = {
    {R"(\d+)", T("𠀀ab１２3c"), Mode::Search, true, 3, 3},
    {R"(\d+)", T("😀😀٣٤"), Mode::Search, true, 2, 2},        // Arabic-Indic digits
    {R"(\s+)", T("a\u3000\t b"), Mode::Search, true, 1, 3},  // ideographic space and tab
    {R"(\s)", T("a\u00a0b"), Mode::Search, true, 1, 1},
    {R"([A-Z])", T("Ａa"), Mode::Search, false, 0, 0},       // ASCII only, no case folding
    {R"(\d)", T("x1"), Mode::Start, false, 0, 0},
    {R"(\d)", T("1x"), Mode::Start, true, 0, 1},
    {R"(.)", T("𠀀x"), Mode::Start, true, 0, 1},             // one code point, not one unit
    {R"(\d+)", T("12x"), Mode::Whole, false, 0, 0},
    {R"(𠀀\d+)", T("𠀀12"), Mode::Whole, true, 0, 3},
};

TEST(UnicodeRegex, PositionsAndLengthsCountCodePoints) {
  for (const auto& c : kMatches) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + to_utf8(c.text));
    const UnicodeRegex re(c.pattern);
    // Mode picks one of the three calls; all three return something tested with has_value, so one
    // loop body serves every row.
    const auto m = c.mode == Mode::Start ? re.match_start(c.text)
                   : c.mode == Mode::Whole ? re.match_whole(c.text)
                                           : re.search(c.text);
    ASSERT_EQ(m.has_value(), c.found);
    if (!m) continue;
    EXPECT_EQ(m->position(), c.position);
    EXPECT_EQ(m->length(), c.length);
    // The matched text must equal the same code-point slice of the input, so offsets counted in
    // UTF-16 units would shift the slice after 𠀀 or 😀.
    EXPECT_EQ(m->text(), c.text.substr(c.position, c.length));
  }
}

TEST(UnicodeRegex, CaptureGroupsMapToCodePoints) {
  const UnicodeRegex re(R"((\d+)(x)?(😀+)(y))");
  const auto m = re.search(T("𠀀𠀀12😀😀y"));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->group_count(), 4u);
  // The two leading 𠀀 take positions 0 and 1, so the match starts at 2, and 12😀😀y spans five code
  // points.
  EXPECT_EQ(m->position(), 2u);
  EXPECT_EQ(m->length(), 5u);

  const RegexGroup& digits = m->group(1);
  EXPECT_TRUE(digits.matched);
  EXPECT_EQ(digits.position, 2u);
  EXPECT_EQ(digits.length, 2u);
  EXPECT_EQ(digits.text, T("12"));

  const RegexGroup& absent = m->group(2);  // took no part in the match
  EXPECT_FALSE(absent.matched);
  EXPECT_TRUE(absent.text.empty());

  EXPECT_EQ(m->group(3).position, 4u);
  EXPECT_EQ(m->group(3).text, T("😀😀"));
  EXPECT_EQ(m->group(4).position, 6u);
  // With group_count 4, index 5 lies past the end and must throw out_of_range rather than return
  // an empty group.
  EXPECT_THROW(m->group(5), std::out_of_range);
}

TEST(UnicodeRegex, SearchFromAndFindAll) {
  const UnicodeRegex digits(R"(\d+)");
  const Text text = T("😀1😀22😀333");

  // The offset counts code points: 😀1😀22😀333 puts 22 at 3 and 4, so a search from 2 finds it at 3.
  const auto from = digits.search(text, 2);
  ASSERT_TRUE(from);
  EXPECT_EQ(from->position(), 3u);
  EXPECT_EQ(from->text(), T("22"));
  // An offset past the end, like one exactly at the end, yields no match instead of throwing.
  EXPECT_FALSE(digits.search(text, text.size() + 1));
  EXPECT_FALSE(digits.search(text, text.size()));

  // Greedy \d+ takes each digit run whole, giving three non-overlapping matches at 1, 3 and 6.
  const auto all = digits.find_all(text);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].position(), 1u);
  EXPECT_EQ(all[1].position(), 3u);
  EXPECT_EQ(all[2].position(), 6u);
  EXPECT_EQ(all[2].text(), T("333"));

  // Anchored at the start of the text, not at the search position.
  EXPECT_FALSE(UnicodeRegex(R"(^\d)").search(T("a1"), 1));
}

TEST(UnicodeRegex, ValuesThatAreNoScalarValuesKeepTheirPlace) {
  // A lone surrogate value and a value above U+10FFFF each still take one position, so the digit
  // is found at index 2.
  const Text text = {0xD800, 0x110000, U'7'};
  const auto m = UnicodeRegex(R"(\d)").search(text);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->position(), 2u);
  EXPECT_EQ(m->text(), T("7"));
}

TEST(UnicodeRegex, InvalidPatternThrowsNamingIt) {
  try {
    // The message must quote the pattern, so the failing one can be told apart from others.
    UnicodeRegex re("(unclosed");
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("(unclosed"), std::string::npos);
  }
}

TEST(UnicodeRegex, OneCompiledPatternServesSeveralThreads) {
  // One static pattern is shared by all four threads, and each thread matches 2000 texts built
  // from its own numbers.
  static const UnicodeRegex re(R"(^(\d+)\.(\d+))");
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so the tallies need no lock and are read only after
  // every join.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        const auto m = re.match_start(T(std::to_string(t) + "." + std::to_string(i) + "😀"));
        if (!m || m->group(1).text != T(std::to_string(t)) || m->group(2).text != T(std::to_string(i)))
          ++failures[t];
      }
    });
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace trv
