/*
 * Tests the corrected copy. Each case writes a small document that carries one kind of formatting
 * the settings reject, confirms the checker reports it, generates the fixed copy and checks that
 * copy again with the same settings. The copy must have no findings left, and its record must list
 * the fix by kind and by check number. The texts of paragraphs and table cells must stay as they
 * were, except for white space and the punctuation that a fix names. The later tests cover
 * per-role settings, a style that causes the findings, the revisions and fields that must survive,
 * and how the output file is named.
 */
#include "output/fixed_copy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "docx/error.h"
#include "engine/checker.h"
#include "tests/support/docx_builder.h"

namespace trv::testing {
namespace {

namespace fs = std::filesystem;

// Run properties and line spacing that meet the default settings.
const std::string kFonts = R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="宋体"/>)";
// The size is given in half-points, as OOXML defines it. Together with kFonts in good_run, it
// gives a run that raises no finding under the default settings.
const std::string kSize = R"(<w:sz w:val="28"/>)";
const std::string kLine = R"(<w:spacing w:line="600" w:lineRule="exact"/>)";

// `extra` sits between the fonts and the size, so a case can add one offending property, such as a
// colour, while everything else stays compliant.
std::string good_run(const std::string& text, const std::string& extra = "") { return r(text, kFonts + extra + kSize); }
// The exact line spacing comes first in the paragraph properties, and the case's own properties
// follow it.
std::string good_p(const std::string& runs, const std::string& ppr = "") { return p(runs, kLine + ppr); }
// The cases append this to the end of the body, so it serves as the document's last section
// properties.
std::string section(const std::string& inner) { return "<w:sectPr>" + inner + "</w:sectPr>"; }
const std::string kA4 = R"(<w:pgSz w:w="11906" w:h="16838"/>)";
const std::string kMargins = R"(<w:pgMar w:top="1417" w:bottom="1134" w:left="1134" w:right="1134"/>)";

// This check always uses the default settings. The first test shadows it with a lambda that uses
// each case's own config.
CheckResult check(const fs::path& path) { return FormatChecker(CheckConfig{}).check(path); }

// White space at a paragraph's start is the one text change the fixes make.
Text without_leading_space(Text t) {
  // k stops at the first character that is not blank. A paragraph made only of blanks therefore
  // comes back empty.
  std::size_t k = 0;
  while (k < t.size() && (t[k] == U' ' || t[k] == U'\u3000' || t[k] == U'\t')) ++k;
  return t.substr(k);
}

// Body paragraphs come first and are stripped only when asked. Table-cell paragraphs follow in
// table, row and cell order and are never stripped, so both lists line up position by position.
std::vector<Text> texts_of(const fs::path& path, bool strip) {
  docx::Document doc(path);
  std::vector<Text> out;
  for (const Text& t : doc.paragraph_texts()) out.push_back(strip ? without_leading_space(t) : t);
  for (const docx::Table& table : doc.tables())
    for (const docx::TableRow& row : table.rows)
      for (docx::Element cell : row.cells)
        for (docx::Element para : docx::paragraphs_of(cell)) out.push_back(docx::paragraph_text(para));
  return out;
}

// check is the check number the source must raise; kind is the key expected in record.by_kind;
// parts are extra package entries; settings adjusts the config; punctuation switches on
// FixOptions.punctuation.
struct FixCase {
  const char* name;
  int check;
  std::string body;
  const char* kind;
  std::map<std::string, std::string> parts = {};
  std::function<void(CheckConfig&)> settings = {};
  bool punctuation = false;
};

// The ids rIdH and rIdF must match those in kReferences so that the section properties reach
// header1.xml and footer1.xml.
const std::string kHeaderRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rIdH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
    R"(<Relationship Id="rIdF" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>)"
    R"(</Relationships>)";
// The namespace attributes are appended straight after the tag name. For example, "hdr" gives
// <w:hdr …>inner</w:hdr>.
std::string header_part(const char* root, const std::string& inner) {
  return std::string("<w:") + root + kNamespaces + ">" + inner + "</w:" + root + ">";
}
// A simple PAGE field whose shown result is "1".
const std::string kPageField = R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple>)";
const std::string kReferences =
    R"(<w:headerReference w:type="default" r:id="rIdH"/><w:footerReference w:type="default" r:id="rIdF"/>)";

TEST(FixedCopy, EachKindOfFixLeavesNoFindingOfItsKindAndTheTextAsItWas) {
  // Compliant page size and margins go into most bodies, so that the only finding is the one the
  // case tests.
  const std::string good = section(kA4 + kMargins);
  const std::vector<FixCase> cases = {
      {"colour", 4, good_p(good_run("红色的字", R"(<w:color w:val="FF0000"/>)")) + good, "颜色"},
      {"theme colour", 4, good_p(good_run("主题色", R"(<w:color w:val="1F4E79" w:themeColor="accent1"/>)")) + good, "颜色"},
      {"Chinese font", 6, good_p(r("黑体的字", R"(<w:rFonts w:ascii="Times New Roman" w:eastAsia="黑体"/>)" + kSize)) + good,
       "中文字体"},
      {"Western font", 7, good_p(r("Arial 123", R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:eastAsia="宋体"/>)" + kSize)) + good,
       "英文字体"},
      {"size", 8, good_p(r("小四的字", kFonts + R"(<w:sz w:val="24"/><w:szCs w:val="24"/>)")) + good, "字号"},
      {"extra formats", 13,
       good_p(good_run("格式", R"(<w:b/><w:i/><w:strike/><w:u w:val="single"/><w:bdr w:val="single"/>)"
                               R"(<w:shd w:val="clear" w:fill="FF0000"/><w:highlight w:val="yellow"/><w:em w:val="dot"/>)")) +
           good,
       "附加格式"},
      {"effects", 13, good_p(good_run("效果", R"(<w:effect w:val="blinkBackground"/>)")) + good, "附加格式"},
      {"line spacing", 12, p(good_run("行距"), R"(<w:spacing w:line="360" w:lineRule="auto"/>)") + good, "行距"},
      {"paragraph spacing", 15,
       p(good_run("段距"), R"(<w:spacing w:before="240" w:beforeLines="50" w:after="120" w:line="600" w:lineRule="exact"/>)") + good,
       "段落间距"},
      {"alignment", 14, good_p(good_run("居中"), R"(<w:jc w:val="center"/>)") + good, "对齐方式"},
      {"first-line indent", 14, good_p(good_run("缩进"), R"(<w:ind w:firstLine="420" w:firstLineChars="150"/>)") + good,
       "首行缩进"},
      {"leading white space", 14, good_p(r("\xe3\x80\x80 ", kFonts + kSize) + good_run("\t正文")) + good, "段首空白"},
      {"margins", 11, good_p(good_run("正文")) + section(kA4 + R"(<w:pgMar w:top="1000" w:bottom="1134" w:left="1800" w:right="1134"/>)"),
       "页边距"},
      {"paper size", 2, good_p(good_run("正文")) + section(R"(<w:pgSz w:w="12240" w:h="15840"/>)" + kMargins), "纸张尺寸"},
      {"heading number space", 18, good_p(good_run("1.1\xe3\x80\x80 总则")) + good, "标题编号空格"},
      {"punctuation on request", 9, good_p(good_run("甲方,乙方(丙方):\"同意\";好!")) + good, "标点", {}, {}, true},
      {"header and footer forbidden", 16,
       good_p(good_run("正文")) + section(kReferences + kA4 + kMargins + "<w:titlePg/>"), "页眉页脚",
       {{"word/_rels/document.xml.rels", kHeaderRels},
        {"word/header1.xml", header_part("hdr", p(r("某某公司投标文件")))},
        {"word/footer1.xml", header_part("ftr", p(kPageField))}}},
      {"footer reduced to its page number", 16, good_p(good_run("正文")) + section(kReferences + kA4 + kMargins), "页眉页脚",
       {{"word/_rels/document.xml.rels", kHeaderRels},
        {"word/header1.xml", header_part("hdr", p(r("某某公司")))},
        {"word/footer1.xml", header_part("ftr", p(r("某某公司 第") + kPageField + r("页")))}},
       [](CheckConfig& c) {
         // With these settings a header or footer may hold only a page number. The company text in
         // both parts is therefore what raises check 16, and the fix must clear it.
         c.header_footer = "仅页码";
         c.page_number = "必须";
         c.page_number_position = "底端居中";
       }},
      {"table cell", 4,
       tbl(tr(tc(good_p(good_run("表格内", R"(<w:color w:val="0000FF"/>)"))))) + good_p(good_run("正文")) + good, "颜色"},
  };
  // Each case gets its own TempDir, so the output names of different cases never meet.
  for (const FixCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path source = write_docx(dir / "a.docx", c.body, c.parts);
    CheckConfig config;
    if (c.settings) c.settings(config);
    // Both the source and the copy are checked with the case's config rather than the defaults.
    const auto check = [&](const fs::path& path) { return FormatChecker(config).check(path); };
    // The source must raise the finding first, otherwise a clean copy would prove nothing.
    ASSERT_GT(check(source).count_of(c.check), 0);
    fs::create_directories(dir / "out");
    FixOptions options;
    options.punctuation = c.punctuation;
    const FixedCopy fixed = generate_fixed_copy(source, dir / "out", config, options);
    const CheckResult after = check(fixed.path);
    // gtest evaluates the streamed message only on failure, when violations is not empty, so
    // reading violations[0] there is valid.
    EXPECT_TRUE(after.violations.empty()) << to_utf8(after.violations[0].description) << "\n"
                                          << read_zip_entry(fixed.path, "word/document.xml");
    EXPECT_GT(fixed.record.by_kind.count(c.kind), 0u);
    EXPECT_GT(fixed.record.by_check.count(c.check), 0u);
    // Only the white space and the punctuation that the fixes name may differ.
    auto expected = texts_of(source, true);
    // The heading-number case removes the blanks after the number, inside the text. expected[0] is
    // the case's only body paragraph.
    if (c.check == 18) expected[0] = T("1.1总则");
    // When asked, the ASCII marks become full-width ones. This is the only case whose text differs
    // beyond white space.
    if (c.punctuation) expected[0] = T("甲方，乙方（丙方）：“同意”；好！");
    // The copy is read unstripped, so any leading white space left in it would fail the
    // comparison.
    EXPECT_EQ(texts_of(fixed.path, false), expected);
  }
}

TEST(FixedCopy, FollowsTheRolesOfTheSettings) {
  TempDir dir;
  const std::string styles = styles_xml(
      R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style>)");
  const fs::path source = write_docx(
      dir / "a.docx",
      good_p(good_run("一、总则"), R"(<w:pStyle w:val="Heading1"/><w:jc w:val="left"/>)") +
          good_p(r("正文", kFonts + R"(<w:sz w:val="32"/><w:b/>)")) + section(kA4 + kMargins),
      {{"word/styles.xml", styles}});
  // Only the heading1 role gets requirements. The Heading1 paragraph, whose style sets outline
  // level 0, is judged by them, while the body paragraph keeps the defaults.
  CheckConfig config;
  RoleRequirements heading;
  heading.chinese_font = "黑体";
  heading.font_sizes = {16.0};
  heading.bold = "必须";
  heading.alignments = {"居中"};
  config.roles["heading1"] = heading;
  const CheckResult before = FormatChecker(config).check(source);
  ASSERT_GT(before.count_of(6), 0);
  ASSERT_GT(before.count_of(14), 0);

  const FixedCopy fixed = generate_fixed_copy(source, dir.path(), config);
  const CheckResult after = FormatChecker(config).check(fixed.path);
  EXPECT_TRUE(after.violations.empty()) << to_utf8(after.violations[0].description);
  const std::string main = read_zip_entry(fixed.path, "word/document.xml");
  EXPECT_NE(main.find(R"(w:eastAsia="黑体")"), std::string::npos);  // the heading to the heading's font
  EXPECT_NE(main.find(R"(<w:jc w:val="center"/>)"), std::string::npos);
  // The record lists the changed paragraphs by index, in order: here the heading and the body
  // paragraph.
  EXPECT_EQ(fixed.record.paragraphs, (std::vector<int>{0, 1}));
}

// The Body style carries the wrong fonts, colour, size and strike, and all three paragraphs use
// it.
TEST(FixedCopy, AStyleThatIsTheCauseIsFixedOnceAndConflictingRunFormattingGoes) {
  TempDir dir;
  const std::string styles = styles_xml(
      R"(<w:style w:type="paragraph" w:styleId="Body"><w:name w:val="Body"/>)"
      R"(<w:rPr><w:rFonts w:ascii="Arial" w:eastAsia="黑体"/><w:color w:val="C00000"/><w:sz w:val="24"/><w:strike/></w:rPr></w:style>)");
  const std::string body_style = R"(<w:pStyle w:val="Body"/>)";
  std::string body;
  for (int i = 0; i < 3; ++i)
    body += good_p(r("正文一段 text", R"(<w:rFonts w:eastAsia="楷体"/><w:sz w:val="22"/>)") + r("第二段 run"), body_style);
  const fs::path source = write_docx(dir / "a.docx", body + section(kA4 + kMargins), {{"word/styles.xml", styles}});

  const FixedCopy fixed = generate_fixed_copy(source, dir.path(), CheckConfig{});
  // One style fixed, not one fix per paragraph.
  EXPECT_EQ(fixed.record.styles, 1);
  const CheckResult after = check(fixed.path);
  EXPECT_TRUE(after.violations.empty()) << to_utf8(after.violations[0].description);
  const std::string style_part = read_zip_entry(fixed.path, "word/styles.xml");
  EXPECT_NE(style_part.find(R"(w:eastAsia="宋体")"), std::string::npos) << style_part;
  EXPECT_EQ(style_part.find("黑体"), std::string::npos);
  EXPECT_EQ(style_part.find("strike"), std::string::npos);
  EXPECT_EQ(style_part.find("C00000"), std::string::npos);
  const std::string main = read_zip_entry(fixed.path, "word/document.xml");
  // The runs lose what conflicts with the style instead of stamping every run.
  EXPECT_EQ(main.find("楷体"), std::string::npos);
  EXPECT_EQ(main.find("eastAsia"), std::string::npos) << main;
  // The trailing blank matches a size element with attributes, <w:sz w:…, but not <w:szCs.
  EXPECT_EQ(main.find("w:sz "), std::string::npos) << main;
  EXPECT_EQ(texts_of(fixed.path, false), texts_of(source, false));
}

TEST(FixedCopy, KeepsRevisionsCommentsFieldsBookmarksAndTheTableOfContents) {
  TempDir dir;
  const std::string red = R"(<w:color w:val="FF0000"/>)";
  const std::string body =
      p(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> TOC \o "1-3" </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" + good_run("目录一行", red),
        kLine) +
      p(good_run("目录二行", red) + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)", kLine) +
      good_p(R"(<w:bookmarkStart w:id="7" w:name="mine"/>)" + good_run("保留", red) + R"(<w:bookmarkEnd w:id="7"/>)" +
             R"(<w:ins w:id="1" w:author="甲" w:date="2024-01-01T00:00:00Z">)" + good_run("插入") + "</w:ins>" +
             R"(<w:del w:id="2" w:author="甲" w:date="2024-01-01T00:00:00Z"><w:r><w:delText>删去</w:delText></w:r></w:del>)" +
             R"(<w:commentRangeStart w:id="3"/>)" + good_run("批注处", red) + R"(<w:commentRangeEnd w:id="3"/>)" +
             R"(<w:r><w:commentReference w:id="3"/></w:r>)" +
             R"(<w:fldSimple w:instr=" PAGE ">)" + good_run("1") + "</w:fldSimple>") +
      section(kA4 + kMargins);
  const std::string comments = std::string("<w:comments") + kNamespaces +
                               R"(><w:comment w:id="3" w:author="甲"><w:p><w:r><w:t>请核对</w:t></w:r></w:p></w:comment></w:comments>)";
  const fs::path source = write_docx(dir / "a.docx", body, {{"word/comments.xml", comments}});
  const FixedCopy fixed = generate_fixed_copy(source, dir.path(), CheckConfig{});
  // The four red runs are the two table-of-contents lines, the bookmarked run and the commented
  // run.
  EXPECT_EQ(fixed.record.by_kind.at("颜色"), 4);
  const std::string main = read_zip_entry(fixed.path, "word/document.xml");
  for (const char* kept : {"fldCharType=\"begin\"", "fldCharType=\"separate\"", "fldCharType=\"end\"", "TOC \\o",
                           "w:bookmarkStart w:id=\"7\" w:name=\"mine\"", "w:bookmarkEnd", "<w:ins ", "<w:delText>删去",
                           "w:commentRangeStart", "w:commentReference", "w:fldSimple w:instr=\" PAGE \""})
    EXPECT_NE(main.find(kept), std::string::npos) << kept;
  EXPECT_EQ(main.find("FF0000"), std::string::npos);
  // The comments part must come through byte for byte.
  EXPECT_EQ(read_zip_entry(fixed.path, "word/comments.xml"), comments);
  EXPECT_EQ(texts_of(fixed.path, false), texts_of(source, false));
}

TEST(FixedCopy, TakesAFreeNameAndReplacesNothing) {
  TempDir dir;
  const fs::path source = write_docx(dir / "a.docx", good_p(good_run("红", R"(<w:color w:val="FF0000"/>)")));
  const std::string source_bytes = read_file(source);
  fs::create_directories(dir / "out");
  { std::ofstream(dir / "out" / fs::u8path("投标书_修正版_0412.docx")) << "mine"; }
  FixOptions options;
  // The copy is named after named_after's stem plus the stamp. The first name is already taken, so
  // "(2)" is added.
  options.stamp = "0412";
  options.named_after = dir / "投标书.docx";
  const FixedCopy fixed = generate_fixed_copy(source, dir / "out", CheckConfig{}, options);
  EXPECT_EQ(fixed.path, dir / "out" / fs::u8path("投标书_修正版_0412(2).docx"));
  EXPECT_EQ(read_file(dir / "out" / fs::u8path("投标书_修正版_0412.docx")), "mine");
  EXPECT_EQ(read_file(source), source_bytes);
  std::size_t files = 0;
  // is_regular_file adds 1 for each file, so only the user's file and the copy may be present.
  for (const auto& entry : fs::directory_iterator(dir / "out")) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);  // no temporary file left behind

  // A source that does not exist raises Error instead of producing a copy.
  EXPECT_THROW(generate_fixed_copy(dir / "missing.docx", dir / "out", CheckConfig{}), Error);
}

}  // namespace
}  // namespace trv::testing
