/*
 * Tests the docx Document view and its Element wrapper on packages built with the docx_builder
 * helpers. The tests cover which body paragraphs, tables, sections and pictures it lists, how
 * merged table cells are laid out per grid column, and which markup contributes text. They also
 * cover how styles and header parts are looked up, how save writes a changed package, and how
 * broken or hostile input is refused. Text is read through paragraph_texts, paragraph_text and
 * runs_of, while the save test edits a node, marks it changed, then saves.
 */
#include "docx/document.h"

#include <gtest/gtest.h>

#include <fstream>

#include "docx/error.h"
#include "tests/support/docx_builder.h"

namespace trv::docx {
namespace {

using namespace trv::testing;

// Joins the first paragraph of each cell, with | after each, so a cell repeated by a merge shows
// up twice: a span of two gives 跨两列|跨两列|.
std::string texts_of_row(const TableRow& row) {
  std::string out;
  for (Element cell : row.cells) out += to_utf8(paragraph_text(cell.child("p"))) + "|";
  return out;
}

// Only paragraphs and tables directly under the body count. The nested table's paragraph, the
// cell's paragraph and the one inside the content control are left out, leaving 一 and 二.
TEST(DocumentView, BodyParagraphsAndTablesAreDirectChildrenOnly) {
  TempDir dir;
  const auto path = write_docx(dir / "a.docx",
                               p(r("一")) + tbl(tr(tc(p(r("格")) + tbl(tr(tc(p(r("嵌套")))))))) +
                                   "<w:sdt><w:sdtContent>" + p(r("控件")) + "</w:sdtContent></w:sdt>" + p(r("二")));
  Document doc(path);
  ASSERT_EQ(doc.paragraphs().size(), 2u);
  EXPECT_EQ(to_utf8(doc.paragraph_texts()[0]), "一");
  EXPECT_EQ(to_utf8(doc.paragraph_texts()[1]), "二");
  ASSERT_EQ(doc.tables().size(), 1u);
  ASSERT_EQ(doc.tables()[0].rows.size(), 1u);
}

// A vMerge with no value counts the same as continue, so both later rows repeat 纵向起 in the third
// column.
TEST(DocumentView, MergedCellsRepeatPerGridColumnAndPerRowOfAVerticalMerge) {
  TempDir dir;
  const std::string rows =
      tr(tc(p(r("跨两列")), R"(<w:gridSpan w:val="2"/>)") + tc(p(r("纵向起")), R"(<w:vMerge w:val="restart"/>)")) +
      tr(tc(p(r("甲"))) + tc(p(r("乙"))) + tc(p(), "<w:vMerge/>")) +
      tr(tc(p(r("丙"))) + tc(p(r("丁"))) + tc(p(), R"(<w:vMerge w:val="continue"/>)"));
  Document doc(write_docx(dir / "a.docx", tbl(rows)));
  const auto& table = doc.tables().at(0);
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_EQ(texts_of_row(table.rows[0]), "跨两列|跨两列|纵向起|");
  EXPECT_EQ(texts_of_row(table.rows[1]), "甲|乙|纵向起|");
  EXPECT_EQ(texts_of_row(table.rows[2]), "丙|丁|纵向起|");
}

// gridBefore 1 moves the second row's only cell into column 1, under B's restart, so it repeats B.
TEST(DocumentView, GridBeforeShiftsTheColumnsOfAMerge) {
  TempDir dir;
  const std::string rows =
      tr(tc(p(r("A"))) + tc(p(r("B")), R"(<w:vMerge w:val="restart"/>)")) +
      tr(R"(<w:trPr><w:gridBefore w:val="1"/></w:trPr>)" + tc(p(), "<w:vMerge/>"));
  Document doc(write_docx(dir / "a.docx", tbl(rows)));
  EXPECT_EQ(texts_of_row(doc.tables()[0].rows[1]), "B|");
}

// A forged span or offset of two billion columns is cut to a bound: the view stays small, and
// every cell, also one beyond the bound, still appears in its row.
TEST(DocumentView, ForgedGridSpansAndOffsetsAreBounded) {
  TempDir dir;
  const std::string rows =
      tr(tc(p(r("宽")), R"(<w:gridSpan w:val="2000000000"/>)") + tc(p(r("后")))) +
      tr(R"(<w:trPr><w:gridBefore w:val="2147483647"/></w:trPr>)" + tc(p(r("偏")), "<w:vMerge/>") +
         tc(p(r("末")), R"(<w:gridSpan w:val="-5"/>)"));
  Document doc(write_docx(dir / "a.docx", tbl(rows)));
  const auto& table = doc.tables().at(0);
  // The span is cut to 1000 grid columns, plus one entry for 后, giving 1001.
  EXPECT_EQ(table.rows[0].cells.size(), 1001u);
  // The last 8 bytes are 宽|后| in UTF-8: two three-byte characters and two bars.
  EXPECT_EQ(texts_of_row(table.rows[0]).substr(texts_of_row(table.rows[0]).size() - 8), "宽|后|");
  // The offset is cut too, and the span of -5 still yields one entry for 末.
  EXPECT_EQ(texts_of_row(table.rows[1]), "偏|末|") << "beyond the bound a continuation stands for itself";
}

struct RunTextCase {
  const char* xml;
  const char* text;
};

// Tabs and positional tabs give \t, and plain breaks, textWrapping breaks and cr give \n. A
// non-breaking hyphen gives -, while page and column breaks, soft hyphens, symbols and field
// instructions add nothing.
TEST(DocumentView, RunTextReadsTabsBreaksAndHyphens) {
  const RunTextCase cases[] = {
      {"<w:t>甲</w:t><w:tab/><w:t>乙</w:t>", "甲\t乙"},
      {"<w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/>", "\t"},
      {"<w:t>a</w:t><w:br/><w:t>b</w:t>", "a\nb"},
      {"<w:br w:type=\"textWrapping\"/>", "\n"},
      {"<w:br w:type=\"page\"/><w:br w:type=\"column\"/>", ""},
      {"<w:cr/>", "\n"},
      {"<w:noBreakHyphen/>", "-"},
      {"<w:softHyphen/><w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/><w:instrText>PAGE</w:instrText>", ""},
      {"<w:t xml:space=\"preserve\">  两空格 </w:t>", "  两空格 "},
  };
  TempDir dir;
  std::string body;
  // One case per paragraph, each in a single run, so index i of the text list is case i.
  for (const auto& c : cases) body += p(std::string("<w:r>") + c.xml + "</w:r>");
  Document doc(write_docx(dir / "a.docx", body));
  ASSERT_EQ(doc.paragraphs().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(to_utf8(doc.paragraph_texts()[i]), cases[i].text) << cases[i].xml;
    // paragraph_text_length must agree with the length of the built text in every case.
    EXPECT_EQ(paragraph_text_length(doc.paragraphs()[i]), doc.paragraph_texts()[i].size()) << cases[i].xml;
  }
}

TEST(DocumentView, ParagraphTextIncludesHyperlinkRunsButNotFieldsOrControls) {
  TempDir dir;
  const std::string body = p(r("前") + R"(<w:hyperlink r:id="rId9">)" + r("链接") + "</w:hyperlink>" +
                             R"(<w:fldSimple w:instr="PAGE">)" + r("7") + "</w:fldSimple>" +
                             "<w:sdt><w:sdtContent>" + r("控件") + "</w:sdtContent></w:sdt>" +
                             "<w:ins>" + r("修订") + "</w:ins>" + r("后"));
  Document doc(write_docx(dir / "a.docx", body));
  EXPECT_EQ(to_utf8(doc.paragraph_texts()[0]), "前链接后");
  // Text from a hyperlink counts, but text inside a simple field, a content control or an
  // insertion does not. runs_of lists only the two runs that sit directly in the paragraph, not
  // the hyperlink's run.
  EXPECT_EQ(runs_of(doc.paragraphs()[0]).size(), 2u);
}

TEST(DocumentView, CodePointsOutsideTheBasicPlaneCountOnce) {
  TempDir dir;
  Document doc(write_docx(dir / "a.docx", p(r("𠀀😀字"))));
  // Length counts code points: two characters beyond U+FFFF plus one CJK character make 3, where
  // UTF-16 would need 5 units.
  EXPECT_EQ(doc.paragraph_texts()[0].size(), 3u);
}

TEST(DocumentView, SectionsInParagraphPropertiesComeFirstThenTheBodys) {
  TempDir dir;
  const std::string body = p(r("一"), R"(<w:sectPr><w:pgSz w:w="1"/></w:sectPr>)") +
                           p(r("二"), R"(<w:sectPr><w:pgSz w:w="2"/></w:sectPr>)") +
                           R"(<w:sectPr><w:pgSz w:w="3"/></w:sectPr>)";
  Document doc(write_docx(dir / "a.docx", body));
  // The sections come in the order their sectPr appears: the two inside paragraph properties in
  // paragraph order, then the body's own last, so pgSz w runs 1, 2, 3.
  ASSERT_EQ(doc.sections().size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(doc.sections()[static_cast<std::size_t>(i)].child("pgSz").attr("w"), std::to_string(i + 1));
}

TEST(DocumentView, InlinePicturesInDocumentOrderIncludingTableCells) {
  TempDir dir;
  const std::string pic = R"(<w:r><w:drawing><wp:inline><wp:docPr id="1" name="p"/></wp:inline></w:drawing></w:r>)";
  const std::string anchor = R"(<w:r><w:drawing><wp:anchor><wp:docPr id="9" name="a"/></wp:anchor></w:drawing></w:r>)";
  Document doc(write_docx(dir / "a.docx", p(pic) + tbl(tr(tc(p(pic + pic)))) + p(anchor)));
  // There are two inline pictures in the cell and one at top level; the anchored picture is not
  // counted.
  EXPECT_EQ(doc.inline_pictures().size(), 3u);
}

TEST(DocumentView, StylesByIdAndTheDefaultParagraphStyle) {
  TempDir dir;
  const std::string styles = styles_xml(
      R"(<w:style w:type="character" w:default="1" w:styleId="DefaultFont"/>)"
      R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/></w:style>)");
  Document doc(write_docx(dir / "a.docx", p(r("x")), {{"word/styles.xml", styles}}));
  EXPECT_EQ(doc.style("Heading1").child("name").val(), "heading 1");
  // An unknown id gives an Element that tests false.
  EXPECT_FALSE(doc.style("Missing"));
  // Among the defaults, the paragraph-type style is picked, not the character style DefaultFont.
  EXPECT_EQ(doc.default_paragraph_style().attr("styleId"), "Normal");
}

TEST(DocumentView, HeaderPartsThroughRelationshipsMissingPartIsEmpty) {
  TempDir dir;
  const std::string rels =
      R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rIdH" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
      R"(<Relationship Id="rIdGone" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header9.xml"/>)"
      R"(<Relationship Id="rIdBad" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="/word/footer1.xml"/>)"
      R"(</Relationships>)";
  const std::string header = std::string("<w:hdr") + kNamespaces + ">" + p(r("页眉")) + "</w:hdr>";
  Document doc(write_docx(dir / "a.docx", p(r("x")),
                          {{"word/_rels/document.xml.rels", rels},
                           {"word/header1.xml", header},
                           {"word/footer1.xml", "<w:ftr><broken"}}));
  // rIdH is followed through document.xml.rels to word/header1.xml.
  EXPECT_EQ(to_utf8(paragraph_text(doc.header_footer("rIdH").child("p"))), "页眉");
  // A relationship whose target part is absent and an id with no relationship both give an empty
  // Element.
  EXPECT_FALSE(doc.header_footer("rIdGone"));
  EXPECT_FALSE(doc.header_footer("rIdNone"));
  // rIdBad leads to a throw instead of an empty Element, since the footer part holds unparseable
  // XML.
  EXPECT_THROW(doc.header_footer("rIdBad"), trv::Error);
}

TEST(DocumentView, SaveReplacesChangedPartsAndCopiesTheRest) {
  TempDir dir;
  // The image bytes hold a zero byte, so the length 6 is passed to keep all of them.
  const auto source = write_docx(dir / "a.docx", p(r("原文")), {{"word/media/image1.png", std::string("\x89PNG\0\1", 6)}});
  const std::string before = read_file(source);
  std::string serialized;
  {
    Document doc(source);
    // Changes the first run's text directly through libxml2 on the wrapped node.
    xmlNodeSetContent(doc.paragraphs()[0].child("r").child("t").node(), BAD_CAST "改过");
    doc.mark_changed(doc.paragraphs()[0]);
    doc.save(dir / "b.docx");
    // Taken while doc is still alive, after save, for comparison with the saved part.
    serialized = serialize_xml(doc.main_xml());
  }
  // Saving to another path leaves the source package byte for byte as it was.
  EXPECT_EQ(read_file(source), before);
  EXPECT_EQ(read_zip_entry(dir / "b.docx", "word/document.xml"), serialized) << "the part as serialize_xml gives it";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2)
      << "no part file is left beside the package";
  Document copy(dir / "b.docx");
  EXPECT_EQ(to_utf8(copy.paragraph_texts()[0]), "改过");
  // Parts that were not changed, binary or XML, are copied unchanged.
  EXPECT_EQ(read_zip_entry(dir / "b.docx", "word/media/image1.png"), std::string("\x89PNG\0\1", 6));
  EXPECT_EQ(read_zip_entry(dir / "b.docx", "[Content_Types].xml"), read_zip_entry(source, "[Content_Types].xml"));
}

// Each broken input gives a message the user can act on, never a crash.
TEST(DocumentView, BrokenInputsGiveClearMessages) {
  TempDir dir;
  std::filesystem::create_directories(dir / "folder.docx");
  { std::ofstream(dir / "empty.docx"); }
  { std::ofstream(dir / "text.docx") << "这不是压缩包"; }
  write_zip(dir / "nodoc.docx", {{"word/other.xml", "<x/>"}});
  write_docx(dir / "badxml.docx", "<w:p><w:r>");
  write_zip(dir / "truncated.docx", {{"word/document.xml", document_xml(p(r("x")))}});
  {
    std::string bytes = read_file(dir / "truncated.docx");
    // Cutting the written zip in half drops its end, where the zip format keeps the central
    // directory.
    std::ofstream(dir / "truncated.docx", std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  }
  const struct {
    const char* file;
    const char* message_part;
  } cases[] = {
      {"missing.docx", "找不到文件"},
      {"folder.docx", "文件夹"},
      {"empty.docx", "文件为空"},
      {"text.docx", "不是有效的 Word 文档"},
      {"nodoc.docx", "缺少正文部分"},
      {"badxml.docx", "XML 格式错误"},
      {"truncated.docx", "Word 文档"},
  };
  // Each case must throw trv::Error with a message containing its phrase; opening without a throw
  // counts as a failure.
  for (const auto& c : cases) {
    try {
      Document doc(dir / c.file);
      ADD_FAILURE() << c.file << " opened";
    } catch (const trv::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << c.file << ": " << e.what();
    }
  }
}

// A DOCTYPE that declares an external entity must not pull a local file into the text.
TEST(DocumentView, ExternalEntitiesAreNeverLoaded) {
  TempDir dir;
  { std::ofstream(dir / "secret.txt") << "机密内容"; }
  // The entity points at a real file in the test folder, so any expansion would bring 机密 into the
  // paragraph text.
  const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY xxe SYSTEM \"file://" +
                          (dir / "secret.txt").string() + "\">]><w:document" + kNamespaces +
                          "><w:body><w:p><w:r><w:t>前&xxe;后</w:t></w:r></w:p></w:body></w:document>";
  write_zip(dir / "xxe.docx", {{"word/document.xml", xml}});
  try {
    Document doc(dir / "xxe.docx");
    for (const auto& t : doc.paragraph_texts()) EXPECT_EQ(to_utf8(t).find("机密"), std::string::npos);
  } catch (const trv::Error&) {
    SUCCEED();  // refusing the document is as good
  }
}

TEST(XmlElement, AttributesInOnePassAreThoseOfTheNamespaceWithTheirText) {
  const std::string xml = std::string("<w:document") + kNamespaces +
                          R"( xmlns:x="urn:x"><w:ind w:left="420" x:left="9" w:hanging="a&amp;b" w14:paraId="1"/></w:document>)";
  const XmlDocPtr doc = parse_xml(xml, "test");
  const Element ind = Element(xmlDocGetRootElement(doc.get())).child("ind");
  // in() with no argument is true for ind, while in("urn:x") is false because ind is in the w
  // namespace.
  ASSERT_TRUE(ind.in());
  EXPECT_FALSE(ind.in("urn:x"));
  std::string seen;
  ind.for_each_attr([&](std::string_view name, std::string_view value) {
    seen += std::string(name) + "=" + std::string(value) + ";";
  });
  EXPECT_EQ(seen, "left=420;hanging=a&b;");  // the other namespaces' attributes are left out
  // attr returns the value with &amp; decoded to &.
  EXPECT_EQ(ind.attr("hanging"), "a&b");
}

}  // namespace
}  // namespace trv::docx
