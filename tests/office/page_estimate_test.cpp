/*
 * Pins the line rule of estimate_pages: 40 lines to a page, one line per 40 characters and at
 * least one per paragraph, with every table and picture on one middle page. Texts are built by
 * count and length, and a last test reads the same figures from a written .docx.
 */
#include "office/page_estimate.h"

#include <gtest/gtest.h>

#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

// `count` paragraphs of `length` characters each: 字 when visible, ideographic spaces when not.
struct Paragraphs {
  int count;
  int length;
  // False makes every character an ideographic space, so the paragraph has no visible text and
  // takes one line.
  bool visible = true;
};

// Each group expands to count copies of one repeated character, so {3, 10} gives three texts of
// ten 字.
std::vector<Text> texts_of(const std::vector<Paragraphs>& groups) {
  std::vector<Text> texts;
  for (const Paragraphs& g : groups)
    for (int i = 0; i < g.count; ++i) texts.push_back(Text(static_cast<std::size_t>(g.length), g.visible ? U'字' : U'\u3000'));
  return texts;
}

struct EstimateCase {
  const char* name;
  std::vector<Paragraphs> paragraphs;
  std::vector<std::pair<int, int>> pages;  // paragraph index, expected page
  int total;
  // Page total/2, at least 1: 7 pages give 3, 3 give 1, 1 gives 1.
  int middle;  // page of every table and picture
};

// 41 characters after 39 one-line paragraphs need two lines, overflow page 1 and start page 2
// holding both, so 38 more fill it and paragraph 78 opens page 3. An overflowing paragraph moves
// on by one page only and leaves its lines modulo 40 there: 50 lines leave 10, 200 leave 0.
const EstimateCase kCases[] = {
    {"hundred short lines fill three pages", {{100, 5}}, {{0, 1}, {39, 1}, {40, 2}, {79, 2}, {80, 3}, {99, 3}}, 3, 1},
    {"seven pages put tables on page three", {{241, 1}}, {{240, 7}}, 7, 3},
    {"one page puts tables on page one", {{3, 10}}, {{2, 1}}, 1, 1},
    {"empty paragraphs take a line each", {{40, 0}, {1, 1}}, {{39, 1}, {40, 2}}, 2, 1},
    {"white space takes one line whatever its length", {{39, 1}, {1, 200, false}, {1, 1}}, {{39, 1}, {40, 2}}, 2, 1},
    {"forty-one characters take two lines", {{39, 1}, {1, 41}, {38, 1}, {1, 1}}, {{39, 2}, {77, 2}, {78, 3}}, 3, 1},
    {"three lines after thirty-nine leave the count at three",
     {{39, 1}, {1, 100}, {37, 1}, {1, 1}}, {{38, 1}, {39, 2}, {76, 2}, {77, 3}}, 3, 1},
    {"forty lines alone fill page one", {{1, 1600}, {1, 1}}, {{0, 1}, {1, 2}}, 2, 1},
    {"forty lines crossing leave the new page empty", {{1, 1}, {1, 1600}, {40, 1}, {1, 1}}, {{1, 2}, {41, 2}, {42, 3}}, 3, 1},
    {"fifty lines crossing leave ten lines", {{1, 1}, {1, 2000}, {30, 1}, {1, 1}}, {{1, 2}, {31, 2}, {32, 3}}, 3, 1},
    {"a very long paragraph never skips a page", {{1, 1}, {1, 8000}, {1, 1}}, {{1, 2}, {2, 2}}, 2, 1},
    {"no paragraphs give one page", {}, {}, 1, 1},
};

TEST(PageEstimate, FollowsTheLineRule) {
  for (const EstimateCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Text> texts = texts_of(c.paragraphs);
    // Two tables and three pictures are passed, so the maps hold keys 0-1 and 0-2.
    const PageEstimate e = estimate_pages(texts, 2, 3);
    EXPECT_EQ(e.total_pages, c.total);
    ASSERT_EQ(e.paragraph_pages.size(), texts.size());
    for (auto [index, page] : c.pages) EXPECT_EQ(e.paragraph_pages.at(index), page) << "paragraph " << index;
    EXPECT_EQ(e.table_pages, (PageMap{{0, c.middle}, {1, c.middle}}));
    EXPECT_EQ(e.shape_pages, (PageMap{{0, c.middle}, {1, c.middle}, {2, c.middle}}));
  }
}

TEST(PageEstimate, CountsWhiteSpaceInTheLengthOfAParagraphWithText) {
  // "字" plus 40 spaces is 41 characters, two lines, so after 39 one-line paragraphs it crosses
  // onto page 2.
  Text text = T("字");
  text.append(40, U' ');
  std::vector<Text> texts(39, T("短"));
  texts.push_back(text);
  EXPECT_EQ(estimate_pages(texts, 0, 0).paragraph_pages.at(39), 2);
}

TEST(PageEstimate, VisibleTextIgnoresEveryKindOfWhiteSpace) {
  EXPECT_FALSE(has_visible_text(T("")));
  EXPECT_FALSE(has_visible_text(T(" \t\r\n\v\f\u3000\u00A0")));
  EXPECT_TRUE(has_visible_text(T("\r\a")));  // a table cell's end mark is not white space
  EXPECT_TRUE(has_visible_text(T("\u3000字\u3000")));
}

TEST(PageEstimate, ReadsBodyParagraphsTablesAndPicturesOfTheDocument) {
  using namespace trv::testing;
  const std::string picture =
      R"(<w:r><w:drawing><wp:inline><wp:extent cx="10" cy="10"/></wp:inline></w:drawing></w:r>)";
  std::string body;
  for (int i = 0; i < 100; ++i) body += p(r("正文"));
  // The cell paragraphs are not body paragraphs and take no lines.
  body += tbl(tr(tc(p(r("单元格")) + p(picture))) + tr(tc(p(r("单元格")))));
  body += p(picture);
  TempDir dir;
  const auto path = write_docx(dir / "估算.docx", body);

  const PageEstimate e = estimate_pages(docx::Document(path));
  EXPECT_EQ(e.total_pages, 3);
  EXPECT_EQ(e.paragraph_pages.size(), 101u);
  EXPECT_EQ(e.paragraph_pages.at(100), 3);
  EXPECT_EQ(e.table_pages, (PageMap{{0, 1}}));
  EXPECT_EQ(e.shape_pages, (PageMap{{0, 1}, {1, 1}}));
}

}  // namespace
}  // namespace trv::office
