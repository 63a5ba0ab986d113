/*
 * Exercises making a marked copy of a .docx: naming copies and bookmarks, giving bookmark ids,
 * splitting and colouring runs, marking keywords across runs, whole-paragraph marks and notes,
 * finding a finding's paragraph, and the whole generate_marked_copy path with its stop, failure
 * and naming rules. Para parses one paragraph snippet; Marked writes a fixture document, names the
 * findings' bookmarks with assign_bookmark_names and then makes and reopens the copy, the same
 * order the end-to-end tests follow. describe flattens a paragraph into one line such as
 * "{_TRV_001|甲|[乙]|}|" so each expectation fits on one line.
 */
#include "output/mark_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "docx/error.h"
#include "docx/temp_files.h"
#include "tests/output/marked_copy_checks.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using docx::Element;
using namespace trv::testing;

// ---- Helpers -----------------------------------------------------------------------------

// One paragraph parsed from a snippet, alive as long as its tree.
struct Para {
  // The snippet is wrapped into a whole document by document_xml. The tree is kept in xml because
  // p points into it and is only usable while that tree is alive.
  explicit Para(const std::string& paragraph_xml) : xml(docx::parse_xml(document_xml(paragraph_xml), "test")) {
    // The first w:p under w:body of the parsed document.
    p = Element(xmlDocGetRootElement(xml.get())).child("body").child("p");
  }
  docx::XmlDocPtr xml;
  Element p;
};

// Marked means colour FF0000 and exactly one w:highlight whose value is yellow, so a run that kept
// an older second highlight fails the check.
bool is_marked(Element run) {
  Element rpr = run.child("rPr");
  return rpr.child("color").val() == "FF0000" && rpr.children("highlight").size() == 1 &&
         rpr.child("highlight").val() == "yellow";
}

// Only hyperlinks are entered recursively; w:pPr and any other child are skipped, so the
// description holds runs, bookmarks and hyperlinks only, each entry ended by "|".
void describe_into(std::string& out, Element e) {
  e.for_each_child([&](Element c) {
    if (c.is("r")) {
      const std::string text = to_utf8(docx::run_text(c));
      out += (is_marked(c) ? "[" + text + "]" : text) + "|";
    } else if (c.is("bookmarkStart")) {
      // A bookmark start without a name shows as "{?".
      out += "{" + c.attr("name").value_or("?") + "|";
    } else if (c.is("bookmarkEnd")) {
      out += "}|";
    } else if (c.is("hyperlink")) {
      out += "<";
      describe_into(out, c);
      out += ">|";
    }
  });
}

// A paragraph as "{_TRV_001|甲乙|[丙丁]|戊|}|": runs by their text, red-on-yellow runs in
// brackets, bookmark starts and ends as braces, hyperlinks in angle brackets.
std::string describe(Element p) {
  std::string out;
  describe_into(out, p);
  return out;
}

// "name=val" of each child of the run's w:rPr, in order.
std::string properties(Element run) {
  // The val attribute follows "=", and a property still carrying themeColor gets "+theme", so a
  // colour that kept its theme link shows up.
  std::string out;
  run.child("rPr").for_each_child([&](Element c) {
    out += std::string(c.local_name());
    if (auto v = c.val()) out += "=" + *v;
    if (c.has_attr("themeColor")) out += "+theme";
    out += " ";
  });
  return out;
}

// An index of -1 stands for no paragraph index, which sends the lookup to the keyword or content.
// An empty content falls back to the keyword, so a text finding searches for its own keyword.
Violation finding(const std::string& keyword, int index, bool is_text = true, const std::string& content = "",
                  int check_id = 1) {
  Violation v;
  v.check_id = check_id;
  v.check_name = check_name(check_id);
  v.keyword = T(keyword);
  v.paragraph_index = index;
  v.is_text_violation = is_text;
  v.content = T(content.empty() ? keyword : content);
  return v;
}

// A marked copy made from a fixture, read back.
struct Marked {
  // The source is always written as 投标文件.docx inside a fresh temporary folder, and the copy goes
  // to its 检查报告 subfolder. When generate_marked_copy gives no copy, path and doc stay empty, which
  // is why every test asserts on path before reading doc.
  Marked(const std::string& body, std::vector<Violation> findings, std::map<std::string, std::string> parts = {})
      : violations(std::move(findings)) {
    source = write_docx(dir / "投标文件.docx", body, std::move(parts));
    fs::create_directories(dir / "检查报告");
    assign_bookmark_names(violations);
    if (auto copy = generate_marked_copy(source, dir / "检查报告", violations)) {
      path = copy->path;
      doc = std::make_unique<docx::Document>(*path);
    }
  }
  // at() throws on an index past the copy's paragraphs instead of reading beyond them.
  Element body_paragraph(std::size_t i) const { return doc->paragraphs().at(i); }

  // Members are destroyed in reverse order, so doc and path go before the folder dir that holds
  // their file.
  TempDir dir;
  fs::path source;
  std::vector<Violation> violations;
  std::optional<fs::path> path;
  std::unique_ptr<docx::Document> doc;
};

// Relationships for one header and one footer, with the ids rIdH1 and rIdF1 that
// kSectionWithHeader refers to.
const char* const kHeaderRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rIdH1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
    R"(<Relationship Id="rIdF1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>)"
    R"(</Relationships>)";

// Wraps paragraphs in a w:hdr or w:ftr root carrying the same namespaces as the body fixture.
std::string header_part(const std::string& root, const std::string& inner) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:" + root + kNamespaces +
         ">" + inner + "</w:" + root + ">";
}

// Section properties naming the default header and footer; the fixtures place them last in the
// body, as WordprocessingML expects.
const char* const kSectionWithHeader =
    R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdH1"/><w:footerReference w:type="default" r:id="rIdF1"/>)"
    R"(<w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)";

// ---- Names -------------------------------------------------------------------------------

TEST(MarkedCopyNames, CopyNameKeepsTheLastExtensionAsItIs) {
  // The last extension keeps its case ("DOCX" stays upper case), earlier dots stay in the stem,
  // and a stamp, when given, goes between "_标记版" and the extension.
  const struct {
    const char* source;
    const char* copy;
  } cases[] = {
      {"/x/投标文件.docx", "投标文件_标记版.docx"},
      {"投标文件.终稿.DOCX", "投标文件.终稿_标记版.DOCX"},
      {"/tmp/技术标_converted_4242.docx", "技术标_converted_4242_标记版.docx"},
  };
  for (const auto& c : cases) EXPECT_EQ(marked_copy_name(fs::u8path(c.source)).u8string(), c.copy) << c.source;
  EXPECT_EQ(marked_copy_name(fs::u8path("投标文件.终稿.DOCX"), "20261216_093005").u8string(),
            "投标文件.终稿_标记版_20261216_093005.DOCX");
}

// Numbers are zero-padded to three digits and simply grow wider from 1000 on.
TEST(MarkedCopyNames, BookmarkNamesHaveAtLeastThreeDigits) {
  EXPECT_EQ(bookmark_name_for(1), "_TRV_001");
  EXPECT_EQ(bookmark_name_for(42), "_TRV_042");
  EXPECT_EQ(bookmark_name_for(999), "_TRV_999");
  EXPECT_EQ(bookmark_name_for(1000), "_TRV_1000");
}

// ---- Bookmark ids ------------------------------------------------------------------------

TEST(BookmarkIds, SameNameSameIdAndThousandsOfNamesNeverShareOne) {
  // 5000 names must get 5000 different ids, all below 100000, and asking twice for one name gives
  // the same id.
  BookmarkIds ids;
  std::set<std::string> seen;
  for (std::size_t n = 1; n <= 5000; ++n) {
    const std::string id = ids.id_for(bookmark_name_for(n));
    EXPECT_TRUE(seen.insert(id).second) << "id " << id << " given twice";
    EXPECT_LT(std::stoll(id), 100000);
  }
  EXPECT_EQ(ids.id_for("_TRV_001"), ids.id_for("_TRV_001"));
}

TEST(BookmarkIds, IdsAlreadyInTheDocumentAreAvoided) {
  // The id that a fresh BookmarkIds gives _TRV_001 is placed on a bookmark of the document's own;
  // once reserve_ids_in has seen it, the same name must get some other id.
  const std::string hashed = BookmarkIds().id_for("_TRV_001");
  Para para(p(R"(<w:bookmarkStart w:id=")" + hashed + R"(" w:name="目录"/>)" + r("甲") +
              R"(<w:bookmarkEnd w:id=")" + hashed + R"("/>)"));
  BookmarkIds ids;
  ids.reserve_ids_in(Element(xmlDocGetRootElement(para.xml.get())));
  EXPECT_NE(ids.id_for("_TRV_001"), hashed);
}

TEST(BookmarkIds, MoreNamesThanIdsInTheRangeFillTheRangeThenGoOnAboveIt) {
  BookmarkIds ids;
  // "0" and "99999" lie inside the range, "100000" and "100002" above it, while "-3" and "x7" are
  // not ids of the range and must be accepted as well. Two reserved ids leave 99998 free ones
  // below 100000, so names 1 to 99998 stay in the range and the next 20002 take 100001, then
  // 100003 onwards, skipping 100002.
  for (const char* taken : {"0", "99999", "100000", "100002", "-3", "x7"}) ids.reserve_id(taken);
  std::set<long long> seen;
  const std::size_t count = 120000;
  for (std::size_t n = 1; n <= count; ++n) {
    const long long id = std::stoll(ids.id_for(bookmark_name_for(n)));
    ASSERT_TRUE(seen.insert(id).second) << "id " << id << " given twice";
    ASSERT_TRUE(id != 0 && id != 99999 && id != 100000 && id != 100002) << "id " << id << " was in the document";
    // The range is used up before any id above it is given.
    ASSERT_EQ(id < 100000, n <= 99998) << bookmark_name_for(n) << " got " << id;
  }
  // The highest id is 100000 + (120000 − 99998) + 1 = 120003: 20002 ids above the range with only
  // 100002 passed over, so no free number is skipped.
  EXPECT_EQ(*seen.rbegin(), 100000 + static_cast<long long>(count - 99998) + 1) << "no number above the range is skipped";
  // After the range runs out, a name still gets back the id it was first given, including a name
  // outside the _TRV_ scheme such as "目录".
  EXPECT_EQ(ids.id_for(bookmark_name_for(1)), ids.id_for("_TRV_001"));
  EXPECT_EQ(ids.id_for(bookmark_name_for(count)), ids.id_for(bookmark_name_for(count)));
  EXPECT_EQ(ids.id_for("目录"), ids.id_for("目录"));
}

// Only names in exactly the form bookmark_name_for makes have a position: at least three digits,
// no padding beyond three ("_TRV_0001"), no zero, only digits, and a number that fits std::size_t.
// The second loop checks that bookmark_name_for and bookmark_position round-trip.
TEST(BookmarkIds, OnlyThisSystemsOwnNamesHaveAPosition) {
  const struct {
    const char* name;
    std::optional<std::size_t> position;
  } cases[] = {
      {"_TRV_001", 1},   {"_TRV_999", 999},        {"_TRV_1000", 1000}, {"_TRV_01", std::nullopt},
      {"_TRV_0001", std::nullopt}, {"_TRV_000", std::nullopt}, {"_TRV_1a3", std::nullopt}, {"_Toc123", std::nullopt},
      {"_TRV_99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bookmark_position(c.name), c.position) << c.name;
  for (std::size_t n : {1u, 42u, 1000u, 123456u}) EXPECT_EQ(bookmark_position(bookmark_name_for(n)), n);
}

// ---- Splitting runs ----------------------------------------------------------------------

// A run's children after its w:rPr: "t:甲" for a w:t kept whole, "t*:甲" for one written
// with xml:space="preserve" (every piece of a cut w:t), other elements by name.
std::string run_children(Element run) {
  // Lists a run's content after w:rPr so a test can see which side of a cut each element landed on
  // and whether a w:t was rewritten with xml:space="preserve".
  std::string out;
  run.for_each_child([&](Element e) {
    if (e.is("rPr")) return;
    out += std::string(e.local_name());
    if (e.is("t"))
      out += (e.attr("space", "http://www.w3.org/XML/1998/namespace") == "preserve" ? "*:" : ":") + e.text_content();
    out += " ";
  });
  return out;
}

// The cut position counts characters of the run's text: a w:tab counts as one, a character outside
// the Basic Multilingual Plane such as 𠀀 counts as one, a page-break w:br before the cut point
// goes to the second piece, while a plain w:br at the end of the first part stays there. A w:t
// that ends exactly at the cut stays whole; one cut in two gets preserve on both halves. Elements
// without text such as w:fldChar and w:drawing stay next to the text around them.
TEST(SplitRun, KeepsEveryPieceOfContentOnExactlyOneSide) {
  const struct {
    const char* inner;  // content of the run after its w:rPr
    std::size_t at;
    const char* first;
    const char* second;
  } cases[] = {
      {"<w:t>甲乙丙丁戊</w:t>", 2, "t*:甲乙 ", "t*:丙丁戊 "},
      {"<w:t>甲乙</w:t><w:t>丙丁</w:t>", 3, "t:甲乙 t*:丙 ", "t*:丁 "},
      {"<w:t>甲乙</w:t><w:t>丙丁</w:t>", 2, "t:甲乙 ", "t:丙丁 "},
      {"<w:t>甲</w:t><w:tab/><w:t>乙丙</w:t>", 1, "t:甲 ", "tab t:乙丙 "},
      {"<w:t>甲</w:t><w:tab/><w:t>乙丙</w:t>", 2, "t:甲 tab ", "t:乙丙 "},
      {R"(<w:t>甲乙</w:t><w:br w:type="page"/><w:t>丙</w:t>)", 2, "t:甲乙 ", "br t:丙 "},
      {R"(<w:t>甲乙</w:t><w:br/><w:t>丙</w:t>)", 3, "t:甲乙 br ", "t:丙 "},
      {R"(<w:fldChar w:fldCharType="begin"/><w:t>𠀀乙</w:t><w:drawing/>)", 1, "fldChar t*:𠀀 ", "t*:乙 drawing "},
  };
  for (const auto& c : cases) {
    // Each case starts from a bold run with an rsidR attribute, so both pieces can be checked for
    // keeping the run properties and the run's attributes.
    Para para(p(std::string(R"(<w:r w:rsidR="00AB"><w:rPr><w:b/></w:rPr>)") + c.inner + "</w:r>"));
    const Text before = docx::run_text(para.p.child("r"));
    auto pieces = _split_run(para.p.child("r"), c.at);
    ASSERT_TRUE(pieces) << c.inner;
    EXPECT_EQ(run_children(pieces->first), c.first) << c.inner;
    EXPECT_EQ(run_children(pieces->second), c.second) << c.inner;
    // Concatenating the pieces' text must give back the original text: no character is lost or
    // doubled.
    EXPECT_EQ(docx::run_text(pieces->first) + docx::run_text(pieces->second), before) << c.inner;
    // The two pieces replace the original run in place, in order, and are the same elements the
    // split returned.
    const auto runs = docx::runs_of(para.p);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], pieces->first);
    EXPECT_EQ(runs[1], pieces->second);
    for (Element run : runs) {
      EXPECT_EQ(properties(run), "b ") << c.inner;
      EXPECT_EQ(run.attr("rsidR").value_or(""), "00AB");
    }
  }
}

// Content whose namespace the run itself declares stays within a declaration after the split.
TEST(SplitRun, ARunDeclaringANamespaceKeepsItsContentDeclared) {
  // The run itself declares the x prefix; after serialising and parsing again, the x:mark in the
  // second piece must still resolve to urn:x.
  Para para(p(R"(<w:r xmlns:x="urn:x"><w:t>甲乙</w:t><x:mark/></w:r>)"));
  auto pieces = _split_run(para.p.child("r"), 1);
  ASSERT_TRUE(pieces);
  EXPECT_EQ(run_children(pieces->first), "t*:甲 ");
  EXPECT_EQ(run_children(pieces->second), "t*:乙 mark ");
  // Reparsing the serialised tree is what shows whether the second piece still carries a
  // declaration for its x:mark.
  auto reread = docx::parse_xml(docx::serialize_xml(para.xml.get()), "test");
  Element second = Element(xmlDocGetRootElement(reread.get())).child("body").child("p").children("r").at(1);
  EXPECT_TRUE(second.child("mark", "urn:x"));
}

// A cut at 0, at the end of the text or past it is refused, and so is any cut in a run without
// w:t, even when w:tab elements give it text. A refused split leaves the paragraph with its one
// run.
TEST(SplitRun, RefusedOutsideTheTextOrWithoutText) {
  const struct {
    const char* run;
    std::size_t at;
  } cases[] = {
      {"<w:r><w:t>甲乙</w:t></w:r>", 0},
      {"<w:r><w:t>甲乙</w:t></w:r>", 2},
      {"<w:r><w:t>甲乙</w:t></w:r>", 7},
      {"<w:r><w:tab/><w:tab/></w:r>", 1},
  };
  for (const auto& c : cases) {
    Para para(p(c.run));
    EXPECT_FALSE(_split_run(para.p.child("r"), c.at)) << c.run << " at " << c.at;
    EXPECT_EQ(docx::runs_of(para.p).size(), 1u);
  }
}

// ---- Marking runs ------------------------------------------------------------------------

TEST(MarkRun, RedOnYellowReplacesColourThemeAndEveryHighlightInSchemaOrder) {
  // The colour is replaced and its themeColor dropped, every w:highlight collapses into one yellow
  // highlight, and both sit at their schema positions: w:color after w:b and before w:sz,
  // w:highlight after w:sz and before w:u. An empty w:rPr gets both.
  const struct {
    const char* rpr;
    const char* after;
  } cases[] = {
      {"", "color=FF0000 highlight=yellow "},
      {R"(<w:rFonts w:eastAsia="宋体"/><w:b/><w:color w:val="00B050" w:themeColor="accent6"/><w:sz w:val="28"/>)"
       R"(<w:highlight w:val="green"/><w:u w:val="single"/>)",
       "rFonts b color=FF0000 sz=28 highlight=yellow u=single "},
      {R"(<w:highlight w:val="green"/><w:highlight w:val="cyan"/><w:lang w:val="zh-CN"/>)",
       "color=FF0000 highlight=yellow lang=zh-CN "},
  };
  for (const auto& c : cases) {
    Para para(p(r("甲", c.rpr)));
    _mark_run(para.p.child("r"));
    EXPECT_EQ(properties(para.p.child("r")), c.after) << c.rpr;
  }
}

// ---- Keyword marking ---------------------------------------------------------------------

TEST(HighlightText, MarksExactlyEachOccurrenceAcrossRuns) {
  // Occurrences may span runs, each covered run being split at the occurrence's edges. White space
  // around the keyword, including U+3000, is trimmed, and a keyword of white space alone marks
  // nothing. Runs inside a hyperlink are not searched, and a w:tab matches a tab in the keyword.
  // Empty runs inside an occurrence are marked with it, an empty run before it is not.
  const struct {
    std::string runs;
    const char* keyword;
    bool marked;
    const char* after;
  } cases[] = {
      {r("甲乙丙丁戊"), "丙丁", true, "{_TRV_001|甲乙|[丙丁]|戊|}|"},
      {r("甲乙丙") + r("丁戊"), "丙丁", true, "{_TRV_001|甲乙|[丙]|[丁]|戊|}|"},
      {r("甲乙") + r("丙丁") + r("戊"), "乙丙丁戊", true, "{_TRV_001|甲|[乙]|[丙丁]|[戊]|}|"},
      {r("甲乙丙丁"), "甲乙丙丁", true, "{_TRV_001|[甲乙丙丁]|}|"},
      {r("甲乙X甲乙"), "甲乙", true, "{_TRV_001|[甲乙]|X|[甲乙]|}|"},
      {r("甲乙丙丁戊"), "\u3000丙丁 ", true, "{_TRV_001|甲乙|[丙丁]|戊|}|"},
      {r("甲乙"), "己", false, "甲乙|"},
      {r("甲乙"), " \u3000", false, "甲乙|"},
      {r("甲乙") + "<w:hyperlink r:id=\"rId9\">" + r("丙丁") + "</w:hyperlink>", "丙丁", false, "甲乙|<丙丁|>|"},
      {"<w:r><w:t>甲乙</w:t><w:tab/><w:t>丙丁</w:t></w:r>", "乙\t丙", true, "{_TRV_001|甲|[乙\t丙]|丁|}|"},
      // Neighbouring occurrences, and empty runs where an occurrence begins or ends.
      {r("甲甲甲"), "甲", true, "{_TRV_001|[甲]|[甲]|[甲]|}|"},
      {r("甲") + r("") + r("乙甲") + r(""), "甲", true, "{_TRV_001|[甲]|[]|乙|[甲]|[]|}|"},
      {r("") + r("乙甲乙") + r("甲乙"), "甲乙", true, "{_TRV_001||乙|[甲乙]|[甲乙]|}|"},
      // A run without w:t cannot be split: the occurrences it holds only in part stay unmarked.
      {r("甲") + "<w:r><w:noBreakHyphen/><w:noBreakHyphen/></w:r>" + r("-乙"), "-", true, "{_TRV_001|甲|--|[-]|乙|}|"},
  };
  for (const auto& c : cases) {
    Para para(p(c.runs));
    BookmarkIds ids;
    // The result says whether any occurrence was marked; the paragraph's bookmark is placed only
    // in that case, which the unmarked cases show by having no braces. The last case still returns
    // true although the occurrences inside the run without w:t stay unmarked.
    EXPECT_EQ(_highlight_text_in_paragraph(para.p, T(c.keyword), "_TRV_001", ids), c.marked) << c.keyword;
    EXPECT_EQ(describe(para.p), c.after) << c.keyword;
  }
}

TEST(HighlightText, PiecesKeepTheRunPropertiesAndTheTabStaysAnElement) {
  Para para(p(R"(<w:r><w:rPr><w:b/></w:rPr><w:t>甲乙</w:t><w:tab/><w:t>丙丁</w:t></w:r>)"));
  BookmarkIds ids;
  // An empty bookmark name still marks the text but places no bookmark.
  ASSERT_TRUE(_highlight_text_in_paragraph(para.p, T("乙\t丙"), "", ids));
  const auto runs = docx::runs_of(para.p);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(properties(runs[0]), "b ");
  EXPECT_EQ(properties(runs[1]), "b color=FF0000 highlight=yellow ");
  EXPECT_EQ(properties(runs[2]), "b ");
  EXPECT_EQ(runs[1].children("tab").size(), 1u);
  EXPECT_FALSE(para.p.child("bookmarkStart")) << "no bookmark without a name";
}

// 3000 runs alternate "乙丁" and "丙甲", so each "丁丙" spans two runs and the first pass splits 1500
// run pairs. The second pass, with the same ids, then splits "甲" off each "丙甲" run, which the
// expected pattern of four pieces per pair shows.
TEST(HighlightText, EveryOccurrenceInAParagraphOfThousandsOfRuns) {
  std::string runs;
  for (int i = 0; i < 3000; ++i) runs += r(i % 2 ? "丙甲" : "乙丁");
  Para para(p(runs));
  BookmarkIds ids;
  ASSERT_TRUE(_highlight_text_in_paragraph(para.p, T("丁丙"), "", ids));
  ASSERT_TRUE(_highlight_text_in_paragraph(para.p, T("甲"), "", ids));
  std::string expected;
  for (int i = 0; i < 1500; ++i) expected += "乙|[丁]|[丙]|[甲]|";
  EXPECT_EQ(describe(para.p), expected);
}

// ---- Whole paragraphs and bookmarks ------------------------------------------------------

TEST(MarkParagraph, MarksEveryDirectRunOrAppendsTheNote) {
  // Only runs directly under the paragraph are marked; the one inside the hyperlink is not. The
  // result is false when there were runs to mark and true when the paragraph had none and got the
  // note instead.
  Para with_runs(p(r("甲") + "<w:hyperlink>" + r("乙") + "</w:hyperlink>" + r("丙"), "<w:jc w:val=\"left\"/>"));
  BookmarkIds ids;
  EXPECT_FALSE(_mark_paragraph(with_runs.p, "_TRV_003", T("段落检查"), ids));
  EXPECT_EQ(describe(with_runs.p), "{_TRV_003|[甲]|<乙|>|[丙]|}|");
  EXPECT_TRUE(with_runs.p.first_child().is("pPr")) << "the bookmark starts after the paragraph properties";

  // With no runs, a note run " 【name】" is appended, red at size 18 with its text kept by
  // xml:space="preserve"; an empty name still gives the brackets.
  Para empty(p("", "<w:jc w:val=\"left\"/>"));
  EXPECT_TRUE(_mark_paragraph(empty.p, "_TRV_004", T("段落检查"), ids));
  EXPECT_EQ(describe(empty.p), "{_TRV_004| 【段落检查】|}|");
  Element note = empty.p.child("r");
  EXPECT_EQ(properties(note), "color=FF0000 sz=18 ");
  EXPECT_EQ(note.child("t").attr("space", "http://www.w3.org/XML/1998/namespace"), "preserve");

  Para unnamed(p(""));
  _mark_paragraph(unnamed.p, "_TRV_005", T(""), ids);
  EXPECT_EQ(describe(unnamed.p), "{_TRV_005| 【】|}|");
}

TEST(InsertBookmark, OnePerNameEachSpanningTheWholeParagraph) {
  // Placing the same name twice leaves one bookmark, and each new name wraps the earlier ones, so
  // the last name placed is outermost. All bookmarks start after w:pPr and span the whole
  // paragraph.
  Para para(p(r("甲乙"), "<w:jc w:val=\"left\"/>"));
  BookmarkIds ids;
  _insert_bookmark(para.p, "_TRV_001", ids);
  _insert_bookmark(para.p, "_TRV_001", ids);
  _insert_bookmark(para.p, "_TRV_002", ids);
  EXPECT_EQ(describe(para.p), "{_TRV_002|{_TRV_001|甲乙|}|}|");
  EXPECT_TRUE(para.p.first_child().is("pPr"));
  const auto starts = para.p.children("bookmarkStart");
  const auto ends = para.p.children("bookmarkEnd");
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_EQ(ends.size(), 2u);
  // Each start shares its id with an end, and the two names have different ids.
  std::set<std::string> start_ids{*starts[0].attr("id"), *starts[1].attr("id")};
  std::set<std::string> end_ids{*ends[0].attr("id"), *ends[1].attr("id")};
  EXPECT_EQ(start_ids, end_ids);
  EXPECT_EQ(start_ids.size(), 2u);
}

// ---- Finding the paragraph ---------------------------------------------------------------

TEST(FindParagraph, IndexFirstThenKeyThenItsEnds) {
  // The fourth paragraph has 10 characters and the third 12, so keys can be tried whole, by their
  // first 10 or by their last 10 characters.
  Para holder(p(r("第一段")) + p("") + p(r("甲乙丙丁戊己庚辛壬癸子丑")) + p(r("寅卯辰巳午未申酉戌亥")));
  std::vector<Element> list = docx::paragraphs_of(holder.p.parent());
  const struct {
    const char* key;
    int index;
    std::optional<std::size_t> found;
  } cases[] = {
      {"", 1, 1},                                  // an index in range wins, whatever the key
      {"戌亥", 0, 0},
      {"戌亥", 4, 3},                              // an index past the list falls back to the key
      {"", -1, std::nullopt},
      {"  丙丁\u3000", -1, 2},                     // white space around the key is stripped
      {"甲乙丙丁戊己庚辛壬癸XX", -1, 2},           // longer than 10: its first 10 characters
      {"XX寅卯辰巳午未申酉戌亥", -1, 3},           // then its last 10
      {"XX甲乙丙丁戊己庚辛壬", -1, std::nullopt},  // 11 characters, neither end found
      {"甲乙丙丁戊己庚辛壬X", -1, std::nullopt},   // 10 characters: no fallback
      {"第一段", -1, 0},
  };
  for (const auto& c : cases) {
    // A fresh MarkParagraphs per case, so no case can see lookups cached by another.
    MarkParagraphs paragraphs(list);
    EXPECT_EQ(_find_paragraph_by_keyword(paragraphs, T(c.key), c.index), c.found) << c.key << " @" << c.index;
  }
}

// Cells come after all body paragraphs and follow the grid: a cell spanning two columns appears
// twice, and the empty continuation of a vertical merge shows the restarting cell's text. The
// default header and then the footer paragraphs come last.
TEST(FindParagraph, TheListHoldsBodyThenMergedCellsThenDefaultHeadersAndFooters) {
  TempDir dir;
  const std::string table = tbl(tr(tc(p(r("甲")), "<w:vMerge w:val=\"restart\"/>") + tc(p(r("乙")), "<w:gridSpan w:val=\"2\"/>")) +
                                tr(tc(p(""), "<w:vMerge/>") + tc(p(r("丙"))) + tc(p(r("丁")))));
  const fs::path path = write_docx(
      dir / "a.docx", p(r("正文一")) + table + p(r("正文二")) + kSectionWithHeader,
      {{"word/_rels/document.xml.rels", kHeaderRels},
       {"word/header1.xml", header_part("hdr", p(r("页眉")))},
       {"word/footer1.xml", header_part("ftr", p(r("页脚一")) + p(r("页脚二")))}});
  docx::Document doc(path);
  MarkParagraphs list(doc);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < list.size(); ++i) texts.push_back(to_utf8(list.text(i)));
  EXPECT_EQ(texts, (std::vector<std::string>{"正文一", "正文二", "甲", "乙", "乙", "甲", "丙", "丁", "页眉", "页脚一",
                                             "页脚二"}));
}

TEST(FindParagraph, ANoteAppendedLaterIsFoundWhereItStands) {
  // The first two paragraphs are empty and the third already contains the note's text, so the
  // lookups first land on the third.
  Para holder(p("") + p("") + p(r("乙【段落检查】")));
  std::vector<Element> list = docx::paragraphs_of(holder.p.parent());
  MarkParagraphs paragraphs(list);
  EXPECT_EQ(paragraphs.first_with_text(), 2u);
  EXPECT_EQ(paragraphs.first_containing(T("【段落检查】")), 2u);
  EXPECT_EQ(paragraphs.first_containing(T("乙")), 2u);
  BookmarkIds ids;
  ASSERT_TRUE(_mark_paragraph(list[1], "", T("段落检查"), ids));
  // text_changed must follow any change to a paragraph's text; after it, the note appended to the
  // second paragraph is found there, while "乙" is still found only in the third.
  paragraphs.text_changed(list[1]);
  EXPECT_EQ(paragraphs.first_with_text(), 1u);
  EXPECT_EQ(paragraphs.first_containing(T("【段落检查】")), 1u);
  EXPECT_EQ(paragraphs.first_containing(T("乙")), 2u);
  EXPECT_EQ(paragraphs.first_containing(T(" 【")), 1u);
}

// ---- The whole copy ----------------------------------------------------------------------

TEST(GenerateMarkedCopy, NumbersBookmarksInTheEnginesOrderAndMarksEachPlace) {
  // Bookmark names follow the order the findings are given in, not document order: the first
  // finding, in the last paragraph, gets _TRV_001. The finding of check 15 has no keyword and
  // marks its whole paragraph.
  Marked m(p(r("第一段，甲公司。")) + p(r("第二段")) + p(r("第三段，甲公司")),
           {finding("甲公司", 2), finding("甲公司", 0), finding("", 1, false, "", 15)});
  ASSERT_TRUE(m.path);
  EXPECT_EQ(m.path->filename().u8string(), "投标文件_标记版.docx");
  EXPECT_EQ(m.path->parent_path(), m.dir / "检查报告");
  EXPECT_EQ(m.violations[0].bookmark_name, "_TRV_001");
  EXPECT_EQ(m.violations[1].bookmark_name, "_TRV_002");
  EXPECT_EQ(m.violations[2].bookmark_name, "_TRV_003");
  EXPECT_EQ(describe(m.body_paragraph(0)), "{_TRV_002|第一段，|[甲公司]|。|}|");
  EXPECT_EQ(describe(m.body_paragraph(1)), "{_TRV_003|[第二段]|}|");
  EXPECT_EQ(describe(m.body_paragraph(2)), "{_TRV_001|第三段，|[甲公司]|}|");
  expect_bookmarks_paired(*m.path);
}

TEST(GenerateMarkedCopy, FallsBackToTheWholeParagraphOrTheFirstParagraphWithText) {
  // The paragraphs are: empty, plain text, text with a hyperlink, empty.
  Marked m(p("") + p(r("甲乙丙")) + p(r("丁") + "<w:hyperlink r:id=\"rId9\">" + r("戊己") + "</w:hyperlink>") + p(""),
           {
               finding("", -1, false, "", 2),              // no keyword, content or index: first paragraph with text
               finding("戊己", 2),                          // keyword only inside a hyperlink: the whole paragraph
               finding("", 3, false, "", 15),               // a format finding in an empty paragraph: the note
               finding("甲乙丙", 1, false, "甲乙丙", 14),  // a format finding with its content: still whole
           });
  // The first paragraph, empty, is never touched. The second gets two bookmarks, the later one
  // outside, and the hyperlink's runs stay unmarked when the whole paragraph is marked.
  ASSERT_TRUE(m.path);
  EXPECT_EQ(describe(m.body_paragraph(0)), "");
  EXPECT_EQ(describe(m.body_paragraph(1)), "{_TRV_004|{_TRV_001|[甲乙丙]|}|}|");
  EXPECT_EQ(describe(m.body_paragraph(2)), "{_TRV_002|[丁]|<戊己|>|}|");
  EXPECT_EQ(describe(m.body_paragraph(3)), "{_TRV_003| 【段落检查】|}|");
  expect_bookmarks_paired(*m.path);
}

TEST(GenerateMarkedCopy, FindsTableCellsByContentAndSavesHeadersAndFooters) {
  // The cell finding is found by its keyword although its content is only an excerpt; the header
  // finding has only content; the footer finding only a keyword. The changed header and footer
  // must be saved into the copy.
  Violation in_cell = finding("乙方", -1, true, "表格内...乙方...");
  Violation in_header = finding("", -1, false, "页眉：丙公司", 16);
  Violation in_footer = finding("丁公司", -1);
  Marked m(p(r("正文")) + tbl(tr(tc(p(r("甲方与乙方"))))) + kSectionWithHeader, {in_cell, in_header, in_footer},
           {{"word/_rels/document.xml.rels", kHeaderRels},
            {"word/header1.xml", header_part("hdr", p(r("页眉：丙公司")))},
            {"word/footer1.xml", header_part("ftr", p(r("第1页 丁公司")))}});
  ASSERT_TRUE(m.path);
  EXPECT_EQ(describe(m.doc->tables().at(0).rows.at(0).cells.at(0).child("p")), "{_TRV_001|甲方与|[乙方]|}|");
  const std::string header = read_zip_entry(*m.path, "word/header1.xml");
  const std::string footer = read_zip_entry(*m.path, "word/footer1.xml");
  EXPECT_NE(header.find("_TRV_002"), std::string::npos) << header;
  EXPECT_NE(footer.find("_TRV_003"), std::string::npos) << footer;
  EXPECT_NE(footer.find(R"(<w:highlight w:val="yellow"/>)"), std::string::npos) << footer;
  expect_bookmarks_paired(*m.path);
}

TEST(GenerateMarkedCopy, TwoFindingsInOneParagraphGiveTwoBookmarksAndThousandsAreNumberedOn) {
  std::vector<Violation> many;
  // 1001 findings alternate between the two paragraphs, so the first gets 501 bookmarks and the
  // second 500; the thousandth name widens to four digits.
  for (int i = 0; i < 1001; ++i) many.push_back(finding("", i % 2, false, "", 12));
  Marked m(p(r("甲")) + p(r("乙")), many);
  ASSERT_TRUE(m.path);
  EXPECT_EQ(m.violations[999].bookmark_name, "_TRV_1000");
  EXPECT_EQ(m.doc->paragraphs()[0].children("bookmarkStart").size(), 501u);
  EXPECT_EQ(m.doc->paragraphs()[1].children("bookmarkStart").size(), 500u);
  expect_bookmarks_paired(*m.path);
}

TEST(GenerateMarkedCopy, ThousandsOfFindingsInOneParagraphEachGetTheirBookmarkInOrder) {
  std::string runs;
  // 500 runs of "丙甲乙丁" and 1500 findings in one paragraph: each round adds "甲乙" by index, "丙" by
  // content and a whole-paragraph finding. The whole-paragraph findings mark "丁" too, and the
  // keyword marks split each run into three pieces.
  for (int i = 0; i < 500; ++i) runs += r("丙甲乙丁");
  std::vector<Violation> findings;
  for (int i = 0; i < 500; ++i) {
    findings.push_back(finding("甲乙", 0));
    findings.push_back(finding("丙", -1, true, "…丙…"));
    findings.push_back(finding("", 0, false, "", 14));
  }
  Marked m(p(runs, "<w:jc w:val=\"left\"/>"), findings);
  ASSERT_TRUE(m.path);
  std::string expected;
  // Every bookmark spans the whole paragraph and later ones wrap earlier ones, so the starts read
  // from the last name down and all the ends follow the runs.
  for (std::size_t n = findings.size(); n >= 1; --n) expected += "{" + bookmark_name_for(n) + "|";
  for (int i = 0; i < 500; ++i) expected += "[丙]|[甲乙]|[丁]|";
  for (std::size_t n = 1; n <= findings.size(); ++n) expected += "}|";
  EXPECT_EQ(describe(m.body_paragraph(0)), expected);
  expect_bookmarks_paired(*m.path);
}

TEST(GenerateMarkedCopy, AMarkedCopyMarkedAgainKeepsOneBookmarkPerName) {
  std::vector<Violation> findings;
  // The first copy holds _TRV_001 to _TRV_3000 in its first paragraph. The second pass names 2001
  // findings, the last one in the second paragraph, and marks the first copy itself.
  for (int i = 0; i < 3000; ++i) findings.push_back(finding("", 0, false, "", 14));
  Marked first(p(r("甲")) + p(r("乙")), findings);
  ASSERT_TRUE(first.path);
  TempDir again;
  std::vector<Violation> second_findings = findings;
  second_findings.resize(2000);
  second_findings.push_back(finding("乙", 1));
  assign_bookmark_names(second_findings);
  const auto second = generate_marked_copy(*first.path, again.path(), second_findings);
  ASSERT_TRUE(second);
  docx::Document doc(second->path);
  // The first 2001 names are placed anew; the old _TRV_2002 … _TRV_3000 stay as they were.
  EXPECT_EQ(doc.paragraphs()[0].children("bookmarkStart").size(), 3000u - 1);
  EXPECT_EQ(doc.paragraphs()[1].children("bookmarkStart").size(), 1u);
  EXPECT_EQ(doc.paragraphs()[1].child("bookmarkStart").attr("name"), "_TRV_2001");
  expect_bookmarks_paired(second->path);
}

TEST(GenerateMarkedCopy, MoreFindingsThanBookmarkIdsAllGetTheirMarkAndAnIdOfTheirOwn) {
  // 100,500 findings, more than there are ids from 0 to 99999, over 300 paragraphs; the
  // document already holds a bookmark of its own.
  std::string body = p(R"(<w:bookmarkStart w:id="500" w:name="_Toc1"/>)" + r("目录") + R"(<w:bookmarkEnd w:id="500"/>)");
  for (int i = 1; i < 300; ++i) body += p(r("第" + std::to_string(i) + "段") + r("甲公司"));
  std::vector<Violation> findings;
  for (int n = 0; n < 100500; ++n)
    findings.push_back(n % 2 ? finding("甲公司", 1 + n % 299) : finding("", (n / 2) % 300, false, "", 14));
  Marked m(body, findings);
  ASSERT_TRUE(m.path);
  EXPECT_EQ(m.violations.back().bookmark_name, "_TRV_100500");
  const auto names = bookmark_names(*m.path);
  // One bookmark per finding plus the document's own _Toc1, all with distinct names.
  EXPECT_EQ(names.size(), findings.size() + 1);
  std::size_t per_paragraph = 0;
  for (std::size_t i = 1; i < 300; ++i) {
    Element para = m.body_paragraph(i);
    per_paragraph += para.children("bookmarkStart").size();
    const auto runs = docx::runs_of(para);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(is_marked(runs[0]) && is_marked(runs[1])) << i;
  }
  EXPECT_EQ(per_paragraph + m.body_paragraph(0).children("bookmarkStart").size(), findings.size() + 1);
  expect_bookmarks_paired(*m.path);
}

TEST(GenerateMarkedCopy, AKeyMarkedAgainInItsParagraphAddsItsBookmarkOnly) {
  // The second finding has no index and is found by its key in the paragraph already marked; it
  // adds only its bookmark. The third splits the marked "甲乙" runs again, and both pieces stay
  // marked.
  Marked m(p(r("甲乙丙甲乙")), {finding("甲乙", 0), finding("甲乙", -1), finding("乙", 0)});
  ASSERT_TRUE(m.path);
  EXPECT_EQ(describe(m.body_paragraph(0)), "{_TRV_003|{_TRV_002|{_TRV_001|[甲]|[乙]|丙|[甲]|[乙]|}|}|}|");
  expect_bookmarks_paired(*m.path);
}

TEST(GenerateMarkedCopy, ADocumentWithoutParagraphsGetsOneAtTheEndOfItsBody) {
  // A body holding only section properties gets one new paragraph for the finding, placed before
  // w:sectPr.
  Marked m(kSectionWithHeader, {finding("", -1, false, "", 2)});
  ASSERT_TRUE(m.path);
  ASSERT_EQ(m.doc->paragraphs().size(), 1u);
  EXPECT_EQ(describe(m.doc->paragraphs()[0]), "{_TRV_001| 【版面检查】|}|");
  EXPECT_TRUE(m.doc->body().first_child().is("p"));
  EXPECT_TRUE(m.doc->body().first_child().next_sibling().is("sectPr")) << "section properties stay last";
}

TEST(GenerateMarkedCopy, BookmarksTheDocumentAlreadyHasKeepTheirIdsAndOldMarksGiveWay) {
  // The document's _Toc1 uses the id a fresh BookmarkIds gives _TRV_001, and keeps it; the new
  // _TRV_001 must take another. The old bookmark already named _TRV_001 is removed, and its run
  // stays unmarked.
  const std::string hashed = BookmarkIds().id_for("_TRV_001");
  Marked m(p(R"(<w:bookmarkStart w:id=")" + hashed + R"(" w:name="_Toc1"/>)" + r("目录") +
             R"(<w:bookmarkEnd w:id=")" + hashed + R"("/>)") +
               p(R"(<w:bookmarkStart w:id="7" w:name="_TRV_001"/>)" + r("旧标记") + R"(<w:bookmarkEnd w:id="7"/>)"),
           {finding("目录", 0)});
  ASSERT_TRUE(m.path);
  EXPECT_EQ(describe(m.body_paragraph(0)), "{_TRV_001|{_Toc1|[目录]|}|}|");
  EXPECT_EQ(describe(m.body_paragraph(1)), "旧标记|");
  expect_bookmarks_paired(*m.path);
}

TEST(GenerateMarkedCopy, MarkingTheCheckedViewGivesTheSameCopy) {
  TempDir dir;
  const fs::path source = write_docx(dir / "a.docx", p(r("甲乙丙")) + p("") + kSectionWithHeader,
                                     {{"word/_rels/document.xml.rels", kHeaderRels},
                                      {"word/header1.xml", header_part("hdr", p(r("页眉")))},
                                      {"word/footer1.xml", header_part("ftr", p(r("页脚")))}});
  const std::string bytes = read_file(source);
  std::vector<Violation> findings{finding("乙", 0), finding("", 1, false, "", 15), finding("页眉", -1)};
  assign_bookmark_names(findings);
  fs::create_directories(dir / "read");
  fs::create_directories(dir / "view");
  // The same findings are marked once from the path and once from an already open Document; both
  // copies must match part by part and the source's bytes must not change.
  const auto read = generate_marked_copy(source, dir / "read", findings);
  docx::Document checked(source);
  const auto view = generate_marked_copy(checked, dir / "view", findings);
  ASSERT_TRUE(read && view);
  EXPECT_EQ(view->path.filename().u8string(), "a_标记版.docx");
  for (const char* part : {"word/document.xml", "word/header1.xml", "word/footer1.xml", "[Content_Types].xml"})
    EXPECT_EQ(read_zip_entry(view->path, part), read_zip_entry(read->path, part)) << part;
  EXPECT_EQ(read_file(source), bytes);
  docx::Document again(source);
  const std::string marked = read_file(view->path);
  // A stop callback that answers true gives no copy and leaves the earlier copy's bytes and the
  // folder's single file as they were.
  EXPECT_FALSE(generate_marked_copy(again, dir / "view", findings, [] { return true; }));
  EXPECT_EQ(read_file(view->path), marked) << "a stop leaves the earlier copy alone";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "view"), fs::directory_iterator()), 1);
}

TEST(GenerateMarkedCopy, NoFindingsWritesNothing) {
  TempDir dir;
  const fs::path source = write_docx(dir / "a.docx", p(r("甲")));
  fs::create_directories(dir / "out");
  std::vector<Violation> none;
  // With no findings there is no copy and the folder stays empty.
  EXPECT_FALSE(generate_marked_copy(source, dir / "out", none));
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST(GenerateMarkedCopy, TheSourceIsOnlyReadAndTheFolderHoldsNoLeftovers) {
  TempDir dir;
  const fs::path source = write_docx(dir / "a.docx", p(r("甲乙")));
  // The source's write time is set 240 hours back, so a rewrite of the source during marking would
  // show even if its bytes came out the same.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(240);
  fs::last_write_time(source, old_time);
  const std::string bytes = read_file(source);
  fs::create_directories(dir / "out");
  std::vector<Violation> findings{finding("甲", 0)};
  ASSERT_TRUE(generate_marked_copy(source, dir / "out", findings));
  EXPECT_EQ(read_file(source), bytes);
  EXPECT_EQ(fs::last_write_time(source), old_time);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().u8string());
  EXPECT_EQ(names, std::vector<std::string>{"a_标记版.docx"});
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().u8string());
  std::sort(names.begin(), names.end());
  return names;
}

// A stop before any finding or between two findings: nothing, not even an unmarked copy,
// reaches the folder.
TEST(GenerateMarkedCopy, AStopLeavesNothingInTheFolder) {
  TempDir dir;
  const fs::path source = write_docx(dir / "a.docx", p(r("甲乙")));
  fs::create_directories(dir / "out");
  // The callback counts its calls: with 0 it stops at the first ask, with 1 at the second, after
  // the first finding was marked.
  for (int stop_after : {0, 1}) {
    std::vector<Violation> findings{finding("甲", 0), finding("乙", 0)};
    assign_bookmark_names(findings);
    int asked = 0;
    EXPECT_FALSE(generate_marked_copy(source, dir / "out", findings, [&] { return asked++ >= stop_after; }));
    EXPECT_TRUE(fs::is_empty(dir / "out")) << "stop after " << stop_after;
  }
}

// Every failure says why, and leaves the folder as it was.
TEST(GenerateMarkedCopy, AFailureThrowsItsReasonAndLeavesNothingBehind) {
  TempDir dir;
  fs::create_directories(dir / "out");
  std::ofstream(dir / "broken.docx") << "not a zip";
  const fs::path good = write_docx(dir / "a.docx", p(r("甲")));
  // A missing source, a file that is not a zip and a missing output folder must each throw an
  // Error with a message and leave the output folder empty; the missing folder must not be
  // created.
  const struct {
    fs::path source;
    fs::path folder;
  } cases[] = {
      {dir / "missing.docx", dir / "out"},
      {dir / "broken.docx", dir / "out"},
      {good, dir / "no such folder"},
  };
  for (const auto& c : cases) {
    std::vector<Violation> findings{finding("甲", 0)};
    try {
      generate_marked_copy(c.source, c.folder, findings);
      ADD_FAILURE() << "no error for " << c.source << " into " << c.folder;
    } catch (const Error& e) {
      EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_TRUE(fs::is_empty(dir / "out")) << c.source;
  }
  EXPECT_FALSE(fs::exists(dir / "no such folder"));
}

// An older copy is never replaced (an older report links to it): the new one takes the first
// free name, and two copies made in the same second get names of their own.
TEST(GenerateMarkedCopy, AnEarlierCopyOfTheSameNameIsKept) {
  TempDir dir;
  const fs::path source = write_docx(dir / "a.docx", p(r("甲乙")));
  fs::create_directories(dir / "out");
  // A file already holding the stamped name; the two copies made with the same stamp must take
  // "(2)" and "(3)" and leave it untouched.
  std::ofstream(dir / "out" / "a_标记版_20261216_093005.docx") << "old";
  std::vector<fs::path> made;
  for (int i = 0; i < 2; ++i) {
    std::vector<Violation> findings{finding("乙", 0)};
    assign_bookmark_names(findings);
    auto copy = generate_marked_copy(source, dir / "out", findings, {}, "20261216_093005");
    ASSERT_TRUE(copy);
    made.push_back(copy->path);
    EXPECT_EQ(describe(docx::Document(copy->path).paragraphs()[0]), "{_TRV_001|甲|[乙]|}|");
  }
  EXPECT_EQ(read_file(dir / "out" / "a_标记版_20261216_093005.docx"), "old");
  EXPECT_EQ(made[0].filename().u8string(), "a_标记版_20261216_093005(2).docx");
  EXPECT_EQ(made[1].filename().u8string(), "a_标记版_20261216_093005(3).docx");
  EXPECT_EQ(names_in(dir / "out").size(), 3u);
}

// While the copy is being made its file is a registered temporary file, which a program that
// must end at once removes.
TEST(GenerateMarkedCopy, TheCopyInTheMakingIsARegisteredTemporaryFile) {
  TempDir dir;
  const fs::path source = write_docx(dir / "a.docx", p(r("甲乙")));
  fs::create_directories(dir / "out");
  std::vector<Violation> findings{finding("甲", 0)};
  std::vector<fs::path> registered;
  // The stop callback is only a probe here: while the copy is being made, its file in the output
  // folder must be a registered temporary file. After a successful copy, no file in that folder is
  // left registered.
  auto copy = generate_marked_copy(source, dir / "out", findings, [&] {
    for (const auto& path : temp_files().paths())
      if (path.parent_path() == dir / "out") registered.push_back(path);
    return false;
  });
  ASSERT_TRUE(copy);
  EXPECT_FALSE(registered.empty());
  for (const auto& path : temp_files().paths()) EXPECT_NE(path.parent_path(), dir / "out") << "all forgotten";
}

// A bookmark that cannot be placed is said, so that the caller drops its name and the report
// offers no "复制书签" for a bookmark the copy lacks: here an element outside the
// WordprocessingML namespace, where no w:bookmarkStart can be made.
TEST(InsertBookmark, AFailureIsReportedAndChangesNothing) {
  // An element in another namespace, where no w:bookmarkStart can be made: single and batch
  // insertion must both report failure and write no bookmark, not even for the second name.
  docx::XmlDocPtr xml = docx::parse_xml("<p xmlns=\"urn:other\"><r/></p>", "test");
  const Element foreign(xmlDocGetRootElement(xml.get()));
  const std::string first = "_TRV_001", second = "_TRV_002";
  BookmarkIds ids;
  EXPECT_FALSE(_insert_bookmark(foreign, first, ids));
  EXPECT_FALSE(insert_bookmarks(foreign, {&first, &second}, ids));
  EXPECT_EQ(docx::serialize_xml(xml.get()).find("bookmark"), std::string::npos);

  Para para(p(r("甲")));
  // The same BookmarkIds then works on a real paragraph, so the failed attempts left it usable.
  EXPECT_TRUE(insert_bookmarks(para.p, {&first, &second}, ids));
}

TEST(GenerateMarkedCopy, ABrokenDefaultHeaderReachesTheCaller) {
  TempDir dir;
  // The default header part is cut off and cannot be parsed; the error must reach the caller as an
  // Error, with nothing left in the output folder.
  const fs::path source = write_docx(dir / "a.docx", p(r("甲")) + kSectionWithHeader,
                                     {{"word/_rels/document.xml.rels", kHeaderRels},
                                      {"word/header1.xml", "<w:hdr"},
                                      {"word/footer1.xml", header_part("ftr", p(r("页脚")))}});
  fs::create_directories(dir / "out");
  std::vector<Violation> findings{finding("甲", 0)};
  EXPECT_THROW(generate_marked_copy(source, dir / "out", findings), Error);
  EXPECT_TRUE(fs::is_empty(dir / "out")) << "neither the copy nor a temporary file is left";
}

}  // namespace
}  // namespace trv
