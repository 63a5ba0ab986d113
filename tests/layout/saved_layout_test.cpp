// Word's saved layout: used when Word saved last and its marks add up; any doubt leaves the
// pages to the estimate.
#include "layout/saved_layout.h"

#include <gtest/gtest.h>

#include "office/page_locator.h"
#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

using trv::testing::p;
using trv::testing::r;
using trv::testing::tbl;
using trv::testing::tc;
using trv::testing::tr;

const char* const kWord = "Microsoft Office Word";

std::string app_xml(const std::string& application, int pages) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
         "<Pages>" + std::to_string(pages) + "</Pages><Application>" + application + "</Application></Properties>";
}
// A run that begins a page in Word's last layout.
std::string marked(const std::string& text) {
  return "<w:r><w:lastRenderedPageBreak/><w:t>" + text + "</w:t></w:r>";
}
std::string picture() {
  return R"(<w:r><w:drawing><wp:inline><wp:extent cx="6350" cy="6350"/></wp:inline></w:drawing></w:r>)";
}

struct Located {
  PageMode mode;
  std::string status;
  PageMaps pages;
};

Located locate(const std::string& body, const std::string& application, int pages) {
  trv::testing::TempDir dir;
  const auto path = trv::testing::write_docx(dir / "d.docx", body, {{"docProps/app.xml", app_xml(application, pages)}});
  const docx::Document document(path);
  PageLocator locator(document, OfficePlatform{});
  locator.locate();
  return {locator.mode, locator.status_message, locator.pages};
}

TEST(SavedLayout, WordsMarksGiveThePageOfEveryItem) {
  // Page 2 begins in the table's second row, in both cells; page 3 holds only empty
  // paragraphs; page 5 begins inside the last paragraph, which ends there.
  const std::string body = p(r("甲") + picture()) +
                           tbl(tr(tc(p(r("格"))) + tc(p(r("格")))) + tr(tc(p(marked("格"))) + tc(p(marked("格"))))) +
                           p(r("乙")) + p("<w:r><w:lastRenderedPageBreak/></w:r>") + p("") +
                           p(marked("丙") + picture()) + p(r("丁") + marked("戊")) + "<w:sectPr/>";
  const Located got = locate(body, kWord, 5);
  EXPECT_EQ(got.mode, PageMode::saved);
  EXPECT_EQ(got.status, "使用Word保存的版面，页码与Word一致");
  EXPECT_EQ(got.pages.paragraphs, (PageMap{{0, 1}, {1, 2}, {2, 3}, {3, 3}, {4, 4}, {5, 5}}));
  EXPECT_EQ(got.pages.tables, (PageMap{{0, 2}}));
  EXPECT_EQ(got.pages.shapes, (PageMap{{0, 1}, {1, 4}}));
  EXPECT_EQ(got.pages.blank, std::vector<int>{3});
  EXPECT_EQ(got.pages.total, 5);
  EXPECT_EQ(got.pages.section_starts, (PageMap{{0, 1}}));
}

TEST(SavedLayout, PagesAreNumberedAsTheDocumentNumbersThem) {
  const std::string body = p(r("封面")) + p(marked("目录"), R"(<w:sectPr><w:type w:val="nextPage"/></w:sectPr>)") +
                           p(marked("正文")) + p(marked("正文二")) + R"(<w:sectPr><w:pgNumType w:start="1"/></w:sectPr>)";
  const Located got = locate(body, kWord, 4);
  EXPECT_EQ(got.mode, PageMode::saved);
  EXPECT_EQ(got.pages.paragraphs, (PageMap{{0, 1}, {1, 2}, {2, 1}, {3, 2}}));
  EXPECT_EQ(got.pages.section_starts, (PageMap{{0, 1}, {1, 1}}));
  EXPECT_EQ(got.pages.total, 4);
}

// A text box in the form Word writes it, once for current readers and once in VML, around `inner`.
std::string text_box(const std::string& inner) {
  return R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor><a:graphic><a:graphicData>)"
         R"(<wps:wsp xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:txbx><w:txbxContent>)" +
         inner +
         R"(</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>)"
         R"(<mc:Fallback><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml"><v:textbox><w:txbxContent>)" +
         inner + R"(</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>)";
}

// Marks that add up are Word's pages wherever they sit: a text box's own marks break only the
// box's text; a vertically merged cell's text runs over the rows it covers, so its mark and a
// later row's mark can stand for the same page break.
TEST(SavedLayout, MarksThatAddUpAreTakenInTextBoxesAndMergedCells) {
  struct Case {
    const char* name;
    std::string body;
    int pages;
    PageMap paragraphs;
    PageMap tables;
  };
  const std::string merge = R"(<w:vMerge w:val="restart"/>)", merged = "<w:vMerge/>";
  const Case cases[] = {
      {"a text box with a mark of its own", p(r("甲") + text_box(p(r("框")) + p(marked("框续")))) + p(marked("乙")) + "<w:sectPr/>",
       2, {{0, 1}, {1, 2}}, {}},
      {"a merged cell's text crosses the page that a later row begins",
       p(r("甲")) +
           tbl(tr(tc(p(r("合")) + p(marked("合续")), merge) + tc(p(r("一")))) + tr(tc(p(""), merged) + tc(p(r("二")))) +
               tr(tc(p(""), merged) + tc(p(marked("三"))))) +
           p(r("乙")) + "<w:sectPr/>",
       2, {{0, 1}, {1, 2}}, {{0, 2}}},
      {"a merged cell's text ends on a page after its rows",
       tbl(tr(tc(p(r("合")) + p(marked("合续")), merge) + tc(p(r("一")))) + tr(tc(p(""), merged) + tc(p(r("二"))))) +
           p(r("乙")) + "<w:sectPr/>",
       2, {{0, 2}}, {{0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Located got = locate(c.body, kWord, c.pages);
    EXPECT_EQ(got.mode, PageMode::saved);
    EXPECT_EQ(got.pages.paragraphs, c.paragraphs);
    EXPECT_EQ(got.pages.tables, c.tables);
    EXPECT_EQ(got.pages.total, c.pages);
  }
}

TEST(SavedLayout, AnyDoubtLeavesThePagesToTheEstimate) {
  std::string long_text;
  for (int i = 0; i < 60; ++i) long_text += p(r("正文") + R"(<w:r><w:br w:type="page"/></w:r>)");
  struct Case {
    const char* name;
    std::string body;
    std::string application;
    int pages;
  };
  const Case cases[] = {
      {"a mark is missing", p(r("甲")) + p(marked("乙")) + "<w:sectPr/>", kWord, 3},
      {"one mark too many", p(r("甲")) + p(marked("乙")) + p(marked("丙")) + "<w:sectPr/>", kWord, 2},
      {"another program saved last", p(r("甲")) + p(marked("乙")) + "<w:sectPr/>", "WPS Office_11.1.0", 2},
      {"no program named", p(r("甲")) + p(marked("乙")) + "<w:sectPr/>", "", 2},
      // A template's count left behind by a program that filled it in: one page, sixty breaks.
      {"the count is not of this text", long_text + "<w:sectPr/>", kWord, 1},
      {"a mark in a text box is no page of the main text", p(r("甲") + "<w:r><w:pict><w:txbxContent>" + p(marked("框")) +
                                 "</w:txbxContent></w:pict></w:r>") + "<w:sectPr/>",
       kWord, 2},
      // An odd-page section after page 1: Word's blank page 2 leaves no mark, so the count
      // holds only with it; here the count claims no blank page was put in.
      {"a blank page the marks cannot show", p(r("甲"), R"(<w:sectPr/>)") + p(marked("乙")) +
                                                 R"(<w:sectPr><w:type w:val="oddPage"/></w:sectPr>)",
       kWord, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Located got = locate(c.body, c.application, c.pages);
    EXPECT_EQ(got.mode, PageMode::estimate);
    EXPECT_EQ(got.status, "非Windows系统，使用估算页码模式");
    EXPECT_TRUE(got.pages.blank.empty());
  }
}

TEST(SavedLayout, AnOddPageSectionCountsWordsBlankPage) {
  const std::string body = p(r("甲"), R"(<w:sectPr/>)") + p(marked("乙")) + R"(<w:sectPr><w:type w:val="oddPage"/></w:sectPr>)";
  const Located got = locate(body, kWord, 3);
  EXPECT_EQ(got.mode, PageMode::saved);
  EXPECT_EQ(got.pages.paragraphs, (PageMap{{0, 1}, {1, 3}}));
  EXPECT_EQ(got.pages.blank, std::vector<int>{2});
}

TEST(SavedLayout, AMissingOrBrokenCountIsNoSavedLayout) {
  trv::testing::TempDir dir;
  for (const std::string& app : {std::string(), std::string("<Properties><Pages>2"), app_xml(kWord, 0)}) {
    std::map<std::string, std::string> parts;
    if (!app.empty()) parts["docProps/app.xml"] = app;
    const auto path = trv::testing::write_docx(dir / "d.docx", p(r("甲")) + p(marked("乙")), parts);
    EXPECT_FALSE(saved_layout(docx::Document(path)).has_value()) << app;
  }
}

}  // namespace
}  // namespace trv::office
