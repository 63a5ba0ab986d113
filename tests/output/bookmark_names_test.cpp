// Bookmark names are given once, before the marked copy and the report: the copy places
// exactly those names and leaves the findings as they are, and the report offers a bookmark
// only where the copy holds one.
#include "output/bookmark_names.h"

#include <gtest/gtest.h>

#include <set>

#include "docx/document.h"
#include "output/mark_document.h"
#include "output/report_generator.h"
#include "tests/output/marked_copy_checks.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using namespace trv::testing;

Violation finding(const char* keyword, int index) {
  Violation v;
  v.check_id = 1;
  v.check_name = check_name(1);
  v.keyword = T(keyword);
  v.content = T(keyword);
  v.paragraph_index = index;
  v.is_text_violation = true;
  v.page_number = 1;
  return v;
}

std::vector<std::string> names_of(const std::vector<Violation>& findings) {
  std::vector<std::string> names;
  for (const Violation& v : findings) names.push_back(v.bookmark_name);
  return names;
}

TEST(BookmarkNames, ChecksByPositionAuditFindingsWithAParagraphByTheirOwn) {
  std::vector<Violation> findings(1001);
  findings[5].bookmark_name = "stale";
  docx::XmlDocPtr xml = docx::parse_xml("<p/>", "test");
  const docx::Element paragraph(xmlDocGetRootElement(xml.get()));
  std::vector<AuditFinding> audit(4);
  audit[0].paragraph = paragraph;
  audit[1].bookmark_name = "_TRV_A009";  // no paragraph: nothing in a copy to point at
  audit[2].paragraph = paragraph;
  audit[3].paragraph = paragraph;

  assign_bookmark_names(findings, &audit);
  EXPECT_EQ(findings[0].bookmark_name, "_TRV_001");
  EXPECT_EQ(findings[5].bookmark_name, "_TRV_006");
  EXPECT_EQ(findings[999].bookmark_name, "_TRV_1000");
  EXPECT_EQ(findings[1000].bookmark_name, "_TRV_1001");
  std::vector<std::string> audit_names;
  for (const AuditFinding& f : audit) audit_names.push_back(f.bookmark_name);
  EXPECT_EQ(audit_names, (std::vector<std::string>{"_TRV_A001", "", "_TRV_A002", "_TRV_A003"}));
  for (std::size_t n : {1u, 42u, 1000u}) EXPECT_EQ(audit_bookmark_position(audit_bookmark_name(n)), n);
  EXPECT_EQ(audit_bookmark_position("_TRV_001"), std::nullopt);
  EXPECT_EQ(bookmark_position("_TRV_A001"), std::nullopt);

  withdraw_bookmark_names(findings, &audit, std::vector<std::string>{"_TRV_002", "_TRV_A002"});
  EXPECT_EQ(findings[1].bookmark_name, "");
  EXPECT_EQ(findings[2].bookmark_name, "_TRV_003");
  EXPECT_EQ(audit[2].bookmark_name, "");
  EXPECT_EQ(audit[3].bookmark_name, "_TRV_A003");
  withdraw_bookmark_names(findings, &audit);
  for (const Violation& v : findings) ASSERT_EQ(v.bookmark_name, "");
  for (const AuditFinding& f : audit) ASSERT_EQ(f.bookmark_name, "");
}

// The copy places the names it is given, in both forms of the call, without touching the
// findings; a finding without a name is marked but gets no bookmark.
TEST(BookmarkNames, TheCopyPlacesTheGivenNamesAndLeavesTheFindingsAlone) {
  TempDir dir;
  const fs::path source = write_docx(dir / "a.docx", p(r("甲公司")) + p(r("乙公司")) + p(r("丙公司")));
  std::vector<Violation> findings{finding("乙公司", 1), finding("甲公司", 0), finding("丙公司", 2)};
  assign_bookmark_names(findings);
  const auto assigned = names_of(findings);
  fs::create_directories(dir / "read");
  fs::create_directories(dir / "view");

  const auto read = generate_marked_copy(source, dir / "read", findings);
  docx::Document view_doc(source);
  const auto view = generate_marked_copy(view_doc, dir / "view", findings);
  ASSERT_TRUE(read && view);
  EXPECT_EQ(names_of(findings), assigned);
  for (const auto& copy : {*read, *view}) {
    EXPECT_TRUE(copy.unplaced.empty());
    const auto placed = bookmark_names(copy.path);
    EXPECT_EQ(std::set<std::string>(placed.begin(), placed.end()), std::set<std::string>(assigned.begin(), assigned.end()));
  }

  findings[1].bookmark_name.clear();
  fs::create_directories(dir / "unnamed");
  const auto unnamed = generate_marked_copy(source, dir / "unnamed", findings);
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(bookmark_names(unnamed->path), (std::vector<std::string>{"_TRV_001", "_TRV_003"}));
  const std::string xml = read_zip_entry(unnamed->path, "word/document.xml");
  std::size_t highlights = 0;
  for (auto at = xml.find("w:highlight"); at != std::string::npos; at = xml.find("w:highlight", at + 1)) ++highlights;
  EXPECT_EQ(highlights, 3u) << "every finding is marked, named or not";
}

// A name the copy could not place is withdrawn before the report: its row opens the copy but
// offers no "复制书签"; the others keep theirs, and the report's names are the copy's.
TEST(BookmarkNames, AnUnplacedBookmarkHasNoButtonInTheReport) {
  TempDir dir;
  const fs::path source = write_docx(dir / "a.docx", p(r("甲公司")) + p(r("乙公司")));
  fs::create_directories(dir / "out");
  CheckResult result;
  result.total_pages = 1;
  result.violations = {finding("甲公司", 0), finding("乙公司", 1)};
  assign_bookmark_names(result.violations);
  const auto copy = generate_marked_copy(source, dir / "out", result.violations);
  ASSERT_TRUE(copy);
  // As the run does with the names the copy reports unplaced.
  withdraw_bookmark_names(result.violations, nullptr, std::vector<std::string>{"_TRV_002"});
  const fs::path report = generate_report(result, dir / "out", source, copy->path, std::set<int>{1});
  const std::string html = read_file(report);
  EXPECT_NE(html.find("data-bookmark=\"_TRV_001\">复制书签</button>"), std::string::npos);
  EXPECT_EQ(html.find("_TRV_002"), std::string::npos);
  std::size_t links = 0;
  for (auto at = html.find(">打开标记版</a>"); at != std::string::npos; at = html.find(">打开标记版</a>", at + 1)) ++links;
  EXPECT_EQ(links, 2u);
}

}  // namespace
}  // namespace trv
