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
      {"a mark in a text box", p(r("甲") + "<w:r><w:pict><w:txbxContent>" + p(marked("框")) +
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
