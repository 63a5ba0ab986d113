/*
 * Tests FormatChecker end to end. Each case writes a small .docx with the builder helpers, runs
 * check on it, and compares the violations, counts and page numbers it returns. words_config
 * builds the configuration most cases share. The ExtractContext case drives the excerpt helper
 * directly from a table of cases. The Driver cases cover the stop test, the progress callback and
 * CheckContext, which records findings until take_findings hands them over. Pages come from the
 * PageMaps given to the constructor, keyed by paragraph or table index.
 */
#include "engine/checker.h"

#include <gtest/gtest.h>

#include <atomic>

#include "docx/error.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

using namespace trv::testing;

// Enables only the given checks, check 1 by default, whose findings these tests expect to be named
// sensitive-word search. It converts the words with T and keeps their order, and every other field
// keeps CheckConfig's defaults.
CheckConfig words_config(std::initializer_list<const char*> words, std::set<int> enabled = {1}) {
  CheckConfig config;
  config.enabled_checks = std::move(enabled);
  for (const char* w : words) config.sensitive_words.push_back(T(w));
  return config;
}

// pos is passed to extract_context as it stands, with -1 wherever the function is left to find the
// hit itself.
struct ContextCase {
  const char* full;
  const char* hit;
  long long pos;
  const char* expected;
};

TEST(ExtractContext, CasesOfTheExcerptRule) {
  const ContextCase cases[] = {
      {"", "词", -1, "词"},                                  // empty text: the hit itself
      {"一二三四五甲乙六七八九十壹", "甲乙", 5, "一二三四五甲乙六七八九十..."},
      {"一二三四五六七甲乙", "甲乙", -1, "...三四五六七甲乙"},
      {"甲乙丙丁戊己庚辛壬癸子丑", "无", -1, "甲乙丙丁戊己..."},  // not found: from 0
      {"短文本", "短", -1, "短文本"},
      {"aaaa", "", -1, "aaaa"},                               // an empty hit occurs at 0
      {"0123456789abcdef", "x", 8, "...3456789abcd..."},       // a given position is used as it comes
      {"𠀀𠀁𠀂𠀃𠀄𠀅𠀆甲𠀇", "甲", -1, "...𠀂𠀃𠀄𠀅𠀆甲𠀇"},       // code points, not UTF-16 units
  };
  // An excerpt keeps up to five code points on each side of the hit, with "..." where text is cut.
  // With "0123456789abcdef" and position 8, the hit slot is "8", the five before are "34567" and
  // the five after are "9abcd", and both ends get "...".
  for (const auto& c : cases)
    EXPECT_EQ(to_utf8(extract_context(T(c.full), T(c.hit), c.pos)), c.expected) << c.full << " / " << c.hit;
}

// A cell gives one finding per word, however often the word occurs in the cell.
TEST(SensitiveWords, EveryBodyOccurrenceWithoutOverlapButOnlyTheFirstInACell) {
  TempDir dir;
  // "AAAA" holds "AA" at 0 and 2 without overlap, so the body gives two findings and the identical
  // cell text gives one.
  const auto path = write_docx(dir / "a.docx", p(r("AAAA")) + tbl(tr(tc(p(r("AAAA"))))));
  PageMaps pages;
  // The body finding takes page 3 from paragraph 0 and the cell finding takes page 7 from table 0.
  pages.paragraphs = {{0, 3}};
  pages.tables = {{0, 7}};
  FormatChecker checker(words_config({"AA"}), pages);
  const auto result = checker.check(path);
  ASSERT_EQ(result.violations.size(), 3u);
  const auto& body = result.violations[0];
  EXPECT_EQ(body.check_id, 1);
  EXPECT_EQ(to_utf8(body.check_name), "敏感词检查");
  EXPECT_EQ(body.page_number, 3);
  EXPECT_EQ(to_utf8(body.description), "发现敏感词：「AA」");
  EXPECT_TRUE(body.is_text_violation);
  EXPECT_EQ(to_utf8(body.keyword), "AA");
  EXPECT_EQ(body.paragraph_index, 0);
  EXPECT_EQ(to_utf8(body.content), "AAAA");
  EXPECT_EQ(result.violations[1].paragraph_index, 0);
  const auto& cell = result.violations[2];
  EXPECT_EQ(cell.page_number, 7);
  // Cell findings carry -1 as paragraph_index, the same value a default Violation has.
  EXPECT_EQ(cell.paragraph_index, -1);
  EXPECT_EQ(to_utf8(cell.description), "表格内发现敏感词：「AA」");
}

TEST(SensitiveWords, OrderIsParagraphThenWordThenPosition) {
  TempDir dir;
  // With words 甲 then 乙, paragraph 0 gives 甲 at positions 1 and 3 before 乙 at 0 and 2, so the
  // config's word order outranks position.
  const auto path = write_docx(dir / "a.docx", p(r("乙甲乙甲")) + p(r("甲")));
  FormatChecker checker(words_config({"甲", "乙"}));
  const auto result = checker.check(path);
  std::vector<std::pair<int, std::string>> seen;
  for (const auto& v : result.violations) seen.emplace_back(v.paragraph_index, to_utf8(v.keyword));
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{0, "甲"}, {0, "甲"}, {0, "乙"}, {0, "乙"}, {1, "甲"}}));
  EXPECT_EQ(to_utf8(result.violations[0].content), "乙甲乙甲");
}

TEST(SensitiveWords, ExactCaseSensitiveMatchingAcrossRuns) {
  TempDir dir;
  const auto path = write_docx(dir / "a.docx",
                               p(r("abc ＡＢＣ")) + p(r("华信", "<w:b/>") + r("达公司")) + p(r("   ")));
  // The text is joined over runs, so 华信达 is found although a bold run splits it. The single space
  // hits once in the first paragraph and three times in "   ".
  FormatChecker checker(words_config({"ABC", "华信达", "", " "}));
  const auto result = checker.check(path);
  std::vector<std::string> keywords;
  for (const auto& v : result.violations) keywords.push_back(to_utf8(v.keyword));
  // "ABC" matches neither small nor full-width letters; the empty word is skipped; the
  // spaces-only paragraph is searched like any other.
  EXPECT_EQ(keywords, (std::vector<std::string>{" ", "华信达", " ", " ", " "}));
}

TEST(SensitiveWords, MergedCellsAreReportedOncePerAppearance) {
  TempDir dir;
  // The first row holds 甲方 spanning two grid columns and 乙 opening a vertical merge. The second
  // row holds two empty cells and the merge's continuation.
  const std::string rows = tr(tc(p(r("甲方")), R"(<w:gridSpan w:val="2"/>)") + tc(p(r("乙")), R"(<w:vMerge w:val="restart"/>)")) +
                           tr(tc(p()) + tc(p()) + tc(p(), "<w:vMerge/>"));
  const auto path = write_docx(dir / "a.docx", tbl(rows));
  FormatChecker checker(words_config({"甲", "乙"}));
  const auto result = checker.check(path);
  EXPECT_EQ(result.violations.size(), 4u);  // 甲 twice (span), 乙 twice (two rows of the merge)
  // The chars are counted once per appearance too: 甲方 is two characters counted twice, and 乙 is
  // one character counted twice, giving 6.
  EXPECT_EQ(result.total_chars, 2 * 2 + 2);
}

TEST(SensitiveWords, HeadersTextBoxesAndNestedTablesAreNotSearched) {
  TempDir dir;
  const std::string textbox =
      R"(<w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml"><v:textbox><w:txbxContent>)" + p(r("甲")) +
      R"(</w:txbxContent></v:textbox></v:shape></w:pict></w:r>)";
  // The two 甲 sit in a text box inside a body run and in a table nested in a cell.
  const auto path = write_docx(dir / "a.docx", p(textbox) + tbl(tr(tc(p() + tbl(tr(tc(p(r("甲")))))))));
  FormatChecker checker(words_config({"甲"}));
  EXPECT_TRUE(checker.check(path).violations.empty());
}

TEST(Driver, EmptyDocumentCountsNothingAndNeverReportsProgress) {
  TempDir dir;
  // An empty body gives no text, so no progress step is ever reached. file_name is the path's last
  // component.
  const auto path = write_docx(dir / "空.docx", "");
  FormatChecker checker(words_config({"甲"}, all_checks()));
  int calls = 0;
  checker.set_progress([&](int, int) { ++calls; });
  const auto result = checker.check(path);
  EXPECT_EQ(result.total_chars, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(result.file_name, "空.docx");
}

TEST(Driver, StopBeforeTheStartStillRunsCheckOneThenStopsAtTheFirstPoint) {
  TempDir dir;
  const auto path = write_docx(dir / "a.docx", p(r("甲乙")));
  PageMaps pages;
  pages.total = 9;
  FormatChecker checker(words_config({"甲"}, all_checks()), pages);
  std::atomic<bool> stop{true};
  // The stop test is already true before check starts.
  checker.set_stop_test([&] { return stop.load(); });
  const auto result = checker.check(path);
  // file_name stays empty on the stopped run, unlike the completed run in the previous case.
  // total_pages is still copied from the PageMaps, and check 1's finding and the character count
  // are kept.
  EXPECT_EQ(result.file_name, "");
  EXPECT_EQ(result.total_pages, 9);
  EXPECT_EQ(result.total_chars, 2);
  ASSERT_EQ(result.violations.size(), 1u);
  EXPECT_EQ(result.violations[0].check_id, 1);
}

TEST(Driver, DisabledCheckRecordsNothingAndCheckingTwiceStartsAfresh) {
  TempDir dir;
  const auto path = write_docx(dir / "a.docx", p(r("甲")));
  FormatChecker checker(words_config({"甲"}, {1}));
  EXPECT_EQ(checker.check(path).violations.size(), 1u);
  // The second call also returns exactly one finding, so findings do not accumulate across calls
  // on one checker.
  EXPECT_EQ(checker.check(path).violations.size(), 1u);
}

TEST(Driver, TheContextRecordsOnlyEnabledChecksAndUnlocatedPagesAreZero) {
  TempDir dir;
  const docx::Document document(write_docx(dir / "a.docx", p(r("甲"))));
  const CheckConfig config = words_config({"甲"}, {1});
  PageMaps pages;
  pages.paragraphs = {{0, 3}};
  const StopTest stop;
  const ProgressCallback progress;
  const CheckOptions options = parse_check_options(config);
  // A default StopTest and ProgressCallback are passed, and stop_requested reports false with
  // them.
  CheckContext ctx(config, options, pages, document, stop, progress);
  // Check 2 is not enabled, so this add is dropped, and only check 1's finding is kept.
  ctx.add(2, 1, T("x"), T("y"));
  ctx.add(1, 1, T("x"), T("y"));
  EXPECT_EQ(ctx.take_findings().size(), 1u);
  // take_findings empties the store, so a second call returns nothing.
  EXPECT_TRUE(ctx.take_findings().empty());
  EXPECT_EQ(ctx.paragraph_page(0), 3);
  EXPECT_EQ(ctx.paragraph_page(42), 0);
  EXPECT_FALSE(ctx.stop_requested());
}

TEST(Driver, AnUnreadableDocumentReachesTheCaller) {
  TempDir dir;
  // The missing file makes check throw trv::Error instead of returning an empty result.
  FormatChecker checker(CheckConfig{});
  EXPECT_THROW(checker.check(dir / "missing.docx"), trv::Error);
}

TEST(CheckModel, DefaultsAndSummary) {
  const CheckConfig config;
  EXPECT_EQ(config.enabled_checks.size(), 18u);
  EXPECT_EQ(config.line_spacing, "30磅");
  EXPECT_EQ(config.font_size, 14.0);
  EXPECT_STREQ(font_size_name(10.5), "五号");
  // 10.55 still maps to 五号, so the lookup tolerates a small distance from the nominal size.
  EXPECT_STREQ(font_size_name(10.55), "五号");
  EXPECT_STREQ(font_size_name(13.0), "四号");
  CheckResult result;
  EXPECT_TRUE(result.summary().empty());
  for (int id : {6, 1, 6}) {
    Violation v;
    v.check_id = id;
    result.violations.push_back(v);
  }
  // summary counts findings per check_id in order of first appearance, so ids 6, 1, 6 give
  // {6,2},{1,1}.
  EXPECT_EQ(result.summary(), (std::vector<std::pair<int, int>>{{6, 2}, {1, 1}}));
  const Violation v;
  EXPECT_FALSE(v.is_text_violation);
  EXPECT_EQ(v.paragraph_index, -1);
}

}  // namespace
}  // namespace trv
