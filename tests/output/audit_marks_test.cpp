// The anonymity audit's marks in the marked copy: placed in the same pass as the checks' marks,
// in any story, inside paragraphs that the checks mark too, and once only when a marked copy is
// checked again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "docx/document.h"
#include "engine/anonymity_audit.h"
#include "engine/checker.h"
#include "output/audit_marks.h"
#include "output/mark_document.h"
#include "tests/output/marked_copy_checks.h"
#include "tests/support/audit_fixture.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using namespace trv::testing;

// A text box holding `text`, anchored in the run it stands in.
std::string text_box(const std::string& text) {
  return R"(<w:r><w:drawing><wp:anchor><wp:docPr id="3" name="文本框 3"/><a:graphic><a:graphicData><wps:wsp><wps:txbx>)"
         R"(<w:txbxContent>)" +
         p(r(text)) + R"(</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>)";
}

Violation body_finding(const std::string& keyword) {
  Violation v;
  v.check_id = 1;
  v.check_name = check_name(1);
  v.keyword = T(keyword);
  v.content = T(keyword);
  v.paragraph_index = 0;
  v.is_text_violation = true;
  return v;
}

struct Marked {
  std::optional<fs::path> copy;
  std::vector<AuditFinding> audit;
};

Marked mark(const fs::path& source, const fs::path& out, std::vector<Violation> findings) {
  docx::Document doc(source);
  AuditOptions options;
  options.sensitive_words = {T("甲公司")};
  Marked m;
  m.audit = run_anonymity_audit(doc, options).findings;
  assign_bookmark_names(findings, &m.audit);
  if (auto copy = generate_marked_copy(doc, out, findings, {}, {}, &m.audit)) m.copy = copy->path;
  return m;
}

// A bid whose first body paragraph (marked by a check) holds a text box naming the company;
// the company also in deleted text and in the header's text box of identified_bid.
fs::path nested_bid(const fs::path& dir) {
  const fs::path base = identified_bid(dir / "base.docx");
  std::string main = read_zip_entry(base, "word/document.xml");
  const std::string first = p(r("投标文件正文") + R"(<w:r><w:commentReference w:id="1"/></w:r>)");
  const auto at = main.find(first);
  EXPECT_NE(at, std::string::npos);
  main.replace(at, first.size(), p(r("投标文件正文") + text_box("甲公司") + R"(<w:r><w:commentReference w:id="1"/></w:r>)"));
  std::map<std::string, std::string> entries;
  docx::ZipReader zip(base);
  for (const auto& name : zip.names()) entries[name] = *zip.read(name);
  entries["word/document.xml"] = main;
  const fs::path target = dir / "nested.docx";
  write_zip(target, entries);
  return target;
}

TEST(AuditMarks, MarkedInEveryStoryBesideTheChecksMarksWithUniqueBookmarks) {
  TempDir dir;
  const fs::path source = nested_bid(dir.path());
  fs::create_directories(dir / "out");
  const Marked m = mark(source, dir / "out", {body_finding("投标文件正文")});
  ASSERT_TRUE(m.copy);
  expect_bookmarks_paired(*m.copy);

  // Every audit finding with a paragraph has its own bookmark, numbered in the findings' order.
  std::size_t expected = 0;
  for (const AuditFinding& f : m.audit)
    if (!f.bookmark_name.empty()) {
      EXPECT_EQ(f.bookmark_name, audit_bookmark_name(++expected));
    }
  EXPECT_GE(expected, 5u);  // body text box, deleted text, header text box, footnote, comment
  const auto names = bookmark_names(*m.copy);
  EXPECT_EQ(std::count(names.begin(), names.end(), "_TRV_001"), 1);
  for (std::size_t n = 1; n <= expected; ++n)
    EXPECT_EQ(std::count(names.begin(), names.end(), audit_bookmark_name(n)), 1) << n;

  // The word is red on yellow in the text box inside the check's paragraph, in the deleted
  // text, and in the other parts.
  const std::string main = read_zip_entry(*m.copy, "word/document.xml");
  const auto box = main.find("<w:txbxContent>");
  ASSERT_NE(box, std::string::npos);
  const std::string inside = main.substr(box, main.find("</w:txbxContent>") - box);
  EXPECT_NE(inside.find(R"(<w:highlight w:val="yellow"/>)"), std::string::npos) << inside;
  EXPECT_NE(inside.find("_TRV_A"), std::string::npos) << inside;
  const auto deleted = main.find("<w:delText>甲公司</w:delText>");
  ASSERT_NE(deleted, std::string::npos);
  EXPECT_NE(main.rfind(R"(<w:color w:val="FF0000"/>)", deleted), std::string::npos);
  for (const char* part : {"word/header1.xml", "word/footnotes.xml", "word/comments.xml"})
    EXPECT_NE(read_zip_entry(*m.copy, part).find(R"(<w:highlight w:val="yellow"/>)"), std::string::npos) << part;
}

TEST(AuditMarks, AMarkedCopyCheckedAgainKeepsOneBookmarkOfEachName) {
  TempDir dir;
  const fs::path source = nested_bid(dir.path());
  fs::create_directories(dir / "first");
  fs::create_directories(dir / "second");
  const Marked first = mark(source, dir / "first", {body_finding("投标文件正文")});
  ASSERT_TRUE(first.copy);
  const Marked second = mark(*first.copy, dir / "second", {body_finding("投标文件正文")});
  ASSERT_TRUE(second.copy);
  expect_bookmarks_paired(*second.copy);
}

TEST(AuditMarks, AuditFindingsAloneMakeACopyAndFindingsWithoutAParagraphNone) {
  TempDir dir;
  fs::create_directories(dir / "out");
  const Marked m = mark(identified_bid(dir / "bid.docx"), dir / "out", {});
  ASSERT_TRUE(m.copy);
  for (const AuditFinding& f : m.audit)
    if (f.category == AuditCategory::author || f.category == AuditCategory::picture_metadata) {
      EXPECT_TRUE(f.bookmark_name.empty()) << to_utf8(f.place);
    }

  // Without a finding that has a paragraph, and without the checks' findings, no copy.
  const fs::path plain = write_docx(dir / "plain.docx", p(r("正文")));
  fs::create_directories(dir / "plain");
  EXPECT_FALSE(mark(plain, dir / "plain", {}).copy);
}

}  // namespace
}  // namespace trv
