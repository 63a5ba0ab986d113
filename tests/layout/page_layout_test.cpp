// The estimate's layout rules, each on a small document whose pages follow from the rule alone.
#include "layout/page_estimate.h"

#include <gtest/gtest.h>

#include "tests/support/audit_fixture.h"
#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

using trv::testing::p;
using trv::testing::r;
using trv::testing::tbl;
using trv::testing::tc;
using trv::testing::tr;

// A page whose text area is 6000 twips high and 8306 wide, without header or footer.
std::string page_setup(const std::string& more = "") {
  return R"(<w:pgSz w:w="11906" w:h="8880"/><w:pgMar w:top="1440" w:bottom="1440" w:left="1800" w:right="1800" w:header="0" w:footer="0"/>)" +
         more;
}
std::string grid(int pitch) { return R"(<w:docGrid w:type="lines" w:linePitch=")" + std::to_string(pitch) + R"("/>)"; }
std::string sect(const std::string& inner) { return "<w:sectPr>" + inner + "</w:sectPr>"; }
// A paragraph that ends a section set up by `inner`.
std::string section_end(const std::string& text, const std::string& inner) { return p(r(text), sect(inner)); }
std::string paragraphs(int n, const std::string& ppr = "") {
  std::string out;
  for (int i = 0; i < n; ++i) out += p(r("正文" + std::to_string(i)), ppr);
  return out;
}
std::string page_break() { return R"(<w:r><w:br w:type="page"/></w:r>)"; }
std::string picture(long long height_twips) {
  return R"(<w:r><w:drawing><wp:inline><wp:extent cx="635000" cy=")" + std::to_string(height_twips * 635) +
         R"("/></wp:inline></w:drawing></w:r>)";
}
std::string row(int height, const char* rule = "exact") {
  return "<w:tr><w:trPr><w:trHeight w:val=\"" + std::to_string(height) + "\" w:hRule=\"" + rule + "\"/></w:trPr>" +
         tc(p(r("格"))) + "</w:tr>";
}

PageMaps pages_of(const std::string& body, const std::map<std::string, std::string>& parts = {}) {
  trv::testing::TempDir dir;
  return estimate_pages(docx::Document(trv::testing::write_docx(dir / "d.docx", body, parts)));
}

// Index of the first body paragraph on page 2; -1 when there is none.
int first_on_page_two(const PageMaps& maps) {
  for (const auto& [index, page] : maps.paragraphs)
    if (page == 2) return index;
  return -1;
}

TEST(PageLayout, LinesFollowTheGridPitchOrTheFontAndTheSpacing) {
  const std::string big = R"(<w:rPr><w:sz w:val="32"/></w:rPr>)";
  std::string western_big;
  for (int i = 0; i < 20; ++i) western_big += p(r("Word"), big);
  struct Case {
    const char* name;
    std::string body;
    int first_on_page_two;  // index of the first paragraph on page 2; -1: all on page 1
  };
  const Case cases[] = {
      // 6000 / 600: ten lines a page, whatever the font.
      {"grid of 30 points", paragraphs(30) + sect(page_setup(grid(600))), 10},
      {"no grid: small print fits many more", paragraphs(20) + sect(page_setup()), -1},
      {"exact spacing of 60 points", paragraphs(12, R"(<w:spacing w:line="1200" w:lineRule="exact"/>)") + sect(page_setup()), 5},
      {"double spacing on the grid", paragraphs(12, R"(<w:spacing w:line="480" w:lineRule="auto"/>)") + sect(page_setup(grid(600))), 5},
      // Between two paragraphs the larger of the one's space after and the other's before, not
      // both: 300 + 600 for the first, 900 + 600 for each after it; four a page (three if added).
      {"the larger of space after and space before", paragraphs(12, R"(<w:spacing w:before="300" w:after="900" w:line="600" w:lineRule="exact"/>)") + sect(page_setup()), 4},
      // A line before and after, a line of text: two pitches a paragraph.
      {"space in lines counts grid lines", paragraphs(12, R"(<w:spacing w:beforeLines="100" w:afterLines="100"/>)") + sect(page_setup(grid(600))), 5},
      {"a paragraph may refuse the grid", paragraphs(20, "<w:snapToGrid w:val=\"0\"/>") + sect(page_setup(grid(600))), -1},
      // 16-point Chinese text (352 twips) on a pitch of 312 takes two pitches: nine lines a page;
      // Western text of that size keeps its 368: sixteen.
      {"Chinese text taller than a pitch takes whole pitches", paragraphs(20, big) + sect(page_setup(grid(312))), 9},
      {"Western text keeps its own height", western_big + sect(page_setup(grid(312))), 16},
      // 20-point Chinese text (440) in double spacing: twice the pitch, not twice the text.
      {"a multiple is a multiple of the pitch",
       paragraphs(20, R"(<w:spacing w:line="480" w:lineRule="auto"/><w:rPr><w:sz w:val="40"/></w:rPr>)") +
           sect(page_setup(grid(312))),
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageMaps maps = pages_of(c.body);
    for (const auto& [index, page] : maps.paragraphs) {
      if (c.first_on_page_two >= 0 && index >= 2 * c.first_on_page_two) break;
      const bool on_two = c.first_on_page_two >= 0 && index >= c.first_on_page_two;
      EXPECT_EQ(page, on_two ? 2 : 1) << "paragraph " << index;
    }
  }
}

TEST(PageLayout, LongTextWrapsByCharacterWidthAndFontSize) {
  // 8306 twips hold 39 CJK characters of 10.5 points, twice as many digits; 20 lines of 600.
  const std::string grid_page = sect(page_setup(grid(600)));
  const std::string normal = R"(<w:sz w:val="21"/>)";
  std::string wide;
  for (int i = 0; i < 39 * 10; ++i) wide += "字";  // ten lines
  std::string digits(39 * 2 * 10, '7');              // ten lines as well
  std::string big;
  for (int i = 0; i < 19 * 10; ++i) big += "字";     // ten lines at 21 points
  const std::string large = R"(<w:sz w:val="42"/>)";
  for (const std::string& text : {wide, digits}) {
    const PageMaps maps = pages_of(p(r(text, normal)) + p(r("后")) + grid_page);
    EXPECT_EQ(maps.paragraphs.at(0), 1);
    EXPECT_EQ(maps.paragraphs.at(1), 2);
  }
  const PageMaps maps = pages_of(p(r(big, large)) + p(r("后")) + grid_page);
  EXPECT_EQ(maps.paragraphs.at(0), 1);
  EXPECT_EQ(maps.paragraphs.at(1), 2);
  // One more character makes an eleventh line: the paragraph ends on page 2.
  EXPECT_EQ(pages_of(p(r(wide + "字", normal)) + grid_page).paragraphs.at(0), 2);
  EXPECT_EQ(pages_of(p(r(wide, normal), R"(<w:ind w:firstLineChars="200"/>)") + grid_page).paragraphs.at(0), 2);
  // Where nothing sets a size, text is 10 points, as in Word: 41 characters a line.
  std::string unsized;
  for (int i = 0; i < 41 * 10; ++i) unsized += "字";
  EXPECT_EQ(pages_of(p(r(unsized)) + grid_page).paragraphs.at(0), 1);
  EXPECT_EQ(pages_of(p(r(unsized + "字")) + grid_page).paragraphs.at(0), 2);
}

TEST(PageLayout, WesternTextIsMeasuredInItsFont) {
  // 6000 twips of 12-point lines without a grid: Times New Roman's single line is 1.15 em
  // (21 lines), Calibri's 1.22 em (20). Its letters are wider too: 75 of them fill one line of
  // Times New Roman (77 fit) but not of Calibri (72) or of 宋体, whose Latin letters are half
  // a character (69).
  auto lines_in = [](const std::string& fonts, const std::string& text) {
    std::string out;
    for (int i = 0; i < 30; ++i) out += p(r(text, "<w:rFonts " + fonts + "/><w:sz w:val=\"24\"/>"));
    return out + sect(page_setup());
  };
  auto lines = [&](const std::string& font, const std::string& text) {
    return lines_in(R"(w:ascii=")" + font + R"(" w:hAnsi=")" + font + '"', text);
  };
  // The theme names the fonts that "minorHAnsi" and "majorHAnsi" stand for.
  const std::map<std::string, std::string> theme = {
      {"word/_rels/document.xml.rels", trv::testing::rels_xml({{"rT", "theme", "theme/theme1.xml"}})},
      {"word/theme/theme1.xml",
       R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office"><a:themeElements>)"
       R"(<a:fontScheme name="Office"><a:majorFont><a:latin typeface="Times New Roman"/></a:majorFont>)"
       R"(<a:minorFont><a:latin typeface="Calibri"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>)"}};
  auto font_table = [](const std::string& kind) {
    return std::map<std::string, std::string>{
        {"word/_rels/document.xml.rels", trv::testing::rels_xml({{"rF", "fontTable", "fontTable.xml"}})},
        {"word/fontTable.xml", trv::testing::w_part("fonts", R"(<w:font w:name="Foo Sans"><w:family w:val=")" + kind +
                                                                 R"("/><w:pitch w:val="variable"/></w:font>)")}};
  };
  const std::string letters(75, 'a');
  const std::string rounds(66, 'o');  // one line as Times New Roman (0.5 em), two as Arial (0.556)
  struct Case {
    const char* name;
    std::string body;
    int first_on_page_two;
    std::map<std::string, std::string> parts = {};
  };
  const Case cases[] = {
      {"Times New Roman", lines("Times New Roman", "Word"), 21},
      {"Calibri is taller", lines("Calibri", "Word"), 20},
      {"a font not known here is measured as Times New Roman", lines("Foo Sans", "Word"), 21},
      {"75 letters are one line of Times New Roman", lines("Times New Roman", letters), 21},
      {"and two of Calibri", lines("Calibri", letters), 10},
      {"and two of 宋体", lines("宋体", letters), 10},
      {"the theme's minor font", lines_in(R"(w:asciiTheme="minorHAnsi")", letters), 10, theme},
      {"the theme's major font", lines_in(R"(w:asciiTheme="majorHAnsi")", letters), 21, theme},
      {"a font not known here stands in by its kind: sans serif", lines("Foo Sans", rounds), 10, font_table("swiss")},
      {"serif", lines("Foo Sans", rounds), 21, font_table("roman")},
      // Chinese text: 1.15 em a line in the common faces, 1.32 in 微软雅黑, 1.3 in 等线.
      {"宋体", lines_in(R"(w:eastAsia="宋体")", "正文"), 21},
      {"微软雅黑's lines are taller", lines_in(R"(w:eastAsia="微软雅黑")", "正文"), 18},
      {"and 等线's (1.3 em)", lines_in(R"(w:eastAsia="等线")", "正文"), 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trv::testing::TempDir dir;
    const PageMaps maps = estimate_pages(docx::Document(trv::testing::write_docx(dir / "d.docx", c.body, c.parts)));
    EXPECT_EQ(maps.paragraphs.at(c.first_on_page_two - 1), 1);
    EXPECT_EQ(maps.paragraphs.at(c.first_on_page_two), 2);
  }
}

TEST(PageLayout, DeletedTextTakesRoomAsWordShowsIt) {
  // Word lays out a tracked deletion in line, struck through, and saves its pages so: 390
  // deleted characters are ten lines of the grid, and the next paragraph begins page 2.
  std::string wide;
  for (int i = 0; i < 39 * 10; ++i) wide += "字";
  const std::string deleted = R"(<w:del w:id="1" w:author="A"><w:r><w:rPr><w:sz w:val="21"/></w:rPr><w:delText>)" +
                              wide + "</w:delText></w:r></w:del>";
  const PageMaps maps = pages_of(p(deleted) + p(r("后")) + sect(page_setup(grid(600))));
  EXPECT_EQ(maps.paragraphs.at(0), 1);
  EXPECT_EQ(maps.paragraphs.at(1), 2);
}

TEST(PageLayout, ExplicitBreaksOpenANewPage) {
  const std::string setup = sect(page_setup());
  struct Case {
    const char* name;
    std::string body;
    std::vector<int> pages;  // of each body paragraph
  };
  const Case cases[] = {
      {"a page break paragraph ends its page", p(r("甲")) + p(page_break()) + p(r("乙")) + setup, {1, 1, 2}},
      {"a break inside a paragraph", p(r("甲") + page_break() + r("乙")) + p(r("丙")) + setup, {2, 2}},
      {"page break before", p(r("甲")) + p(r("乙"), "<w:pageBreakBefore/>") + setup, {1, 2}},
      {"two breaks leave a page between", p(r("甲") + page_break()) + p(page_break()) + p(r("乙")) + setup, {1, 2, 3}},
      {"a column break in one column", p(r("甲") + R"(<w:r><w:br w:type="column"/></w:r>)") + p(r("乙")) + setup, {1, 2}},
      {"a line break stays on the page", p(r("甲") + "<w:r><w:br/></w:r>" + r("乙")) + setup, {1}},
      // Ten lines of 600 fill the page; the break that follows takes no room of its own.
      {"a break alone at the foot of a full page stays on it",
       paragraphs(10, R"(<w:spacing w:line="600" w:lineRule="exact"/>)") + p(page_break()) + p(r("乙")) + setup,
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageMaps maps = pages_of(c.body);
    std::vector<int> got;
    for (const auto& [index, page] : maps.paragraphs) got.push_back(page);
    EXPECT_EQ(got, c.pages);
  }
}

TEST(PageLayout, SectionStartsAndPageNumbering) {
  const std::string setup = page_setup();
  struct Case {
    const char* name;
    std::string body;
    std::vector<int> pages;           // of each body paragraph, as numbered
    std::map<int, int> section_starts;
    int total;                        // physical pages
  };
  const Case cases[] = {
      {"next page", section_end("甲", setup) + p(r("乙")) + sect(setup), {1, 2}, {{0, 1}, {1, 2}}, 2},
      {"continuous", section_end("甲", setup) + p(r("乙")) + sect(setup + R"(<w:type w:val="continuous"/>)"), {1, 1}, {{0, 1}, {1, 1}}, 1},
      {"odd page after page 1 leaves page 2 blank", section_end("甲", setup) + p(r("乙")) + sect(setup + R"(<w:type w:val="oddPage"/>)"),
       {1, 3}, {{0, 1}, {1, 3}}, 3},
      {"even page after page 1", section_end("甲", setup) + p(r("乙")) + sect(setup + R"(<w:type w:val="evenPage"/>)"), {1, 2}, {{0, 1}, {1, 2}}, 2},
      {"numbering restarts at 1", p(r("甲") + page_break()) + section_end("乙", setup) + p(r("丙")) +
                                      sect(setup + R"(<w:pgNumType w:start="1"/>)"),
       {1, 2, 1}, {{0, 1}, {1, 1}}, 3},
      {"numbering starts at 5 in the first section", p(r("甲") + page_break()) + p(r("乙")) + sect(setup + R"(<w:pgNumType w:start="5"/>)"),
       {5, 6}, {{0, 5}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageMaps maps = pages_of(c.body);
    std::vector<int> got;
    for (const auto& [index, page] : maps.paragraphs) got.push_back(page);
    EXPECT_EQ(got, c.pages);
    EXPECT_EQ(maps.section_starts, (PageMap(c.section_starts.begin(), c.section_starts.end())));
    EXPECT_EQ(maps.total, c.total);
    EXPECT_TRUE(maps.blank.empty());  // an estimate does not claim blank pages
  }
}

// A cover numbered 0 holds items like any page: none of them may be left without a page.
TEST(PageLayout, ACoverNumberedZeroIsLocated) {
  const PageMaps maps = pages_of(p(r("封面") + picture(600)) + tbl(tr(tc(p(r("格"))))) + p(r("目录") + page_break()) +
                                 p(r("正文")) + sect(page_setup(R"(<w:pgNumType w:start="0"/>)")));
  EXPECT_EQ(maps.paragraphs, (PageMap{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(maps.tables, (PageMap{{0, 1}}));
  EXPECT_EQ(maps.shapes, (PageMap{{0, 1}}));
  EXPECT_EQ(maps.section_starts, (PageMap{{0, 1}}));
  EXPECT_EQ(maps.total, 2);
}

TEST(PageLayout, TablesGoRowByRow) {
  const std::string setup = sect(page_setup());
  // Rows of 2000 twips: three on a page of 6000.
  std::string seven_rows;
  for (int i = 0; i < 7; ++i) seven_rows += row(2000);
  PageMaps maps = pages_of(p(r("前")) + tbl(seven_rows) + p(r("后")) + setup);
  EXPECT_EQ(maps.tables.at(0), 3);
  EXPECT_EQ(maps.paragraphs.at(1), 3);

  // One row taller than a page runs over three pages.
  maps = pages_of(tbl(row(15000)) + p(r("后")) + setup);
  EXPECT_EQ(maps.tables.at(0), 3);
  EXPECT_EQ(maps.total, 3);

  // A row at least as tall as its content: ten lines of 600 in a cell.
  std::string cell;
  for (int i = 0; i < 10; ++i) cell += p(r("格"), R"(<w:spacing w:line="600" w:lineRule="exact"/>)");
  maps = pages_of(p(r("前")) + tbl(tr(tc(cell))) + p(r("后")) + setup);
  EXPECT_EQ(maps.tables.at(0), 2);

  // A header row of 2000 comes back on every page, leaving room for three rows of 1300, not four.
  std::string with_header = R"(<w:tr><w:trPr><w:tblHeader/><w:trHeight w:val="2000" w:hRule="exact"/></w:trPr>)" +
                            tc(p(r("表头"))) + "</w:tr>";
  std::string without_header = row(2000);
  for (int i = 0; i < 7; ++i) {
    with_header += row(1300);
    without_header += row(1300);
  }
  EXPECT_EQ(pages_of(tbl(with_header) + setup).tables.at(0), 3);
  EXPECT_EQ(pages_of(tbl(without_header) + setup).tables.at(0), 2);
}

TEST(PageLayout, CellMarginsSpacingAndSeparateBordersTakeRoom) {
  // Eight rows of one 600-twip line and a last line of 600 fit the page of 6000 with 600 to
  // spare; 100 more a row does not.
  auto table = [](const std::string& tblpr, const std::string& tcpr) {
    std::string rows;
    for (int i = 0; i < 8; ++i) rows += tr(tc(p(r("格"), R"(<w:spacing w:line="600" w:lineRule="exact"/>)"), tcpr));
    return "<w:tbl><w:tblPr>" + tblpr + "</w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid>" + rows +
           "</w:tbl>" + p(r("后"), R"(<w:spacing w:line="600" w:lineRule="exact"/>)") + sect(page_setup());
  };
  const std::string thick = R"(<w:tcBorders><w:top w:val="single" w:sz="24"/><w:bottom w:val="single" w:sz="24"/></w:tcBorders>)";
  struct Case {
    const char* name;
    std::string body;
    int page_after;
  };
  const Case cases[] = {
      {"no margins above and below by default", table("", ""), 1},
      {"the table's margins", table(R"(<w:tblCellMar><w:top w:w="50"/><w:bottom w:w="50"/></w:tblCellMar>)", ""), 2},
      {"a cell's own margins", table("", R"(<w:tcMar><w:top w:w="50"/><w:bottom w:w="50"/></w:tcMar>)"), 2},
      {"spacing between cells", table(R"(<w:tblCellSpacing w:w="50"/>)", ""), 2},
      {"thick borders of joined cells are not added", table("", thick), 1},
      {"cells set apart draw their borders inside the row", table(R"(<w:tblCellSpacing w:w="10"/>)", thick), 2},
      {"small spacing alone still fits", table(R"(<w:tblCellSpacing w:w="10"/>)", ""), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pages_of(c.body).paragraphs.rbegin()->second, c.page_after);
  }
}

TEST(PageLayout, PicturesTakeTheirHeight) {
  const std::string setup = sect(page_setup());
  const PageMaps maps = pages_of(p(picture(4000)) + p(picture(4000)) + p(r("后")) +
                                 tbl(tr(tc(p(picture(100))))) + setup);
  EXPECT_EQ(maps.shapes, (PageMap{{0, 1}, {1, 2}, {2, 2}}));
  EXPECT_EQ(maps.paragraphs, (PageMap{{0, 1}, {1, 2}, {2, 2}}));
  // With exact spacing the picture is clipped to the line.
  const PageMaps clipped = pages_of(p(picture(4000), R"(<w:spacing w:line="300" w:lineRule="exact"/>)") +
                                    p(picture(4000), R"(<w:spacing w:line="300" w:lineRule="exact"/>)") + setup);
  EXPECT_EQ(clipped.shapes, (PageMap{{0, 1}, {1, 1}}));

  // An older (VML) picture of 200 points stands in its line too, unless placed on the page.
  auto vml = [](const std::string& style) {
    return R"(<w:r><w:pict><v:shape xmlns:v="urn:schemas-microsoft-com:vml" style=")" + style + R"("/></w:pict></w:r>)";
  };
  const PageMaps older = pages_of(p(vml("width:100pt;height:200pt")) + p(vml("width:100pt;height:200pt")) + setup);
  EXPECT_EQ(older.paragraphs, (PageMap{{0, 1}, {1, 2}}));
  const std::string placed = "position:absolute;width:100pt;height:200pt";
  EXPECT_EQ(pages_of(p(vml(placed)) + p(vml(placed)) + setup).paragraphs, (PageMap{{0, 1}, {1, 1}}));
}

TEST(PageLayout, StyleChainDecidesTheSize) {
  // Body style based on a style of 42 half-points: lines of 21 points, not of the default.
  const std::string styles = trv::testing::styles_xml(
      R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="21"/></w:rPr></w:rPrDefault></w:docDefaults>)"
      R"(<w:style w:type="paragraph" w:styleId="Big"><w:rPr><w:sz w:val="42"/></w:rPr><w:pPr><w:spacing w:line="240" w:lineRule="auto"/></w:pPr></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Body"><w:basedOn w:val="Big"/></w:style>)");
  trv::testing::TempDir dir;
  std::string body;
  for (int i = 0; i < 20; ++i) body += p(r("正文"), R"(<w:pStyle w:val="Body"/>)");
  const auto path = trv::testing::write_docx(dir / "d.docx", body + sect(page_setup()), {{"word/styles.xml", styles}});
  const PageMaps big = estimate_pages(docx::Document(path));
  const auto small_path = trv::testing::write_docx(dir / "s.docx", paragraphs(20) + sect(page_setup()));
  const PageMaps small = estimate_pages(docx::Document(small_path));
  EXPECT_EQ(small.total, 1);
  EXPECT_GE(big.total, 2);
}

TEST(PageLayout, TableStyleSpacingComesBetweenTheDefaultsAndTheParagraphStyle) {
  // The defaults give every paragraph 30 points after it; the table style takes that away in
  // its cells, unless the cell's paragraph style sets it again. Ten rows of one line fit on the
  // page (2200 twips) without the space, not with it (8200).
  const std::string styles = trv::testing::styles_xml(
      R"(<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after="600"/></w:pPr></w:pPrDefault></w:docDefaults>)"
      R"(<w:style w:type="table" w:styleId="Grid"><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Spaced"><w:pPr><w:spacing w:after="600"/></w:pPr></w:style>)");
  auto table = [](const std::string& tbl_style, const std::string& cell_ppr) {
    std::string rows;
    for (int i = 0; i < 10; ++i) rows += tr(tc(p(r("格"), cell_ppr)));
    return "<w:tbl><w:tblPr>" + tbl_style + "</w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid>" + rows +
           "</w:tbl>" + p(r("后")) + sect(page_setup());
  };
  struct Case {
    const char* name;
    std::string body;
    int page_after;
  };
  const Case cases[] = {
      {"the table style's spacing", table(R"(<w:tblStyle w:val="Grid"/>)", ""), 1},
      {"no table style: the defaults'", table("", ""), 2},
      {"the paragraph style's beats the table style's", table(R"(<w:tblStyle w:val="Grid"/>)", R"(<w:pStyle w:val="Spaced"/>)"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trv::testing::TempDir dir;
    const auto path = trv::testing::write_docx(dir / "d.docx", c.body, {{"word/styles.xml", styles}});
    const PageMaps maps = estimate_pages(docx::Document(path));
    EXPECT_EQ(maps.paragraphs.rbegin()->second, c.page_after);
  }
}

TEST(PageLayout, AutomaticSpacingIsSharedAsOnAWebPageAndLeftOutOfCells) {
  // Lines of 600 exactly; automatic spacing is 14 points (280) before and after.
  const std::string line = R"(<w:spacing w:before="100" w:beforeAutospacing="1" w:after="100" w:afterAutospacing="1" w:line="600" w:lineRule="exact"/>)";
  const std::string fixed = R"(<w:spacing w:before="280" w:after="280" w:line="600" w:lineRule="exact"/>)";
  const std::string item = R"(<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>)" + line;
  const std::map<std::string, std::string> fixed_spacing = {
      {"word/_rels/document.xml.rels", trv::testing::rels_xml({{"rS", "settings", "settings.xml"}})},
      {"word/settings.xml", trv::testing::w_part("settings", "<w:compat><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>")}};
  std::string nine_rows;
  for (int i = 0; i < 9; ++i) nine_rows += tr(tc(p(r("格"), line)));
  struct Case {
    const char* name;
    std::string body;
    std::map<std::string, std::string> parts;
    int first_on_page_two;  // -1: all on page 1
  };
  const Case cases[] = {
      // 280 + 600, then 880 a paragraph: six on the page, as with fixed spacing of that size.
      {"shared between neighbours", paragraphs(12, line), {}, 6},
      {"as fixed spacing is", paragraphs(12, fixed), {}, 6},
      {"none between list items", paragraphs(12, item), {}, 9},
      // 100 before, 200 after, 200 between: 800 a paragraph.
      {"5 and 10 points where the settings ask", paragraphs(12, line), fixed_spacing, 7},
      // Nine rows of 600 and a last line of 600 fill the page exactly.
      {"none in table cells", tbl(nine_rows) + p(r("后"), R"(<w:spacing w:line="600" w:lineRule="exact"/>)"), {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(first_on_page_two(pages_of(c.body + sect(page_setup()), c.parts)), c.first_on_page_two);
  }
}

TEST(PageLayout, NotesAndParagraphBordersTakeRoom) {
  // Lines of 600 exactly: ten fill the page.
  const std::string exact = R"(<w:spacing w:line="600" w:lineRule="exact"/>)";
  const std::string note_line = R"(<w:pPr><w:spacing w:line="600" w:lineRule="exact"/></w:pPr>)";
  // A separator of 300 and a footnote of one line: 900 at the foot of the page that cites it.
  const std::map<std::string, std::string> notes = {
      {"word/_rels/document.xml.rels",
       trv::testing::rels_xml({{"rF", "footnotes", "footnotes.xml"}, {"rE", "endnotes", "endnotes.xml"}})},
      {"word/footnotes.xml",
       trv::testing::w_part("footnotes", R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:pPr><w:spacing w:line="300" w:lineRule="exact"/></w:pPr><w:r><w:separator/></w:r></w:p></w:footnote>)"
                                         R"(<w:footnote w:id="1"><w:p>)" + note_line + R"(<w:r><w:t>注</w:t></w:r></w:p></w:footnote>)")},
      {"word/endnotes.xml",
       trv::testing::w_part("endnotes", R"(<w:endnote w:id="1"><w:p>)" + note_line + R"(<w:r><w:t>尾注</w:t></w:r><w:r><w:endnoteReference w:id="2"/></w:r></w:p></w:endnote>)"
                                        R"(<w:endnote w:id="2"><w:p>)" + note_line + R"(<w:r><w:t>又注</w:t></w:r></w:p></w:endnote>)")}};
  const std::string footnote = R"(<w:r><w:footnoteReference w:id="1"/></w:r>)";
  const std::string endnote = R"(<w:r><w:endnoteReference w:id="1"/></w:r>)";
  auto cited = [&](const std::string& reference, int n) { return p(r("注") + reference, exact) + paragraphs(n - 1, exact); };
  // Borders of 10 points' distance and 1 point's width: 220 above and below the text.
  const std::string boxed = exact + R"(<w:pBdr><w:top w:val="single" w:sz="8" w:space="10"/><w:bottom w:val="single" w:sz="8" w:space="10"/></w:pBdr>)";
  std::string separate_boxes;
  for (int i = 0; i < 10; ++i) separate_boxes += p(r("正文"), boxed + (i % 2 ? R"(<w:ind w:left="100"/>)" : ""));
  struct Case {
    const char* name;
    std::string body;
    std::map<std::string, std::string> parts;
    int first_on_page_two;  // -1: all on page 1
    int total;
  };
  const Case cases[] = {
      {"no notes: ten lines a page", cited("", 10), {}, -1, 1},
      // 900 of the page go to the note: eight lines are left.
      {"a footnote at the foot of its page", cited(footnote, 10), notes, 8, 2},
      {"a footnote cited in a table", tbl(tr(tc(p(r("注") + footnote, exact)))) + paragraphs(9, exact), notes, 7, 2},
      // The body fills its page; the endnote follows it.
      {"an endnote after the body", cited(endnote, 10), notes, -1, 2},
      // Nine lines and the first endnote fill the page; the endnote it cites follows.
      {"an endnote cited only by another endnote", cited(endnote, 9), notes, -1, 2},
      // Indented differently, each paragraph stands in its own box: 1040 a paragraph, five a page.
      {"a border above and below each paragraph", separate_boxes, {}, 5, 2},
      // Neighbours with the same borders share one box: 220 + 600 × 9 + 220 fill the page.
      {"paragraphs with the same borders stand in one box", paragraphs(9, boxed), {}, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageMaps maps = pages_of(c.body + sect(page_setup()), c.parts);
    EXPECT_EQ(first_on_page_two(maps), c.first_on_page_two);
    EXPECT_EQ(maps.total, c.total);
  }
}

}  // namespace
}  // namespace trv::office
