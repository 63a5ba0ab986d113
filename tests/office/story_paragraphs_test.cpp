/*
 * Tests that story_paragraphs lists the paragraphs of a .docx body in order. Only paragraphs
 * standing directly in the body get a running key; paragraphs in tables, content controls and
 * alternate content get -1. row_ends records, for each table row, how many listed paragraphs come
 * up to and including that row's last paragraph. The tests also cover suite_paragraph_keys, which
 * fits such a story to the number of paragraphs a suite reports, and check real documents against
 * docx::Document::paragraphs.
 */
#include "office/story_paragraphs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

using namespace trv::testing;

// The Document is built and read inside the return expression, before dir is destroyed at the end
// of the function.
StoryParagraphs story_of(const std::string& body) {
  TempDir dir;
  return story_paragraphs(docx::Document(write_docx(dir / "story.docx", body)));
}

TEST(StoryParagraphs, NumbersOnlyDirectBodyParagraphs) {
  const std::string text_box =
      R"(<w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml"><v:textbox><w:txbxContent>)" +
      p(r("文本框")) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
  // The text box paragraph inside 乙 is not listed at all, so keys has eight entries. The content
  // control's paragraph is listed as -1, and sectPr adds nothing.
  const std::string body = p(r("甲")) +                                             // body 0
                           tbl(tr(tc(p(r("a")) + p(r("b"))) + tc(p(r("c")))) + tr(tc(p(r("d"))))) +
                           "<w:sdt><w:sdtContent>" + p(r("控件")) + "</w:sdtContent></w:sdt>" +
                           p(r("乙") + text_box) +                                  // body 1
                           p(r("丙")) + "<w:sectPr/>";                              // body 2
  const StoryParagraphs story = story_of(body);
  EXPECT_EQ(story.keys, (std::vector<int>{0, -1, -1, -1, -1, -1, 1, 2}));
  // Row one holds a, b and c at positions 1 to 3, so it ends at 4; row two holds d at position 4,
  // so it ends at 5.
  EXPECT_EQ(story.row_ends, (std::vector<std::size_t>{4, 5}));
  EXPECT_FALSE(story.ends_in_table);
}

TEST(StoryParagraphs, NestedTablesEndTheirOwnRows) {
  const std::string inner = tbl(tr(tc(p(r("内")))));
  const StoryParagraphs story = story_of(tbl(tr(tc(inner + p(r("外"))))));
  EXPECT_EQ(story.keys, (std::vector<int>{-1, -1}));
  // The inner row ends after 内 (1) and the outer row after 外 (2); the last listed paragraph is in
  // a table, so ends_in_table is true.
  EXPECT_EQ(story.row_ends, (std::vector<std::size_t>{1, 2}));
  EXPECT_TRUE(story.ends_in_table);
}

TEST(StoryParagraphs, CountsOneChoiceOfAlternateContent) {
  const StoryParagraphs story = story_of(p(r("甲")) + "<mc:AlternateContent><mc:Choice Requires=\"w14\">" +
                                         p(r("新")) + "</mc:Choice><mc:Fallback>" + p(r("旧")) +
                                         "</mc:Fallback></mc:AlternateContent>" + p(r("乙")));
  // Only the Choice's 新 is listed, as -1; the Fallback's 旧 is left out.
  EXPECT_EQ(story.keys, (std::vector<int>{0, -1, 1}));
}

// Body 0, one table of two rows with one cell paragraph each, body 1.
StoryParagraphs two_row_table() { return {{0, -1, -1, 1}, {2, 3}, false}; }
// Body 0, then a final table of two rows.
StoryParagraphs final_table() { return {{0, -1, -1}, {2, 3}, true}; }

// count is the number of paragraphs the suite lists; keys is the mapping expected for that count,
// or nullopt when no arrangement gives that count.
struct KeysCase {
  const char* name;
  StoryParagraphs story;
  std::size_t count;
  std::optional<std::vector<int>> keys;
};

TEST(SuiteParagraphKeys, MatchesTheSuitesWayOfListing) {
  // Each row end may add one -1 mark, and a final table may be followed by one closing paragraph.
  // Two rows give 4 paragraphs plus 2 marks, so 4 or 6 fit and 5 fits neither; final_table gives 3
  // + 2 marks + 1 closing paragraph = 6. A story without a table accepts no closing paragraph, so
  // a count of 3 fails.
  const KeysCase cases[] = {
      {"row end marks listed", two_row_table(), 6, std::vector<int>{0, -1, -1, -1, -1, 1}},
      {"row end marks not listed", two_row_table(), 4, std::vector<int>{0, -1, -1, 1}},
      {"closing paragraph after a final table", final_table(), 6, std::vector<int>{0, -1, -1, -1, -1, -1}},
      {"final table without closing paragraph", final_table(), 5, std::vector<int>{0, -1, -1, -1, -1}},
      {"no marks, closing paragraph", final_table(), 4, std::vector<int>{0, -1, -1, -1}},
      {"one paragraph too many", two_row_table(), 5, std::nullopt},
      {"one paragraph too few", two_row_table(), 3, std::nullopt},
      {"closing paragraph only after a table", StoryParagraphs{{0, 1}, {}, false}, 3, std::nullopt},
      {"plain document", StoryParagraphs{{0, 1}, {}, false}, 2, std::vector<int>{0, 1}},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(suite_paragraph_keys(c.story, c.count), c.keys);
  }
}

// Real documents: every body paragraph gets its own key, in order, however the document nests
// its tables, content controls and text boxes.
TEST(StoryParagraphs, NumbersEveryBodyParagraphOfRealDocuments) {
  // The corpus is looked for beside the source tree, and the test is skipped when it is absent.
  const auto corpus = std::filesystem::path(TRV_SOURCE_DIR).parent_path() / "shared" / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int documents = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".docx") continue;
    std::unique_ptr<docx::Document> doc;
    try {
      doc = std::make_unique<docx::Document>(entry.path());
    } catch (const std::exception&) {
      continue;  // refused by the reader; the page locator never sees it
    }
    SCOPED_TRACE(entry.path().u8string());
    ++documents;
    const StoryParagraphs story = story_paragraphs(*doc);
    std::vector<int> body_keys;
    // Keeping only the non-negative keys must give exactly 0 to n-1, where n is the reader's own
    // paragraph count.
    std::copy_if(story.keys.begin(), story.keys.end(), std::back_inserter(body_keys), [](int k) { return k >= 0; });
    ASSERT_EQ(body_keys.size(), doc->paragraphs().size());
    for (std::size_t i = 0; i < body_keys.size(); ++i) ASSERT_EQ(body_keys[i], static_cast<int>(i));
    EXPECT_TRUE(std::is_sorted(story.row_ends.begin(), story.row_ends.end()));
  }
  // At least one document must have been read, so an empty corpus, or one whose every file is
  // refused, fails.
  EXPECT_GT(documents, 0);
}

}  // namespace
}  // namespace trv::office
