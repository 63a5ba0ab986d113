/*
 * Tests the lookups that answer a run's bold, italic, strike, underline, East Asian and ASCII
 * font, colour and size from its own w:rPr and its paragraph style's w:rPr. Each test writes one
 * .docx through StyledDocument, with each case as its own paragraph holding one run "文字abc" under
 * the shared kStyles. for_each_case then pairs case i with paragraph i's first run and the
 * ParagraphStyle read for that paragraph. A readable run value wins, then the resolved paragraph
 * style, then nothing, and w:basedOn is not followed. Unreadable on/off or underline values at the
 * run raise Error, while unreadable style values count as unset.
 */
#include "engine/run_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docx/error.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

using testing::p;
using testing::r;

// Paragraph styles of every fixture. Normal is the default paragraph style.
const std::string kStyles = testing::styles_xml(
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
    R"(<w:rPr><w:rFonts w:eastAsia="仿宋"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Plain"><w:name w:val="Plain"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr>)"
    R"(<w:b/><w:i w:val="1"/><w:strike/><w:u w:val="single"/>)"
    R"(<w:rFonts w:eastAsia="黑体" w:ascii="Arial" w:hAnsi="Calibri"/><w:color w:val="000000"/><w:sz w:val="32"/>)"
    R"(</w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Child"><w:basedOn w:val="Strong"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="HAnsiOnly"><w:rPr><w:rFonts w:hAnsi="Calibri"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Broken"><w:rPr><w:b w:val="yes"/><w:i w:val="2"/>)"
    R"(<w:strike w:val="maybe"/><w:u w:val="zigzag"/><w:color w:val="red"/><w:sz w:val="big"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Listed"><w:rPr>)"
    R"(<w:rFonts w:eastAsia="黑体;SimHei" w:ascii="Times New Roman;Arial"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="CharStyle"><w:rPr><w:b/><w:rFonts w:eastAsia="楷体"/></w:rPr></w:style>)");

// One paragraph per case: style (nullptr for no w:pStyle) and the run's own w:rPr content.
struct StyledRun {
  const char* style;
  const char* rpr;
};

// Every run carries the same text "文字abc", which the error test looks for in each message to
// confirm it names the run.
std::string paragraph_xml(const StyledRun& run) {
  // A null style leaves the paragraph without w:pStyle, so style resolution falls to the default
  // Normal style.
  const std::string ppr = run.style ? std::string(R"(<w:pStyle w:val=")") + run.style + R"("/>)" : "";
  return p(r("文字abc", run.rpr), ppr);
}

// Members are destroyed in reverse order of declaration, so doc_ is released before dir_, which
// holds the file doc_ was opened from.
class StyledDocument {
 public:
  // Runs become paragraphs in order, so index i of para, run and style refers to runs[i]; styles
  // goes into the package as word/styles.xml.
  explicit StyledDocument(const std::vector<StyledRun>& runs, const std::string& styles = kStyles) {
    std::string body;
    for (const auto& s : runs) body += paragraph_xml(s);
    doc_ = std::make_unique<docx::Document>(
        testing::write_docx(dir_ / "t.docx", body, {{"word/styles.xml", styles}}));
  }
  const docx::Document& doc() const { return *doc_; }
  // at() throws std::out_of_range on a bad index, so a case with no matching paragraph fails
  // loudly instead of reading past the end.
  docx::Element para(std::size_t i) const { return doc_->paragraphs().at(i); }
  // Only the first run is read, which is the single run paragraph_xml writes.
  docx::Element run(std::size_t i) const { return docx::runs_of(para(i)).at(0); }
  // The style is read again on each call, not cached, so every check pairs a run with a freshly
  // resolved ParagraphStyle.
  ParagraphStyle style(std::size_t i) const { return read_paragraph_style(*doc_, para(i)); }

 private:
  testing::TempDir dir_;
  std::unique_ptr<docx::Document> doc_;
};

// Runs every case's lookup on a document holding all the cases, one paragraph each.
template <class Case, class Check>
void for_each_case(const std::vector<Case>& cases, Check check) {
  std::vector<StyledRun> runs;
  for (const auto& c : cases) runs.push_back({c.style, c.rpr});
  StyledDocument d(runs);
  // Case i lines up with paragraph i because the runs were pushed in case order.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A null style is shown as "(none)", since appending a null char pointer to a std::string is
    // undefined.
    SCOPED_TRACE(std::string("style ") + (cases[i].style ? cases[i].style : "(none)") + ", rPr " + cases[i].rpr);
    check(cases[i], d.run(i), d.style(i));
  }
}

// The three flags are the expected effective values for the case's run.
struct OnOffCase {
  const char* style;
  const char* rpr;
  bool bold, italic, strike;
};

// Strong sets all three. At the run, 0, false or off clears w:b and w:i, but a w:strike of 0 or
// off leaves Strong's strike on; Plain's strike stays off with a run value of false. Bare elements
// and the values true, on and 1 switch a value on. Child, Broken and CharStyle give nothing: Child
// has no rPr of its own, and CharStyle resolves to Normal, which sets no on/off value.
TEST(RunFormat, OnOffValuesAtTwoLevels) {
  const std::vector<OnOffCase> cases = {
      {"Strong", "", true, true, true},
      {"Strong", R"(<w:b w:val="0"/><w:i w:val="false"/><w:strike w:val="0"/>)", false, false, true},
      {"Strong", R"(<w:b w:val="off"/><w:strike w:val="off"/>)", false, true, true},
      {"Plain", "<w:b/><w:i/><w:strike/>", true, true, true},
      {"Plain", R"(<w:b w:val="true"/><w:i w:val="on"/><w:strike w:val="1"/>)", true, true, true},
      {"Plain", R"(<w:strike w:val="false"/>)", false, false, false},
      {"Plain", "", false, false, false},
      {nullptr, "", false, false, false},
      {"Child", "", false, false, false},      // w:basedOn is not followed
      {"Broken", "", false, false, false},    // unreadable style values set nothing
      {"CharStyle", "", false, false, false}, // not a paragraph style: the default style applies
  };
  for_each_case(cases, [](const OnOffCase& c, docx::Element run, const ParagraphStyle& style) {
    EXPECT_EQ(get_effective_bold(run, style), c.bold);
    EXPECT_EQ(get_effective_italic(run, style), c.italic);
    EXPECT_EQ(get_effective_strike(run, style), c.strike);
  });
}

// An expected value of nullopt means the lookup must find no value at either level.
struct TextCase {
  const char* style;
  const char* rpr;
  std::optional<std::string> expected;
};

// At the run, w:u of none and a bare w:u both leave the value unset, so Plain gives nothing and
// Strong gives its own "single". A named kind at the run, such as wave, overrides the style. The
// unreadable zigzag in Broken counts as unset rather than failing.
TEST(RunFormat, Underline) {
  const std::vector<TextCase> cases = {
      {"Plain", "", std::nullopt},
      {"Plain", R"(<w:u w:val="none"/>)", std::nullopt},
      {"Strong", R"(<w:u w:val="none"/>)", "single"},
      {"Strong", "<w:u/>", "single"},
      {"Plain", "<w:u/>", std::nullopt},
      {"Plain", R"(<w:u w:val="double"/>)", "double"},
      {"Strong", R"(<w:u w:val="wave"/>)", "wave"},
      {"Plain", R"(<w:u w:val="dashDotDotHeavy"/>)", "dashDotDotHeavy"},
      {"Broken", "", std::nullopt},
  };
  for_each_case(cases, [](const TextCase& c, docx::Element run, const ParagraphStyle& style) {
    const auto kind = get_effective_underline(run, style);
    // The returned kind is copied into an owned std::string so the result compares with the
    // expected optional<string>.
    EXPECT_EQ(kind ? std::optional<std::string>(std::string(*kind)) : std::nullopt, c.expected);
  });
}

// An empty eastAsia at the run falls through to Strong's 黑体, and w:ascii alone does not touch it.
// Plain gives nothing even though Normal has 仿宋, because a found style answers instead of the
// default. Only a missing w:pStyle, an unknown id or a non-paragraph style reaches Normal. In a
// list, surrounding spaces are trimmed and empty entries are skipped: " 仿宋_GB2312 ; 仿宋" gives
// "仿宋_GB2312", and ";" gives nothing, so the style answers.
TEST(RunFormat, EastAsianFont) {
  const std::vector<TextCase> cases = {
      {"Plain", R"(<w:rFonts w:eastAsia="宋体"/>)", "宋体"},
      {"Strong", R"(<w:rFonts w:eastAsia=""/>)", "黑体"},
      {"Strong", R"(<w:rFonts w:ascii="Arial"/>)", "黑体"},
      {"Plain", "", std::nullopt},
      {"Child", "", std::nullopt},
      {nullptr, "", "仿宋"},        // the default paragraph style
      {"Missing", "", "仿宋"},      // a w:pStyle naming no style
      {"CharStyle", "", "仿宋"},
      // A font list names its first font, at the run and at the style.
      {"Plain", R"(<w:rFonts w:eastAsia="宋体;SimSun"/>)", "宋体"},
      {"Plain", R"(<w:rFonts w:eastAsia=" 仿宋_GB2312 ; 仿宋"/>)", "仿宋_GB2312"},
      {"Plain", R"(<w:rFonts w:eastAsia=";楷体;KaiTi"/>)", "楷体"},
      {"Strong", R"(<w:rFonts w:eastAsia=";"/>)", "黑体"},
      {"Listed", "", "黑体"},
  };
  for_each_case(cases, [](const TextCase& c, docx::Element run, const ParagraphStyle& style) {
    EXPECT_EQ(get_effective_chinese_font(run, style), c.expected);
  });
}

// At the run, w:ascii is read first and w:hAnsi next, and an empty w:ascii counts as unset, so
// Verdana answers. At the style only w:ascii is read: Strong gives Arial, not its hAnsi Calibri.
// Lists give their first font, as with the East Asian font.
TEST(RunFormat, AsciiFont) {
  const std::vector<TextCase> cases = {
      {"Plain", R"(<w:rFonts w:hAnsi="Courier New"/>)", "Courier New"},
      {"Plain", R"(<w:rFonts w:ascii="Georgia" w:hAnsi="Verdana"/>)", "Georgia"},
      {"Strong", R"(<w:rFonts w:ascii="" w:hAnsi="Verdana"/>)", "Verdana"},
      {"Strong", "", "Arial"},
      {"Strong", R"(<w:rFonts w:ascii="" w:eastAsia="宋体"/>)", "Arial"},
      {"HAnsiOnly", "", std::nullopt},  // the style's w:hAnsi is not read
      {"Plain", "", std::nullopt},
      {"Plain", R"(<w:rFonts w:ascii="Times New Roman;Times"/>)", "Times New Roman"},
      {"Plain", R"(<w:rFonts w:hAnsi="Arial;Helvetica"/>)", "Arial"},
      {"Listed", "", "Times New Roman"},
  };
  for_each_case(cases, [](const TextCase& c, docx::Element run, const ParagraphStyle& style) {
    EXPECT_EQ(get_effective_ascii_font(run, style), c.expected);
  });
}

// Hex values are upper-cased, and "auto" counts as unset, so Strong's 000000 answers while Plain
// gives nothing. A w:themeColor takes precedence over w:val and is shown as "主题色:" with the theme
// name and number. A themeColor of none passes over the run's FF0000, so Strong answers. Non-hex
// "red" and seven-digit "FF00001" count as unset.
TEST(RunFormat, Colour) {
  const std::vector<TextCase> cases = {
      {"Plain", R"(<w:color w:val="ff0000"/>)", "FF0000"},
      {"Plain", R"(<w:color w:val="00B0f0"/>)", "00B0F0"},
      {"Strong", R"(<w:color w:val="auto"/>)", "000000"},
      {"Plain", R"(<w:color w:val="auto"/>)", std::nullopt},
      {"Plain", R"(<w:color w:val="000000" w:themeColor="accent1"/>)", "主题色:ACCENT_1 (5)"},
      {"Plain", R"(<w:color w:val="000000" w:themeColor="text1"/>)", "主题色:TEXT_1 (13)"},
      {"Strong", R"(<w:color w:val="FF0000" w:themeColor="none"/>)", "000000"},
      {"Plain", R"(<w:color w:val="red"/>)", std::nullopt},
      {"Strong", R"(<w:color w:val="FF00001"/>)", "000000"},
      {"Broken", "", std::nullopt},
      {"Plain", "", std::nullopt},
  };
  for_each_case(cases, [](const TextCase& c, docx::Element run, const ParagraphStyle& style) {
    EXPECT_EQ(get_effective_color(run, style), c.expected);
  });
}

// Each of the sixteen w:themeColor values is written under Plain, so only the run decides, and its
// text must match the table exactly.
TEST(RunFormat, EveryThemeColourHasItsText) {
  const std::vector<std::pair<const char*, const char*>> table = {
      {"dark1", "DARK_1 (1)"},         {"light1", "LIGHT_1 (2)"},
      {"dark2", "DARK_2 (3)"},         {"light2", "LIGHT_2 (4)"},
      {"accent1", "ACCENT_1 (5)"},     {"accent2", "ACCENT_2 (6)"},
      {"accent3", "ACCENT_3 (7)"},     {"accent4", "ACCENT_4 (8)"},
      {"accent5", "ACCENT_5 (9)"},     {"accent6", "ACCENT_6 (10)"},
      {"hyperlink", "HYPERLINK (11)"}, {"followedHyperlink", "FOLLOWED_HYPERLINK (12)"},
      {"text1", "TEXT_1 (13)"},        {"background1", "BACKGROUND_1 (14)"},
      {"text2", "TEXT_2 (15)"},        {"background2", "BACKGROUND_2 (16)"},
  };
  // StyledRun stores bare char pointers, so the owning strings are all built first; rprs does not
  // grow after c_str() is taken, so the pointers stay valid while d is built.
  std::vector<std::string> rprs;
  for (const auto& [value, text] : table) rprs.push_back(std::string(R"(<w:color w:themeColor=")") + value + R"("/>)");
  std::vector<StyledRun> runs;
  for (const auto& rpr : rprs) runs.push_back({"Plain", rpr.c_str()});
  StyledDocument d(runs);
  for (std::size_t i = 0; i < table.size(); ++i)
    EXPECT_EQ(get_effective_color(d.run(i), d.style(i)), std::string("主题色:") + table[i].second) << table[i].first;
}

// points is the expected size in points, or nullopt for no size.
struct SizeCase {
  const char* style;
  const char* rpr;
  std::optional<double> points;
};

// w:sz counts half-points: 21 gives 10.5 and Strong's 32 gives 16.0. A negative size counts as
// unset. w:szCs is not read. An unreadable run size falls through to the style instead of raising
// an error.
TEST(RunFormat, SizeInPoints) {
  const std::vector<SizeCase> cases = {
      {"Plain", R"(<w:sz w:val="21"/>)", 10.5},
      {"Plain", R"(<w:sz w:val="28"/>)", 14.0},
      {"Strong", "", 16.0},
      {"Strong", R"(<w:sz w:val="x"/>)", 16.0},  // unreadable at the run: the style answers
      {"Plain", R"(<w:sz w:val="-4"/>)", std::nullopt},
      {"Plain", R"(<w:szCs w:val="28"/>)", std::nullopt},
      {"Plain", "", std::nullopt},
      {"Broken", "", std::nullopt},
  };
  for_each_case(cases, [](const SizeCase& c, docx::Element run, const ParagraphStyle& style) {
    EXPECT_EQ(get_effective_font_size(run, style), c.points);
  });
}

TEST(RunFormat, UnreadableRunValueFailsTheDocumentWithAMessage) {
  // lookup wraps one getter so that different getters share the loop, and shown is the fragment
  // the error message must contain.
  struct Case {
    const char* rpr;
    std::function<void(docx::Element, const ParagraphStyle&)> lookup;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {R"(<w:b w:val="yes"/>)", [](auto run, const auto& s) { get_effective_bold(run, s); }, "w:b 的取值「yes」"},
      {R"(<w:i w:val="2"/>)", [](auto run, const auto& s) { get_effective_italic(run, s); }, "w:i 的取值「2」"},
      {R"(<w:strike w:val="True"/>)", [](auto run, const auto& s) { get_effective_strike(run, s); },
       "w:strike 的取值「True」"},
      {R"(<w:u w:val="zigzag"/>)", [](auto run, const auto& s) { get_effective_underline(run, s); },
       "w:u 的取值「zigzag」"},
  };
  std::vector<StyledRun> runs;
  for (const auto& c : cases) runs.push_back({"Plain", c.rpr});
  StyledDocument d(runs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].rpr);
    try {
      // If the lookup returns normally, ADD_FAILURE records the case and the loop goes on to the
      // next one.
      cases[i].lookup(d.run(i), d.style(i));
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(cases[i].shown), std::string::npos) << message;
      EXPECT_NE(message.find("文字abc"), std::string::npos) << message;  // names the run
    }
  }
}

// resolve_paragraph_style returns the w:style element, falling back to the w:default="1" style
// Normal when w:pStyle is absent or names no style. _get_style_font returns the style's w:rPr, and
// that result is falsy for a style without one.
TEST(RunFormat, StyleResolution) {
  StyledDocument d({{"Strong", ""}, {nullptr, ""}, {"Missing", ""}, {"Plain", ""}});
  EXPECT_EQ(resolve_paragraph_style(d.doc(), d.para(0)).attr("styleId"), "Strong");
  EXPECT_EQ(resolve_paragraph_style(d.doc(), d.para(1)).attr("styleId"), "Normal");
  EXPECT_EQ(resolve_paragraph_style(d.doc(), d.para(2)).attr("styleId"), "Normal");
  EXPECT_TRUE(_get_style_font(d.doc(), d.para(0)).child("b"));
  EXPECT_FALSE(_get_style_font(d.doc(), d.para(3)));  // a style without w:rPr

  // The per-call form resolves the same style.
  EXPECT_TRUE(get_effective_bold(d.doc(), d.run(0), d.para(0)));
  EXPECT_FALSE(get_effective_bold(d.doc(), d.run(3), d.para(3)));
  EXPECT_EQ(get_effective_font_size(d.doc(), d.run(0), d.para(0)), 16.0);
}

// Without a styles part, resolution yields a falsy element and style-level lookups give false or
// nullopt, while a run's own w:b still answers.
TEST(RunFormat, DocumentWithoutStylesSetsNothingAtTheStyleLevel) {
  testing::TempDir dir;
  docx::Document doc(testing::write_docx(dir / "t.docx", p(r("文字")) + p(r("字", "<w:b/>"))));
  const auto para = doc.paragraphs().at(0);
  EXPECT_FALSE(resolve_paragraph_style(doc, para));
  EXPECT_FALSE(get_effective_bold(doc, docx::runs_of(para).at(0), para));
  EXPECT_EQ(get_effective_chinese_font(doc, docx::runs_of(para).at(0), para), std::nullopt);
  const auto second = doc.paragraphs().at(1);
  EXPECT_TRUE(get_effective_bold(doc, docx::runs_of(second).at(0), second));
}

}  // namespace
}  // namespace trv
