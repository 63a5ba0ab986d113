/*
 * Tests the text helpers: character classes, Unicode white-space trimming, detection of Western
 * punctuation that is not part of a serial number or decimal, naming of numbering prefixes,
 * conversions between centimetres, EMU and twips with their rounding, and shortest decimal
 * printing. Most tests run a table of cases under SCOPED_TRACE. The last test writes a fresh
 * one-paragraph .docx per case, with an optional styles part, and checks the first-line indent in
 * hundredths of a character that get_first_line_chars derives from w:ind and the governing font
 * size.
 */
#include "engine/text_helpers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include "tests/support/docx_builder.h"

namespace trv {
namespace {

using Hits = std::vector<std::pair<std::size_t, char32_t>>;

// In the default C locale, 32 ASCII characters are punctuation; taking away '-', '/' and '_'
// leaves 29.
TEST(TextHelpers, WesternPunctuationIsAsciiPunctuationButHyphenSolidusLowLine) {
  Text expected;
  for (char32_t c = 0; c < 128; ++c)
    if (std::ispunct(static_cast<int>(c)) && c != U'-' && c != U'/' && c != U'_') expected += c;
  EXPECT_EQ(Text(WESTERN_PUNCTUATION), expected);
  EXPECT_EQ(WESTERN_PUNCTUATION.size(), 29u);
}

// has_chinese counts CJK punctuation, the ideographic space, full-width forms, half-width katakana
// and U+4E00 to U+9FFF, but not U+4DFF or extension B. has_english_or_digit counts only ASCII
// letters and digits.
TEST(TextHelpers, CharacterClasses) {
  struct Case {
    const char* text;
    bool chinese;
    bool english_or_digit;
  };
  const Case cases[] = {
      {"\u3000", true, false},              // ideographic space alone
      {"，", true, false},                  // full-width comma
      {"\u3001", true, false},              // 、
      {"ｶ", true, false},                   // half-width katakana U+FF76
      {"一", true, false},                  // U+4E00
      {"\u9fff", true, false},
      {"\u4dff", false, false},             // just before the unified block
      {"𠀀", false, false},                 // extension B does not count
      {"“Word”", false, true},              // curly quotes are not Chinese
      {"１２３", true, false},              // full-width digits are neither ASCII
      {"Ａｂ", true, false},
      {"中文abc", true, true},
      {"9", false, true},
      {"Z", false, true},
      {"é_-", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(has_chinese(T(c.text)), c.chinese);
    EXPECT_EQ(has_english_or_digit(T(c.text)), c.english_or_digit);
  }
}

TEST(TextHelpers, WhiteSpaceIsUnicodeWhiteSpace) {
  EXPECT_EQ(strip(T("\u3000\t \u00a0a b\u2003\n")), T("a b"));
  EXPECT_EQ(strip_leading_whitespace(T("\u3000 a b ")), T("a b "));
  // The length counts code points, so a tab and an ideographic space give 2.
  EXPECT_EQ(leading_white_space_length(T("\t\u3000x")), 2u);
  EXPECT_TRUE(is_blank(T("")));
  EXPECT_TRUE(is_blank(T(" \u3000\r\n")));
  EXPECT_FALSE(is_blank(T("\u3000。")));
  EXPECT_EQ(strip(T("\u200b")), T("\u200b"));  // zero-width space is not white space
}

// position counts code points from the start, including leading white space. The dot must fall
// inside a leading number of digits and dots: in "  2.1 概述" the '2' is at 2 and the dot at 3. In
// "1、2.3" the number ends at 、, so the dot at 3 is not a serial dot.
TEST(TextHelpers, SerialNumberDot) {
  struct Case {
    const char* text;
    std::size_t position;
    bool expected;
  };
  const Case cases[] = {
      {"1.2.3 总体设计", 1, true},
      {"1.2.3 总体设计", 3, true},
      {"2. 概述", 1, true},
      {"  2.1 概述", 3, true},               // leading spaces shift the number
      {"\u3000\u30002.1 概述", 3, true},     // ideographic spaces too
      {"\t1.1", 2, true},
      {"１.２ 全角", 1, true},               // full-width digits are digits
      {"1、2.3", 3, false},                  // the leading number is 1 alone
      {"说明1.2", 3, false},                 // no leading number
      {"1.2", 2, false},                     // not a full stop
      {"1.2", 3, false},                     // outside the text
      {"1..2", 2, false},                    // the number ends at the first dot
      {"1．2", 1, false},                    // full-width full stop is not '.'
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.position));
    EXPECT_EQ(is_serial_number_dot(T(c.text), c.position), c.expected);
  }
}

// Hits pair a code-point position with the character. A '.' is passed over when it is a
// serial-number dot or has Unicode digits on both sides, including full-width, superscript and
// circled ones. In "共3.项" the dot has a digit only before it, so position 2 is reported.
TEST(TextHelpers, FindWesternPunctuation) {
  struct Case {
    const char* text;
    Hits expected;
  };
  const Case cases[] = {
      {"1.2.3 总体设计", {}},
      {"  2.1 概述", {}},
      {"温度保持在3.5度左右", {}},               // decimal point
      {"约３.５米", {}},                          // full-width digits around it
      {"x².①y", {}},                              // numeric type Digit on both sides
      {"这是一句话.", {{5, U'.'}}},               // sentence-final full stop
      {"共3.项", {{2, U'.'}}},                     // digit then a Chinese character
      {"共5.", {{2, U'.'}}},                       // last character
      {".5元", {{0, U'.'}}},                       // first character
      {"1.1 范围(含附件).", {{6, U'('}, {10, U')'}, {11, U'.'}}},
      {"Hello, world!", {{5, U','}, {12, U'!'}}},
      {"a-b/c_d", {}},
      {"𠀀(注)", {{1, U'('}, {3, U')'}}},        // positions in code points
      {"中文，。；：！？", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(find_western_punctuation(T(c.text)), c.expected);
  }
}

// A result pairs a pattern name with the matched prefix, without any leading white space. Forms
// such as 一、, 10、, 1.1.1 and "1. " give no result.
TEST(TextHelpers, CheckEncodingFormat) {
  struct Case {
    const char* text;
    const char* name;  // nullptr: absent
    const char* matched;
  };
  const Case cases[] = {
      {"一、项目概况", nullptr, nullptr},
      {"十五、附则", nullptr, nullptr},
      {"10、施工方案", nullptr, nullptr},
      {"１、全角", nullptr, nullptr},
      {"1.1.1 范围", nullptr, nullptr},
      {"1. 概述", nullptr, nullptr},           // known to no pattern: accepted
      {"1．概述", nullptr, nullptr},
      {"II. Latin capitals", nullptr, nullptr}, // a capital must be followed by a delimiter
      {"零、", nullptr, nullptr},               // 零 is not in the numeral class
      {"ａ、", nullptr, nullptr},               // full-width letter
      {"⑯超出", nullptr, nullptr},
      {"普通正文", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"\u3000 \t", nullptr, nullptr},
      {"A、总则", "大写字母编号", "A、"},
      {"B．范围", "大写字母编号", "B．"},
      {"C)", "大写字母编号", "C)"},
      {"a.说明", "小写字母编号", "a."},
      {"（一）概述", "括号中文编号", "（一）"},
      {"\u3000\u3000（十二）", "括号中文编号", "（十二）"},
      {"(三)说明", "半角括号中文编号", "(三)"},
      {"1)说明", "右括号数字编号", "1)"},
      {"１２）说明", "右括号数字编号", "１２）"},
      {"①总则", "带圈数字编号", "①"},
      {"⑮总则", "带圈数字编号", "⑮"},
      {"ⅲ.范围", "小写罗马编号", "ⅲ."},
      {"Ⅱ", "大写罗马编号", "Ⅱ"},
      {"ⅫⅠ、", nullptr, nullptr},               // Ⅻ is outside the class
      {"  (1)说明", "半角括号数字编号", "(1)"},
      {"（１）说明", "全角括号数字编号", "（１）"},
      {"第3条 付款", "第X章/节编号", "第3条"},
      {"第三章 总则", "第X章/节编号", "第三章"},
      {"第十二部", "第X章/节编号", "第十二部"},   // one character of the class completes it
      {"第二分", "第X章/节编号", "第二分"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = check_encoding_format(T(c.text));
    if (!c.name) {
      // The streamed message is evaluated only when the expectation fails, that is when got holds
      // a value, so got->first never reads an empty optional.
      EXPECT_FALSE(got) << to_utf8(got->first);
      continue;
    }
    // ASSERT_TRUE ends the test before got is dereferenced when it is empty.
    ASSERT_TRUE(got);
    EXPECT_EQ(to_utf8(got->first), c.name);
    EXPECT_EQ(to_utf8(got->second), c.matched);
  }
}

// One centimetre is 360000 EMU, so 2.54 gives 914400. Results are truncated toward zero: 2.8 ×
// 360000 is just under 1008000 in doubles and gives 1007999. NaN gives 0, and overflow clamps to
// the largest long long.
TEST(TextHelpers, CentimetresToEmuTruncates) {
  const std::pair<double, long long> cases[] = {
      {21, 7560000}, {29.7, 10692000}, {0.2, 72000}, {0.01, 3600}, {2.54, 914400},
      {2.8, 1007999},   // the double product is 1007999.9999999999
      {-2.8, -1007999}, // toward zero
      {0, 0},
  };
  for (const auto& [cm, emu] : cases) EXPECT_EQ(cm_to_emu(cm), emu) << cm;
  EXPECT_EQ(cm_to_emu(std::nan("")), 0);
  EXPECT_EQ(cm_to_emu(1e300), std::numeric_limits<long long>::max());
}

// Results are rounded to two decimals with ties to even: 1800 EMU is 0.005 cm and gives 0.00, 5400
// is 0.015 and gives 0.02, and 9000 is 0.025 and also gives 0.02. One twip is 635 EMU, so 16838
// twips is 10692130 EMU, about 29.7004 cm, which gives 29.7.
TEST(TextHelpers, EmuToCentimetresRoundsHalfToEven) {
  struct Case {
    long long emu;
    double cm;
    const char* printed;
  };
  const Case cases[] = {
      {7560310, 21.0, "21.0"},      // 11906 twentieths of a point
      {twips_to_emu(16838), 29.7, "29.7"},
      {10058400, 27.94, "27.94"},
      {914400, 2.54, "2.54"},
      {1007999, 2.8, "2.8"},
      {1800, 0.0, "0.0"},           // 0.005: tie to the even 0.00
      {5400, 0.02, "0.02"},         // 0.015: tie to 0.02
      {9000, 0.02, "0.02"},         // 0.025: tie to 0.02
      {12600, 0.04, "0.04"},        // 0.035: tie to 0.04
      {1801, 0.01, "0.01"},
      {-5400, -0.02, "-0.02"},
      {-9000, -0.02, "-0.02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.emu);
    EXPECT_EQ(emu_to_cm(c.emu), c.cm);
    EXPECT_EQ(format_shortest(emu_to_cm(c.emu)), c.printed);
  }
}

// The printed text uses the fewest digits that read back as the same double, always has at least
// one decimal place, and never uses an exponent.
TEST(TextHelpers, FormatShortest) {
  const std::pair<double, const char*> cases[] = {
      {21.0, "21.0"}, {29.7, "29.7"}, {27.94, "27.94"}, {2.54, "2.54"}, {1.25, "1.25"}, {1.2, "1.2"},
      {14, "14.0"},   {-2.5, "-2.5"}, {0.0001, "0.0001"}, {0.1 + 0.2, "0.30000000000000004"},
      {1e16, "10000000000000000.0"},  // fixed notation, never an exponent
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_shortest(value), text);
}

// ---- First-line indent -------------------------------------------------------------------

const char* const kStyles =
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:pPr><w:ind w:firstLineChars="300"/></w:pPr><w:rPr><w:sz w:val="32"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Indent2"><w:pPr><w:ind w:firstLineChars="200"/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Twips12"><w:pPr><w:ind w:firstLine="480"/></w:pPr><w:rPr><w:sz w:val="24"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="TwipsBare"><w:pPr><w:ind w:firstLine="420"/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Broken"><w:pPr><w:ind w:firstLineChars="x"/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="LeftOnly"><w:pPr><w:ind w:left="420"/></w:pPr></w:style>)"
    // Size only through w:basedOn, two levels up; a loop of styles without any size.
    R"(<w:style w:type="paragraph" w:styleId="Child"><w:basedOn w:val="Middle"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Middle"><w:basedOn w:val="Twips12"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="LoopA"><w:basedOn w:val="LoopB"/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="LoopB"><w:basedOn w:val="LoopA"/></w:style>)"
    // Character styles: one with a size through its parent, one without any.
    R"(<w:style w:type="character" w:styleId="Big"><w:basedOn w:val="BigBase"/></w:style>)"
    R"(<w:style w:type="character" w:styleId="BigBase"><w:rPr><w:sz w:val="40"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="Plain"><w:rPr><w:b/></w:rPr></w:style>)";
// 28 half-points is a 14pt document default size.
const char* const kDocDefaults14pt =
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="28"/></w:rPr></w:rPrDefault></w:docDefaults>)";

struct IndentCase {
  const char* what;
  // what labels the case in the trace.
  std::optional<std::string> styles;  // inside w:styles; no styles part when absent
  std::string ppr;                    // inside w:pPr; no w:pPr when empty
  std::optional<int> expected;
  std::string runs = testing::r("正文");  // the paragraph's content
};

// Each case gets its own temporary directory and document; when styles is absent no styles part is
// written.
std::optional<int> first_line_chars_of(const IndentCase& c) {
  testing::TempDir dir;
  std::map<std::string, std::string> parts;
  if (c.styles) parts["word/styles.xml"] = testing::styles_xml(*c.styles);
  const auto path = testing::write_docx(dir / "indent.docx", testing::p(c.runs, c.ppr), parts);
  const docx::Document doc(path);
  return get_first_line_chars(doc, doc.paragraphs().at(0));
}

// The paragraph's own w:firstLineChars answers directly, and before its own w:firstLine. A style's
// indent applies only through an explicit w:pStyle naming a found style, so the default style's
// 300 is never used. A non-integer value gives nullopt even when the style has a value. Twips
// become characters: 420 twips is 21pt, and at the 10.5pt fallback that is 2 characters, giving
// 200. Results round to the nearest, ties to even: 100/210 gives 47.62, hence 48, and 5 twips at
// 10pt gives 2.5, hence 2.
TEST(TextHelpers, FirstLineChars) {
  using testing::r;
  const std::string styles = kStyles;
  // The size source order is the first non-blank direct run's w:sz, then its character style,
  // following w:basedOn, then the paragraph style through w:basedOn, then Normal when w:pStyle is
  // absent or unknown, then docDefaults, then 10.5pt. The paragraph mark's own size is never used.
  // This block of styles adds a 14pt document default to the other fixture styles.
  const std::string with_defaults = std::string(kDocDefaults14pt) + kStyles;
  // With no default paragraph style, a paragraph without w:pStyle reaches the 14pt docDefaults:
  // 420 twips is 21pt, and 21/14 gives 150.
  const std::string no_default = std::string(kDocDefaults14pt) +
      R"(<w:style w:type="paragraph" w:styleId="TwipsBare"><w:pPr><w:ind w:firstLine="420"/></w:pPr></w:style>)";
  // Traces: Child reaches Twips12's 12pt two levels up, and 480 twips is 24pt, giving 200. The
  // LoopA/LoopB loop ends at docDefaults: 420 twips over 14pt gives 150. Big reaches BigBase's
  // 20pt, and 800 twips is 40pt, giving 200. Under Indent2 the own 480 twips wins over the style's
  // 200 characters; with no size found, 24/10.5 gives 229. A paragraph without text skips Normal's
  // 16pt and uses docDefaults: 560 twips is 28pt over 14pt, giving 200. 0.74cm is 419.5 twips,
  // which over 210 is 199.76 and rounds to 200.
  const IndentCase cases[] = {
      // Which level answers.
      {"own chars", styles, R"(<w:ind w:firstLineChars="200"/>)", 200},
      {"own zero", styles, R"(<w:pStyle w:val="Indent2"/><w:ind w:firstLineChars="0"/>)", 0},
      {"chars before twips", styles, R"(<w:ind w:firstLineChars="100" w:firstLine="420"/>)", 100},
      {"own left only, style chars", styles, R"(<w:pStyle w:val="Indent2"/><w:ind w:left="420"/>)", 200},
      {"no pPr: default style ignored", styles, "", std::nullopt},
      {"no pStyle: default style ignored", styles, R"(<w:jc w:val="left"/>)", std::nullopt},
      {"empty pStyle", styles, R"(<w:pStyle w:val=""/>)", std::nullopt},
      {"missing style", styles, R"(<w:pStyle w:val="Nope"/>)", std::nullopt},
      {"style without indent", styles, R"(<w:pStyle w:val="LeftOnly"/>)", std::nullopt},
      {"no styles part", std::nullopt, R"(<w:pStyle w:val="Indent2"/>)", std::nullopt},
      // Values that are not integers.
      {"own chars not integer", styles, R"(<w:pStyle w:val="Indent2"/><w:ind w:firstLineChars="2.5"/>)",
       std::nullopt},
      {"own twips not integer", styles, R"(<w:pStyle w:val="Indent2"/><w:ind w:firstLine="abc"/>)", std::nullopt},
      {"style chars not integer", styles, R"(<w:pStyle w:val="Broken"/>)", std::nullopt},
      // w:firstLine in characters of the first text run's size.
      {"10.5 pt fallback", std::nullopt, R"(<w:ind w:firstLine="420"/>)", 200},
      {"run's own size, not the paragraph mark's", styles,
       R"(<w:ind w:firstLine="480"/><w:rPr><w:sz w:val="11"/></w:rPr>)", 200, r("正文", R"(<w:sz w:val="24"/>)")},
      {"paragraph mark size is not the width", styles,
       R"(<w:pStyle w:val="Indent2"/><w:ind w:firstLine="480"/><w:rPr><w:sz w:val="24"/></w:rPr>)", 229},
      {"character style through its basedOn", styles, R"(<w:ind w:firstLine="800"/>)", 200,
       r("正文", R"(<w:rStyle w:val="Big"/>)")},
      {"character style without size: paragraph style", styles, R"(<w:pStyle w:val="Twips12"/><w:ind w:firstLine="240"/>)",
       100, r("正文", R"(<w:rStyle w:val="Plain"/>)")},
      {"character style named as paragraph style is no character style", with_defaults,
       R"(<w:pStyle w:val="TwipsBare"/><w:ind w:firstLine="420"/>)", 150, r("正文", R"(<w:rStyle w:val="Twips12"/>)")},
      {"pStyle size", styles, R"(<w:pStyle w:val="Twips12"/><w:ind w:firstLine="240"/>)", 100},
      {"pStyle size two basedOn levels up", styles, R"(<w:pStyle w:val="Child"/><w:ind w:firstLine="480"/>)", 200},
      {"basedOn loop ends at the document defaults", with_defaults,
       R"(<w:pStyle w:val="LoopA"/><w:ind w:firstLine="420"/>)", 150},
      {"missing pStyle: default style size", styles, R"(<w:pStyle w:val="Nope"/><w:ind w:firstLine="640"/>)", 200},
      {"no pStyle: default style size", styles, R"(<w:ind w:firstLine="640"/>)", 200},
      {"docDefaults size", no_default, R"(<w:ind w:firstLine="420"/>)", 150},
      {"blank first run is passed over", styles, R"(<w:ind w:firstLine="480"/>)", 200,
       r(" \u3000", R"(<w:sz w:val="40"/>)") + r("正文", R"(<w:sz w:val="24"/>)")},
      {"a hyperlink's run is not a direct run", styles, R"(<w:ind w:firstLine="480"/>)", 200,
       "<w:hyperlink>" + r("链接", R"(<w:sz w:val="40"/>)") + "</w:hyperlink>" + r("正文", R"(<w:sz w:val="24"/>)")},
      {"no text: docDefaults, not the default style", with_defaults, R"(<w:ind w:firstLine="560"/>)", 200, ""},
      {"no text, no docDefaults: 10.5 pt", styles, R"(<w:ind w:firstLine="420"/>)", 200, r("\t")},
      // The style's w:firstLine in the same width as the paragraph's own.
      {"style twips in the run's size", styles, R"(<w:pStyle w:val="TwipsBare"/>)", 150,
       r("正文", R"(<w:sz w:val="28"/>)")},
      {"style twips, style size", styles, R"(<w:pStyle w:val="Twips12"/><w:rPr><w:sz w:val="40"/></w:rPr>)", 200},
      {"style twips, docDefaults size", with_defaults, R"(<w:pStyle w:val="TwipsBare"/>)", 150},
      {"style twips, 10.5 pt fallback", styles, R"(<w:pStyle w:val="TwipsBare"/>)", 200},
      // Universal measures, as Strict documents write them.
      {"firstLine in points", std::nullopt, R"(<w:ind w:firstLine="21pt"/>)", 200},
      {"size in points", std::nullopt, R"(<w:ind w:firstLine="24pt"/>)", 200, r("正文", R"(<w:sz w:val="12pt"/>)")},
      {"firstLine in centimetres", std::nullopt, R"(<w:ind w:firstLine="0.74cm"/>)", 200},  // 419.5 twips
      // Rounding.
      {"rounded to nearest", std::nullopt, R"(<w:ind w:firstLine="100"/>)", 48},  // 47.62
      {"tie to even", std::nullopt, R"(<w:ind w:firstLine="5"/>)", 2, r("正文", R"(<w:sz w:val="20"/>)")},  // 2.5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(first_line_chars_of(c), c.expected);
  }
}

}  // namespace
}  // namespace trv
