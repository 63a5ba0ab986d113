#include "office/suite_pages.h"

#include <gtest/gtest.h>

#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

using trv::testing::p;
using trv::testing::r;
using trv::testing::tbl;
using trv::testing::tc;
using trv::testing::tr;

LaidItem para(int page, const std::string& text) {
  LaidItem item;
  item.paragraph = {page, from_utf8(text)};
  return item;
}

LaidItem table(std::vector<std::pair<int, std::string>> cells) {
  LaidItem item;
  item.table = true;
  for (auto& [page, text] : cells) item.cells.push_back({page, from_utf8(text)});
  return item;
}

const char* const kPicture =
    R"(<w:r><w:drawing><wp:inline><wp:extent cx="100" cy="100"/><wp:docPr id="1" name="图"/>)"
    R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"/></a:graphic>)"
    R"(</wp:inline></w:drawing></w:r>)";

class SuitePagesTest : public ::testing::Test {
 protected:
  PageMaps pages(const std::string& body, SuiteLayout layout) {
    document_ = std::make_unique<docx::Document>(trv::testing::write_docx(dir_ / "标书.docx", body));
    return pages_from_layout(*document_, layout);
  }
  trv::testing::TempDir dir_;
  std::unique_ptr<docx::Document> document_;
};

TEST_F(SuitePagesTest, NumbersBodyParagraphsAndTablesAsTheDocumentDoesAndFindsBlankPages) {
  // Page 1: 甲; the table runs over pages 2 and 3; page 4 holds only empty paragraphs;
  // page 5: 乙.
  const std::string body = p(r("甲")) + tbl(tr(tc(p(r("格一")))) + tr(tc(p(r("格二"))))) + p() + p() + p(r("乙"));
  SuiteLayout layout;
  layout.total_pages = 5;
  layout.items = {para(1, "甲"), table({{2, "格一"}, {3, "格二"}}), para(4, ""), para(4, " "), para(5, "乙")};
  const PageMaps got = pages(body, layout);
  EXPECT_EQ(got.paragraphs, (PageMap{{0, 1}, {1, 4}, {2, 4}, {3, 5}}));
  EXPECT_EQ(got.tables, (PageMap{{0, 3}}));
  EXPECT_EQ(got.blank, (std::vector<int>{4}));
  EXPECT_EQ(got.total, 5);
}

// LibreOffice adds an empty page 2 when the second section restarts its numbering at 1 (page 1
// being odd too); Word lays out no such page. It is not blank, and the pages after it are
// numbered as in Word; a blank page of the document itself stays.
TEST_F(SuitePagesTest, PagesTheSuiteInsertedAreLeftOut) {
  const std::string body = p(r("封面"), "<w:sectPr/>") + p(r("目录")) + p() + p(r("正文"));
  SuiteLayout layout;
  layout.total_pages = 5;
  layout.inserted_pages = {2};
  layout.items = {para(1, "封面"), para(3, "目录"), para(4, ""), para(5, "正文")};
  const PageMaps got = pages(body, layout);
  EXPECT_EQ(got.paragraphs, (PageMap{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
  EXPECT_EQ(got.blank, (std::vector<int>{3}));
  EXPECT_EQ(got.total, 4);

  // Not before a section's first page: a page of the document the cursor cannot reach (a
  // floating picture alone on it); it stays, and without text it is blank.
  const std::string one_section = p(r("封面")) + p(r("目录")) + p() + p(r("正文"));
  const PageMaps kept = pages(one_section, layout);
  EXPECT_EQ(kept.paragraphs, (PageMap{{0, 1}, {1, 3}, {2, 4}, {3, 5}}));
  EXPECT_EQ(kept.blank, (std::vector<int>{2, 4}));
  EXPECT_EQ(kept.total, 5);
}

TEST_F(SuitePagesTest, AFloatingTableMadeAFrameTakesThePageOfItsAnchorAndShiftsNothing) {
  const std::string floating =
      "<w:tbl><w:tblPr><w:tblpPr w:vertAnchor=\"text\" w:tblpY=\"100\"/></w:tblPr>" + tr(tc(p(r("浮动")))) +
      "</w:tbl>";
  const std::string body = p(r("一")) + floating + p(r("二")) + tbl(tr(tc(p(r("格"))))) + p(r("三"));
  SuiteLayout layout;
  layout.total_pages = 3;
  // The suite lists neither the floating table nor its paragraph in the main text.
  layout.items = {para(1, "一"), para(2, "二"), table({{2, "格"}}), para(3, "三")};
  const PageMaps got = pages(body, layout);
  EXPECT_EQ(got.paragraphs, (PageMap{{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(got.tables, (PageMap{{0, 2}, {1, 2}}));
  EXPECT_TRUE(got.blank.empty());
}

TEST_F(SuitePagesTest, ParagraphsOfAContentControlAndOneTheSuiteAddsDoNotShiftTheNumbering) {
  const std::string body = p(r("一")) + "<w:sdt><w:sdtContent>" + p(r("控件内")) + "</w:sdtContent></w:sdt>" +
                           p(r("二")) + p(r("三"));
  SuiteLayout layout;
  layout.total_pages = 2;
  // The control's paragraph is listed; an extra empty paragraph appears before 二.
  layout.items = {para(1, "一"), para(1, "控件内"), para(1, ""), para(2, "二"), para(2, "三")};
  const PageMaps got = pages(body, layout);
  EXPECT_EQ(got.paragraphs, (PageMap{{0, 1}, {1, 2}, {2, 2}}));
}

TEST_F(SuitePagesTest, APictureTakesThePageOfTheParagraphOrTableCellHoldingIt) {
  const std::string body = p(r("一")) + p(kPicture) +
                           tbl(tr(tc(p(r("格一")))) + tr(tc(p(r("格二")))) + tr(tc(p(kPicture))));
  SuiteLayout layout;
  layout.total_pages = 4;
  layout.items = {para(1, "一"), para(2, ""), table({{3, "格一"}, {3, "格二"}, {4, ""}})};
  const PageMaps got = pages(body, layout);
  EXPECT_EQ(got.shapes, (PageMap{{0, 2}, {1, 4}}));
  // Pages 2 and 4 hold only a picture: not blank.
  EXPECT_TRUE(got.blank.empty());
}

}  // namespace
}  // namespace trv::office
