/*
 * Test check 16 on headers and footers by adding up to four header and footer parts and a
 * relationships part that points rIdH1, rIdH2, rIdF1 and rIdF2 at them; each section then names
 * parts by id. Findings are per section, numbered from 1, and cover content found in a part,
 * page-number fields and the title-page setting. The field cases also pin the shape of every
 * finding: page 0, no content or keyword, index -1 and not a text finding.
 */
#include <gtest/gtest.h>

#include "docx/error.h"
#include "tests/engine/layout_fixture.h"

namespace trv::testing {
namespace {

using Parts = std::map<std::string, std::string>;

// Wraps inner in a w:hdr or w:ftr root with an XML declaration and the fixture's namespace
// declarations.
std::string part(const char* root, const std::string& inner) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:" + root + kNamespaces + ">" +
         inner + "</w:" + root + ">";
}
std::string hdr(const std::string& inner) { return part("hdr", inner); }
std::string ftr(const std::string& inner) { return part("ftr", inner); }

// Relationships rIdH1, rIdH2 (headers) and rIdF1, rIdF2 (footers) to the four fixture parts.
std::string rels() {
  const std::string base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
         R"(<Relationship Id="rIdH1" Type=")" + base + R"(header" Target="header1.xml"/>)" +
         R"(<Relationship Id="rIdH2" Type=")" + base + R"(header" Target="header2.xml"/>)" +
         R"(<Relationship Id="rIdF1" Type=")" + base + R"(footer" Target="footer1.xml"/>)" +
         R"(<Relationship Id="rIdF2" Type=")" + base + R"(footer" Target="footer2.xml"/>)" + "</Relationships>";
}

// Builds a sectPr reference such as headerReference, with its w:type and relationship id.
std::string ref(const char* element, const char* type, const char* id) {
  return std::string("<w:") + element + R"( w:type=")" + type + R"(" r:id=")" + id + R"("/>)";
}

// A complex PAGE field; `result` is its stored result, empty for none.
std::string page_field(const std::string& result) {
  return R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>)"
         R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" +
         (result.empty() ? "" : r(result)) + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

// The relationships part is always overwritten with rels(), so callers pass only the header and
// footer parts. Only check 16 runs.
CheckResult check_parts(const std::string& body, Parts parts) {
  parts["word/_rels/document.xml.rels"] = rels();
  return run_checks({{16}}, body, std::move(parts));
}

// A section that references no header or footer gives no finding.
TEST(HeaderFooter, NothingReferencedNothingReported) {
  EXPECT_TRUE(check_parts(p(r("正文")) + section(R"(<w:pgSz w:w="11906" w:h="16838"/>)"), {}).violations.empty());
}

// Any complex field counts as a page-number field, and (含内容) is added when the part also has text.
// A simple field counts only for PAGE or NUMPAGES, in any case and with switches, and its result
// is not content. Text inside a table is not content, but a field there still counts. Content is
// the first non-blank paragraph, with its leading spaces kept, cut to thirty characters.
TEST(HeaderFooter, ContentAndPageNumberFields) {
  struct Case {
    const char* name;
    std::string footer;
    Texts expected;
  };
  const Case cases[] = {
      {"page field with stored result", ftr(p(page_field("1"))),
       {"第1节存在页脚内容：1", "第1节页脚存在页码域（含内容）"}},
      {"page field without result", ftr(p(page_field(""))), {"第1节页脚存在页码域"}},
      {"any complex field counts", ftr(p(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)" + r("2024年1月1日"))),
       {"第1节存在页脚内容：2024年1月1日", "第1节页脚存在页码域（含内容）"}},
      {"simple PAGE field, result not part of the text",
       ftr(p(R"(<w:fldSimple w:instr=" page \* MERGEFORMAT ">)" + r("3") + "</w:fldSimple>")), {"第1节页脚存在页码域"}},
      {"simple NUMPAGES field", ftr(p(R"(<w:fldSimple w:instr="NUMPAGES"/>)")), {"第1节页脚存在页码域"}},
      {"simple DATE field is not a page number", ftr(p(R"(<w:fldSimple w:instr="DATE"/>)")), {}},
      {"complex field inside a table", ftr(tbl(tr(tc(p(page_field("")))))), {"第1节页脚存在页码域"}},
      {"text inside a table is not content", ftr(tbl(tr(tc(p(r("表格文字")))))), {}},
      {"first non-blank paragraph, cut to 30", ftr(p(r(" \u3000")) + p(r("  甲乙丙丁戊己庚辛壬癸甲乙丙丁戊己庚辛壬癸甲乙丙丁戊己庚辛壬癸")) + p(r("后一段"))),
       {"第1节存在页脚内容：  甲乙丙丁戊己庚辛壬癸甲乙丙丁戊己庚辛壬癸甲乙丙丁戊己庚辛"}},
      {"blank only", ftr(p("") + p(r("\t "))), {}},
  };
  for (const auto& c : cases) {
    const auto result =
        check_parts(p(r("正文")) + section(ref("footerReference", "default", "rIdF1")), {{"word/footer1.xml", c.footer}});
    EXPECT_EQ(descriptions(result), c.expected) << c.name;
    for (const auto& v : result.violations) {
      EXPECT_EQ(v.page_number, 0);
      EXPECT_TRUE(v.content.empty());
      EXPECT_FALSE(v.is_text_violation);
      EXPECT_TRUE(v.keyword.empty());
      EXPECT_EQ(v.paragraph_index, -1);
    }
  }
}

// The empty first paragraph is skipped, and the 32-character name loses its last two characters.
TEST(HeaderFooter, ContentIsCutToThirtyCharacters) {
  const std::string name = "某某建设集团有限公司第一分公司技术部项目管理中心投标文件编制小组";  // 32 characters
  const auto result = check_parts(p(r("正文")) + section(ref("headerReference", "default", "rIdH1")),
                                  {{"word/header1.xml", hdr(p("") + p(r(name)))}});
  EXPECT_EQ(descriptions(result), (Texts{"第1节存在页眉内容：某某建设集团有限公司第一分公司技术部项目管理中心投标文件编制"}));
}

// Findings come in a fixed order, whatever order the references appear in: default, first and even
// headers, then the same three footers, then the title-page setting. A footer with only a field
// and no stored result gives just the page-number finding.
TEST(HeaderFooter, SixKindsInOrderThenTitlePage) {
  const std::string refs = ref("footerReference", "even", "rIdF2") + ref("headerReference", "first", "rIdH2") +
                           ref("footerReference", "default", "rIdF1") + ref("headerReference", "even", "rIdH2") +
                           ref("headerReference", "default", "rIdH1") + ref("footerReference", "first", "rIdF2") +
                           "<w:titlePg/>";
  const Parts parts = {{"word/header1.xml", hdr(p(r("页眉甲")))},
                       {"word/header2.xml", hdr(p(r("页眉乙")))},
                       {"word/footer1.xml", ftr(p(page_field("")))},
                       {"word/footer2.xml", ftr(p(r("页脚乙")))}};
  const auto result = check_parts(p(r("正文")) + section(refs), parts);
  EXPECT_EQ(descriptions(result), (Texts{"第1节存在页眉内容：页眉甲", "第1节存在首页页眉内容：页眉乙",
                                         "第1节存在偶数页页眉内容：页眉乙", "第1节页脚存在页码域",
                                         "第1节存在首页页脚内容：页脚乙", "第1节存在偶数页页脚内容：页脚乙",
                                         "第1节设置了首页不同页眉页脚"}));
}

// Only the first section references a footer. The later sections have none of their own, so
// nothing is reported for them.
TEST(HeaderFooter, LinkedSectionsAreNotExaminedAgain) {
  const std::string body = p(r("一")) + section_break(ref("footerReference", "default", "rIdF1")) + p(r("二")) +
                           section_break("") + p(r("三")) + section("");
  const auto result = check_parts(body, {{"word/footer1.xml", ftr(p(page_field("1")))}});
  EXPECT_EQ(descriptions(result), (Texts{"第1节存在页脚内容：1", "第1节页脚存在页码域（含内容）"}));
}

// A bare titlePg, or val 1, true or on, turns it on; 0, false, off and unknown values such as
// maybe do not. The setting is reported after the section's header content.
TEST(HeaderFooter, TitlePageSetting) {
  struct Case {
    const char* title_pg;
    bool reported;
  };
  const Case cases[] = {
      {"<w:titlePg/>", true},          {R"(<w:titlePg w:val="1"/>)", true},
      {R"(<w:titlePg w:val="true"/>)", true}, {R"(<w:titlePg w:val="on"/>)", true},
      {R"(<w:titlePg w:val="0"/>)", false},   {R"(<w:titlePg w:val="false"/>)", false},
      {R"(<w:titlePg w:val="off"/>)", false}, {R"(<w:titlePg w:val="maybe"/>)", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // The first section sets nothing; the second is examined after its header.
    const std::string body = p(r("一")) + section_break("") + p(r("二")) +
                             section(ref("headerReference", "default", "rIdH1") + c.title_pg);
    const auto result = check_parts(body, {{"word/header1.xml", hdr(p(r("公司")))}});
    const Texts expected = c.reported ? Texts{"第2节存在页眉内容：公司", "第2节设置了首页不同页眉页脚"}
                                      : Texts{"第2节存在页眉内容：公司"};
    EXPECT_EQ(descriptions(result), expected) << c.title_pg;
  }
}

// A reference with no w:type is treated as the default header.
TEST(HeaderFooter, ReferenceWithoutTypeIsTheDefaultOne) {
  const auto result = check_parts(p(r("正文")) + section(R"(<w:headerReference r:id="rIdH1"/>)"),
                                  {{"word/header1.xml", hdr(p(r("公司")))}});
  EXPECT_EQ(descriptions(result), (Texts{"第1节存在页眉内容：公司"}));
}

// A first-page header is examined even when titlePg is absent.
TEST(HeaderFooter, FirstPageHeaderIsExaminedWithoutTitlePage) {
  const auto result = check_parts(p(r("正文")) + section(ref("headerReference", "first", "rIdH1")),
                                  {{"word/header1.xml", hdr(p(r("首页")))}});
  EXPECT_EQ(descriptions(result), (Texts{"第1节存在首页页眉内容：首页"}));
}

// A first or even reference whose relationship is missing, or whose part is not well-formed, is
// skipped without error. The default footer and the title-page setting are still reported.
TEST(HeaderFooter, UnreadableFirstAndEvenPartsAreSkipped) {
  const std::string refs = ref("headerReference", "first", "rIdMissing") + ref("headerReference", "even", "rIdH2") +
                           ref("footerReference", "default", "rIdF1") + "<w:titlePg/>";
  const auto result = check_parts(p(r("正文")) + section(refs), {{"word/header2.xml", "<w:hdr"},  // not well-formed
                                                                  {"word/footer1.xml", ftr(p(r("页脚")))}});
  EXPECT_EQ(descriptions(result), (Texts{"第1节存在页脚内容：页脚", "第1节设置了首页不同页眉页脚"}));
}

// For a default part the same problems fail the whole document: a missing part is named by its
// section, a broken one by its path.
TEST(HeaderFooter, UnreadableDefaultPartFailsTheDocument) {
  // The relationship exists but its part does not.
  try {
    check_parts(p(r("正文")) + section(ref("headerReference", "default", "rIdH1")), {});
    ADD_FAILURE() << "a missing default header was accepted";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("第1节引用的页眉部件不存在"), std::string::npos) << e.what();
  }
  // The part is not well-formed XML.
  try {
    check_parts(p(r("正文")) + section(ref("footerReference", "default", "rIdF1")), {{"word/footer1.xml", "<w:ftr>"}});
    ADD_FAILURE() << "a broken default footer was accepted";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("word/footer1.xml"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace trv::testing
