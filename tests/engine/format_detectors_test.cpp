/*
 * Tests the run-level detectors of special character formats, and the paragraph scan that lists
 * ruby and EQ-field records. Paragraphs writes each snippet as its own paragraph into a temporary
 * .docx and reads it back, so case i of a table is paragraph i. expect_run_cases passes the first
 * run of each paragraph to a detector and compares the boolean. shd, effect, ruby_run, instr_run,
 * fld and field build the run XML. field lays out a complex field as begin, instruction runs,
 * separate, an optional result run, then end.
 */
#include "engine/format_detectors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docx/document.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

using testing::p;
using testing::r;

// A document with one paragraph per snippet, read back.
class Paragraphs {
 public:
  // dir_ is declared before doc_, so the directory exists when the body writes into it and is
  // destroyed only after doc_.
  explicit Paragraphs(const std::vector<std::string>& paragraphs_xml) {
    std::string body;
    for (const auto& x : paragraphs_xml) body += x;
    doc_ = std::make_unique<docx::Document>(testing::write_docx(dir_ / "t.docx", body));
  }
  // at throws std::out_of_range for an index past the last paragraph instead of reading beyond it.
  docx::Element para(std::size_t i) const { return doc_->paragraphs().at(i); }
  // This is the paragraph's first w:r child, the run each case builds.
  docx::Element first_run(std::size_t i) const { return para(i).child("r"); }

 private:
  testing::TempDir dir_;
  std::unique_ptr<docx::Document> doc_;
};

struct RunCase {
  std::string run_xml;  // a whole w:r
  bool expected;
};

// Each case gets a paragraph of its own so that run i answers case i. The failure message carries
// the case's run XML.
void expect_run_cases(const std::vector<RunCase>& cases, const std::function<bool(docx::Element)>& detector) {
  std::vector<std::string> paragraphs;
  for (const auto& c : cases) paragraphs.push_back(p(c.run_xml));
  Paragraphs doc(paragraphs);
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(detector(doc.first_run(i)), cases[i].expected) << cases[i].run_xml;
}

// The run holds the text 字 with a w:shd of the given attributes among its run properties.
std::string shd(const std::string& attributes) { return r("字", "<w:shd " + attributes + "/>"); }

TEST(SpecialFormats, Shading) {
  // In these cases clear with fill auto or any-case white fills means no shading, while a coloured
  // fill does. Pattern values such as pct10 count in any letter case, and solid counts even over
  // white. nil and none never count, and horzStripe counts only with a fill other than auto.
  expect_run_cases(
      {
          {shd(R"(w:val="clear" w:fill="auto")"), false},
          {shd(R"(w:val="clear" w:fill="FFFF00")"), true},
          {shd(R"(w:val="pct10")"), true},
          {shd(R"(w:val="PCT25" w:fill="auto")"), true},
          {shd(R"(w:val="solid" w:fill="FFFFFF")"), true},
          {shd(R"(w:val="nil" w:fill="FF0000")"), false},
          {shd(R"(w:val="none" w:fill="FF0000")"), false},
          {shd(R"(w:val="horzStripe" w:fill="auto")"), false},
          {shd(R"(w:val="horzStripe" w:fill="FF0000")"), true},
          {shd(R"(w:val="clear" w:fill="ffffff")"), false},
          {shd(R"(w:val="Clear" w:fill="none" w:color="FF0000")"), false},  // the pattern colour is not read
          {shd(R"(w:fill="D9D9D9")"), true},
          {shd(R"(w:val="clear")"), false},
          {r("字"), false},
      },
      has_character_shading);
}

TEST(SpecialFormats, BorderAndHighlight) {
  expect_run_cases(
      {
          {r("字", R"(<w:bdr w:val="single" w:sz="4"/>)"), true},
          {r("字", R"(<w:bdr w:val="none"/>)"), true},
          {r("字", R"(<w:b/>)"), false},
      },
      has_character_border);
  expect_run_cases(
      {
          {r("字", R"(<w:highlight w:val="yellow"/>)"), true},
          {r("字", R"(<w:highlight w:val="darkGray"/>)"), true},
          {r("字", R"(<w:highlight w:val="none"/>)"), false},
          {r("字", R"(<w:highlight w:val="Yellow"/>)"), false},  // not a value of the standard
          {r("字", R"(<w:highlight/>)"), false},
          {r("字", R"(<w:shd w:val="clear" w:fill="FFFF00"/>)"), false},
      },
      has_highlight);
}

std::string effect(const std::string& rpr) { return r("字", rpr); }

TEST(SpecialFormats, TextEffects) {
  const std::string tx1_fill =
      R"(<w14:textFill><w14:solidFill><w14:schemeClr w14:val="tx1"/></w14:solidFill></w14:textFill>)";
  // w:effect counts unless it is none, NORMAL or empty. textOutline needs a width and textEffects
  // needs a child element, while attributes alone do not count. textFill counts unless it is empty
  // or solid scheme colour tx1, with or without lumMod. scene3d and textShadow count, but empty
  // sp3d and glow do not.
  expect_run_cases(
      {
          {effect(R"(<w:effect w:val="shimmer"/>)"), true},
          {effect(R"(<w:effect w:val="none"/>)"), false},
          {effect(R"(<w:effect w:val="NORMAL"/>)"), false},
          {effect(R"(<w:effect w:val=""/>)"), false},
          {effect("<w14:textOutline/>"), false},
          {effect(R"(<w14:textOutline w14:w="9525"/>)"), true},
          {effect(R"(<w14:textShadow><w14:srgbClr w14:val="000000"/></w14:textShadow>)"), true},
          {effect("<w14:scene3d><w14:camera/></w14:scene3d>"), true},
          {effect("<w14:sp3d/>"), false},
          {effect(tx1_fill), false},
          {effect(R"(<w14:textFill><w14:solidFill><w14:schemeClr w14:val="tx1"><w14:lumMod w14:val="75000"/>)"
                  R"(</w14:schemeClr></w14:solidFill></w14:textFill>)"),
           false},
          {effect(R"(<w14:textFill><w14:solidFill><w14:srgbClr w14:val="FF0000"/></w14:solidFill></w14:textFill>)"),
           true},
          {effect(R"(<w14:textFill><w14:solidFill><w14:schemeClr w14:val="accent1"/></w14:solidFill></w14:textFill>)"),
           true},
          // The exemption holds in the Word 2010 namespace only.
          {effect(R"(<w:textFill><w:solidFill><w:schemeClr w:val="tx1"/></w:solidFill></w:textFill>)"), true},
          {effect("<w14:textFill/>"), false},
          {effect(R"(<w14:textEffects w14:x="1"/>)"), false},
          {effect("<w14:textEffects><w14:a/></w14:textEffects>"), true},
          {effect(R"(<w14:glow w14:rad="63500"><w14:srgbClr w14:val="FF0000"/></w14:glow>)"), false},
          {effect("<w:b/>"), false},
          {r("字"), false},
      },
      has_text_effect);
}

std::string ruby_run(const std::string& base) {
  // The w:rt run holds the guide text and w:rubyBase holds the base. An empty base leaves
  // w:rubyBase with no run, which the scan reports as 拼音.
  return R"(<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val="distributeSpace"/></w:rubyPr>)"
         R"(<w:rt><w:r><w:t>zhòng</w:t></w:r></w:rt><w:rubyBase>)" +
         (base.empty() ? std::string() : "<w:r><w:t>" + base + "</w:t></w:r>") + "</w:rubyBase></w:ruby></w:r>";
}

std::string instr_run(const std::string& code) {
  // xml:space="preserve" keeps leading spaces such as " EQ" in the instruction text.
  return R"(<w:r><w:instrText xml:space="preserve">)" + code + "</w:instrText></w:r>";
}

TEST(SpecialFormats, RubyAndEnclosedCharactersInARun) {
  expect_run_cases({{ruby_run("重"), true}, {r("重"), false}}, has_ruby);
  expect_run_cases(
      {
          {r("字", R"(<w:em w:val="dot"/>)"), true},
          {r("字", R"(<w:em w:val="underDot"/>)"), true},
          {r("字", R"(<w:em w:val="none"/>)"), false},
          {r("字", R"(<!-- a comment --><w:em w:val="circle"/>)"), true},
          {instr_run(R"( EQ \o\ac(○,中))"), true},
          {instr_run(R"(eq \o(□,A))"), true},
          {instr_run(R"(EQ \s\up8(a))"), false},
          {instr_run("SEQ Figure"), false},
          {instr_run("PAGE ○"), false},
          {r("字"), false},
      },
      has_circled_char);
}

std::string fld(const char* type) {
  // The run holds nothing but a w:fldChar of the given type.
  return std::string(R"(<w:r><w:fldChar w:fldCharType=")") + type + R"("/></w:r>)";
}

// An EQ field: begin, the code over one run per piece, separate, its result text, end.
std::string field(const std::vector<std::string>& code_pieces, const std::string& result = "") {
  // Each code piece goes in its own run, so the scan must join the pieces before parsing them.
  // Without a result no run is written between separate and end.
  std::string out = fld("begin");
  for (const auto& piece : code_pieces) out += instr_run(piece);
  out += fld("separate");
  if (!result.empty()) out += r(result);
  return out + fld("end");
}

struct ScanCase {
  std::string paragraph_xml;
  std::vector<std::pair<std::string, std::string>> expected;  // (type, base text)
};

TEST(SpecialFormats, ParagraphScan) {
  // The cases show how each record's base text is chosen. Code split over runs is joined, so "EQ
  // \o\ac(○," + "中" + ")" gives 中. The base is trimmed and lower-cased, so " A " gives "a". When
  // the base cannot be read, the field's result text stands in. An empty base is replaced by 拼音 or
  // 带圈字符.
  const std::vector<ScanCase> cases = {
      {p(r("前") + ruby_run("重") + r("后")), {{"ruby", "重"}}},
      {p(ruby_run("")), {{"ruby", "拼音"}}},
      {p(field({R"( EQ \o\ac(○,)", "中", ")"})), {{"eq_circled", "中"}}},
      {p(field({R"(eq \o\ac(□, A ) )"})), {{"eq_circled", "a"}}},  // lower-cased with the code
      {p(field({R"(EQ \o\ac(○,\s\up1(中)))"}, "中")), {{"eq_circled", "中"}}},  // no match: the field's text
      {p(field({R"(EQ \o\ac(○,hps))"})), {{"eq_circled", "hps"}}},              // the circle wins
      {p(field({R"(EQ \* jc2 \* hps10 \o\ad(\s\up 9(zhòng),重))"})), {{"eq_ruby", "重"}}},
      {p(field({R"(EQ \s\up 2())"})), {{"eq_ruby", "拼音"}}},
      {p(field({R"(EQ \o\ac(○,))"})), {{"eq_circled", "带圈字符"}}},
      {p(field({R"(EQ \f(1,2))"})), {}},
      {p(field({"SEQ Table \\* ARABIC"}, "1")), {}},
      // A field begun inside another discards the outer code.
      {p(fld("begin") + instr_run(R"(EQ \o\ac(○,)") + field({"PAGE"}) + instr_run("甲)") + fld("end")), {}},
      // Records come in document order.
      {p(ruby_run("乙") + field({R"(EQ \o\ac(○,丙))"}) + ruby_run("")),
       {{"ruby", "乙"}, {"eq_circled", "丙"}, {"ruby", "拼音"}}},
      // A field whose end lies in the next paragraph is never completed.
      {p(fld("begin") + instr_run(R"(EQ \o\ac(○,丁))")), {}},
      {p(fld("end")), {}},
      {p(r("普通文字")), {}},
  };
  std::vector<std::string> paragraphs;
  for (const auto& c : cases) paragraphs.push_back(c.paragraph_xml);
  Paragraphs doc(paragraphs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // SCOPED_TRACE adds the paragraph's XML to any failure inside this iteration.
    SCOPED_TRACE(cases[i].paragraph_xml);
    std::vector<std::pair<std::string, std::string>> found;
    // Each record is reduced to its type and its base text in UTF-8, so a whole list can be
    // compared at once.
    for (const auto& record : scan_paragraph_special_formats(doc.para(i)))
      found.emplace_back(record.type, to_utf8(record.base_text));
    EXPECT_EQ(found, cases[i].expected);
  }
}

}  // namespace
}  // namespace trv
