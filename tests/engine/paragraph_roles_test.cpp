/*
 * Tests body_paragraph_roles, which gives each body paragraph a Role from its style, outline level
 * or enclosing TOC field. roles_of writes a body and a styles part into a temporary .docx, reads
 * it back and names each role through ROLE_KEYS. style and styled build a paragraph style and a
 * paragraph that uses it. The corpus case runs over every readable .docx under a shared directory
 * and checks what share of chapter-title lines come out as headings. It skips itself when that
 * directory is absent.
 */
#include "engine/paragraph_roles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/support/docx_builder.h"

namespace trv::testing {
namespace {

// ROLE_KEYS is indexed by the enum's underlying value, so its keys must follow the enum's order.
const char* role_name(Role role) { return ROLE_KEYS[static_cast<std::size_t>(role)]; }

std::vector<std::string> roles_of(const std::string& body, const std::string& styles_inner) {
  TempDir dir;
  // styles_inner is wrapped by styles_xml and stored as word/styles.xml, and the result holds one
  // key per body paragraph.
  const auto path = write_docx(dir / "d.docx", body, {{"word/styles.xml", styles_xml(styles_inner)}});
  const docx::Document doc(path);
  std::vector<std::string> out;
  for (Role role : body_paragraph_roles(doc)) out.push_back(role_name(role));
  return out;
}

// extra goes inside w:style after the name, for a w:pPr or a w:basedOn.
std::string style(const std::string& id, const std::string& name, const std::string& extra = "") {
  return R"(<w:style w:type="paragraph" w:styleId=")" + id + R"("><w:name w:val=")" + name + R"("/>)" + extra +
         "</w:style>";
}

std::string styled(const std::string& id) { return p(r("文字"), R"(<w:pStyle w:val=")" + id + R"("/>)"); }

TEST(ParagraphRoles, HeadingsAreFoundByEveryWayWordAndWpsMakeThem) {
  struct Case {
    const char* name;
    std::string styles;
    std::string paragraph;
    const char* role;
  };
  // An outline level counts from 0, so value 1 gives heading2 and value 9 gives body. The
  // paragraph's own level outranks its style, and basedOn chains are followed. Heading 6 falls
  // into heading4, and the A/B basedOn cycle ends as body instead of looping.
  const Case cases[] = {
      {"English built-in style", style("Heading1", "heading 1"), styled("Heading1"), "heading1"},
      {"Chinese Word's numeric style id", style("2", "heading 2"), styled("2"), "heading2"},
      {"style named 标题 3", style("a3", "标题 3"), styled("a3"), "heading3"},
      {"own outline level", "", p(r("文字"), R"(<w:outlineLvl w:val="1"/>)"), "heading2"},
      {"outline level 9 is body text", "", p(r("文字"), R"(<w:outlineLvl w:val="9"/>)"), "body"},
      {"own outline level beats the style", style("Heading1", "heading 1"),
       p(r("文字"), R"(<w:pStyle w:val="Heading1"/><w:outlineLvl w:val="2"/>)"), "heading3"},
      {"outline level through basedOn",
       style("Base", "Base", R"(<w:pPr><w:outlineLvl w:val="0"/></w:pPr>)") +
           style("Mine", "我的标题", R"(<w:basedOn w:val="Base"/>)"),
       styled("Mine"), "heading1"},
      {"custom style based on a heading style", style("Heading2", "heading 2") + style("My2", "投标二级", R"(<w:basedOn w:val="Heading2"/>)"),
       styled("My2"), "heading2"},
      {"levels 4 to 9 share one role", style("Heading6", "heading 6"), styled("Heading6"), "heading4"},
      {"Title is no heading level", style("Title", "Title"), styled("Title"), "body"},
      {"a loop in basedOn ends", style("A", "A", R"(<w:basedOn w:val="B"/>)") + style("B", "B", R"(<w:basedOn w:val="A"/>)"),
       styled("A"), "body"},
      {"table of contents style", style("TOC1", "toc 1"), styled("TOC1"), "toc"},
      {"WPS's 目录 style", style("11", "目录 2"), styled("11"), "toc"},
      {"unknown style", "", styled("Nope"), "body"},
  };
  for (const Case& c : cases) EXPECT_EQ(roles_of(c.paragraph, c.styles), std::vector<std::string>{c.role}) << c.name;
}

TEST(ParagraphRoles, ParagraphsInsideATocFieldAreTheTableOfContents) {
  const std::string begin = R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> TOC \o "1-3" \h </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)";
  const std::string end = R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
  const std::string pageref = R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGEREF _Toc1 \h </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)" +
                              r("3") + end;
  // The TOC field opens in the second paragraph and closes in the fourth. The PAGEREF fields
  // nested inside open and close within their own paragraphs without ending it, so exactly those
  // three paragraphs are toc.
  const std::string body = p(r("前言")) + p(begin + r("第一章") + pageref) + p(r("第二章") + pageref) + p(end) +
                           p(r("正文")) + p(r("页码"), "") ;
  EXPECT_EQ(roles_of(body, ""), (std::vector<std::string>{"body", "toc", "toc", "toc", "body", "body"}));
}

// "第三章 施工方案": a chapter's title as theses and bids write it, short and on a line of its own.
bool looks_like_chapter_title(const Text& text) {
  static const Text kNumerals = T("一二三四五六七八九十0123456789");
  // A title must be 3 to 30 code points long and start with 第.
  if (text.size() < 3 || text.size() > 30 || text[0] != U'第') return false;
  std::size_t i = 1;
  while (i < text.size() && kNumerals.find(text[i]) != Text::npos) ++i;
  // At least one numeral must sit between 第 and 章, and the line must have no tab. "第三章 施工方案" stops
  // at 章 with i = 2 and passes. "第章" fails because i stays 1. A TOC line "第一章\t5" fails on its
  // tab.
  return i > 1 && i < text.size() && text[i] == U'章' && text.find(U'\t') == Text::npos;
}

// The corpus's theses and bids make their chapter titles with heading styles, with outline
// levels, with styles named 标题 1 — or by direct formatting alone, which makes no heading by
// the rule. Every line that reads like a chapter title and names a paragraph style of its own
// (not the document's default, Normal or 正文) is found as a heading, most as a first-level one; every document
// gets one role per paragraph.
TEST(ParagraphRolesCorpus, ChapterTitlesOfTheCorpusAreHeadings) {
  // TRV_SOURCE_DIR comes from the build, and the corpus is looked for beside the source tree.
  const std::filesystem::path corpus = std::filesystem::path(TRV_SOURCE_DIR) / ".." / "shared" / "corpus";
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "../shared/corpus is absent";
  int documents = 0, titles = 0, styled = 0, as_heading = 0, as_first_level = 0;
  std::map<std::string, int> totals;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".docx") continue;
    std::unique_ptr<docx::Document> doc;
    try {
      // Files that fail to open with any std::exception are left out of every count.
      doc = std::make_unique<docx::Document>(entry.path());
    } catch (const std::exception&) {
      continue;
    }
    const auto roles = body_paragraph_roles(*doc);
    // Every document must get exactly one role per body paragraph.
    ASSERT_EQ(roles.size(), doc->paragraphs().size()) << entry.path();
    ++documents;
    for (std::size_t i = 0; i < roles.size(); ++i) {
      ++totals[role_name(roles[i])];
      if (roles[i] == Role::toc || !looks_like_chapter_title(doc->paragraph_texts()[i])) continue;
      ++titles;
      const docx::Element ppr = doc->paragraphs()[i].child("pPr");
      const std::string style = ppr.child("pStyle").val().value_or("");
      const std::string default_style = doc->default_paragraph_style().attr("styleId").value_or("");
      const std::string name = doc->style(style).child("name").val().value_or("");
      // A line with no style, the default style, or a style named Normal or 正文 counts as plain.
      const bool plain = style.empty() || style == default_style || name == "Normal" || name == "正文";
      // A plain line joins the styled count only when its own w:pPr carries an outline level.
      if (plain && !ppr.child("outlineLvl")) continue;
      ++styled;
      if (roles[i] >= Role::heading1 && roles[i] <= Role::heading4) ++as_heading;
      if (roles[i] == Role::heading1) ++as_first_level;
    }
  }
  std::cout << "documents " << documents << ", chapter titles " << titles << ", styled " << styled << ", as headings "
            << as_heading
            << ", as first-level " << as_first_level;
  for (const auto& [role, count] : totals) std::cout << ", " << role << " " << count;
  std::cout << "\n";
  ASSERT_GT(styled, 20);
  // Integer form of 90%: with 40 styled titles at least 36 must be headings.
  EXPECT_GE(as_heading * 10, styled * 9);
  // Integer form of 60%: with 40 styled titles at least 24 must be heading1. The check also needs
  // more than 20 styled titles overall.
  EXPECT_GE(as_first_level * 10, styled * 6);
}

}  // namespace
}  // namespace trv::testing
