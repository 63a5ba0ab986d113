// A document saved as Strict Open XML, with lengths written as universal measures, is checked
// exactly as its transitional twin with plain numbers.
#include <gtest/gtest.h>

#include "tests/engine/layout_fixture.h"

namespace trv::testing {
namespace {

// Relationships of the document part: rIdS reaches the styles part, and rIdH1 ties the section's
// w:headerReference to header1.xml.
const char* const kRels =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rIdH1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
    R"(</Relationships>)";

// The body with lengths in twentieths of a point and half-points, or in points.
std::string body(bool in_points) {
  // Each pair names one length in two forms: 24 half-points is 12pt, 240 twips is 12pt, and 12240
  // twips is 612pt. 1440 twips is 72pt, 1in or 2.54cm, and 1800 twips is 1.25in or 31.75mm.
  auto len = [&](const char* twips, const char* points) { return std::string(in_points ? points : twips); };
  const std::string big = R"(<w:sz w:val=")" + len("24", "12pt") + R"("/>)";
  return p(r("一、总则", big),
           R"(<w:jc w:val="center"/><w:spacing w:before=")" + len("240", "12pt") + R"(" w:line=")" + len("360", "18pt") +
               R"(" w:lineRule="auto"/><w:ind w:firstLine=")" + len("480", "24pt") + R"("/>)") +
         p(r("甲公司投标文件正文", big), R"(<w:ind w:firstLine=")" + len("420", "21pt") + R"("/>)") +
         p(r("样式缩进"), R"(<w:pStyle w:val="Body"/>)") +
         p(r("行距固定", big), R"(<w:spacing w:line=")" + len("400", "20pt") + R"(" w:lineRule="exact"/>)") +
         "<w:sectPr>" R"(<w:headerReference w:type="default" r:id="rIdH1"/>)" R"(<w:pgSz w:w=")" + len("12240", "612pt") +
         R"(" w:h=")" + len("15840", "792pt") + R"("/>)" + R"(<w:pgMar w:top=")" + len("1440", "72pt") +
         R"(" w:bottom=")" + len("1440", "2.54cm") + R"(" w:left=")" + len("1800", "1.25in") + R"(" w:right=")" +
         len("1800", "31.75mm") + R"("/>)" + "</w:sectPr>";
}

std::map<std::string, std::string> parts(bool in_points) {
  // 300 twips equals 15pt, so both forms of the Body style's indent agree.
  const std::string ind = in_points ? "15pt" : "300";
  return {{"word/_rels/document.xml.rels", kRels},
          {"word/styles.xml", styles_xml(R"(<w:style w:type="paragraph" w:styleId="Body"><w:pPr><w:ind w:firstLine=")" +
                                         ind + R"("/></w:pPr></w:style>)")},
          {"word/header1.xml", std::string("<w:hdr") + kNamespaces + ">" + p(r("甲公司")) + "</w:hdr>"}};
}

// Each violation is flattened to one string holding its id, page, paragraph index, description and
// keyword, so both documents compare line by line. The sensitive word also appears in the header.
std::vector<std::string> findings(const std::filesystem::path& path) {
  CheckConfig config;
  config.sensitive_words = {T("甲公司")};
  PageMaps pages;
  // Each of the four body paragraphs is paired with 1, and the total is one page.
  pages.paragraphs = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
  pages.total = 1;
  FormatChecker checker(config, pages);
  std::vector<std::string> out;
  for (const auto& v : checker.check(path).violations)
    out.push_back(std::to_string(v.check_id) + " p" + std::to_string(v.page_number) + " #" +
                  std::to_string(v.paragraph_index) + " " + to_utf8(v.description) + " [" + to_utf8(v.keyword) + "]");
  return out;
}

TEST(StrictDocument, CheckedExactlyAsItsTransitionalTwin) {
  TempDir dir;
  // Both files are checked with the same config and page maps, so any difference comes from
  // reading the two packages.
  const auto transitional = findings(write_docx(dir / "transitional.docx", body(false), parts(false)));
  const auto strict = findings(write_strict_docx(dir / "strict.docx", body(true), parts(true)));
  EXPECT_EQ(strict, transitional);

  // The lengths were read, not passed over as unreadable: every check that measures speaks.
  std::string all;
  for (const auto& f : transitional) all += f + "\n";
  // 12240×15840 twips prints as 21.59×27.94cm, and 1800 twips as 3.18cm. A 420-twip indent at a
  // 12pt size is 21/12 = 1.75 characters. Body's 300 twips at the 10.5pt fallback is 15/10.5 ≈
  // 1.43.
  for (const char* expected : {"21.59×27.94cm", "下边距为2.54cm", "左边距为3.18cm", "右边距为3.18cm", "段前间距12.0磅",
                               "行距为倍数模式", "固定值20.0磅", "首行缩进1.75字符", "首行缩进1.43字符", "字号为12.0磅"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << " not in:\n" << all;
}

}  // namespace
}  // namespace trv::testing
