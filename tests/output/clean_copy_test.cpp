#include "output/clean_copy.h"

#include <gtest/gtest.h>

#include <fstream>

#include "docx/error.h"
#include "engine/anonymity_audit.h"
#include "tests/support/audit_fixture.h"

namespace trv::testing {
namespace {

namespace fs = std::filesystem;

TEST(CleanCopy, RemovesTheIdentityAndKeepsTheContent) {
  TempDir dir;
  const fs::path source = identified_bid(dir / "source.docx");
  const std::string source_bytes = read_file(source);
  fs::create_directories(dir / "out");

  const CleanCopy clean = write_clean_copy(source, dir / "out", dir / "投标书.doc");
  EXPECT_EQ(clean.path, dir / "out" / fs::u8path("投标书_清理版.docx"));
  EXPECT_TRUE(clean.notes.empty()) << clean.notes[0];
  EXPECT_EQ(read_file(source), source_bytes);  // the user's document is only read

  // What the audit finds in the copy: the neutral name only.
  const docx::Document original(source), copy(clean.path);
  const AuditResult after = run_anonymity_audit(copy, {});
  for (const auto& f : after.findings) {
    EXPECT_TRUE(f.category == AuditCategory::comment || f.category == AuditCategory::revision)
        << audit_category_name(f.category) << " " << to_utf8(f.description);
    EXPECT_EQ(f.content, T(kNeutralAuthor));
  }
  EXPECT_TRUE(after.has(AuditCategory::comment));
  EXPECT_TRUE(after.has(AuditCategory::revision));
  EXPECT_TRUE(after.unreadable.empty());

  // Text, revisions and comments themselves stay.
  EXPECT_EQ(copy.paragraph_texts(), original.paragraph_texts());
  const std::string main = read_zip_entry(clean.path, "word/document.xml");
  EXPECT_NE(main.find("<w:delText>甲公司</w:delText>"), std::string::npos);
  EXPECT_NE(main.find("w:ins"), std::string::npos);
  EXPECT_NE(read_zip_entry(clean.path, "word/comments.xml").find("甲公司请核对"), std::string::npos);
  // The people part goes with its relationship and its content type.
  EXPECT_EQ(read_zip_entry(clean.path, "word/people.xml"), "");
  EXPECT_EQ(read_zip_entry(clean.path, "word/_rels/document.xml.rels").find("people"), std::string::npos);
  EXPECT_EQ(read_zip_entry(clean.path, "[Content_Types].xml").find("people"), std::string::npos);
  // The pictures are still pictures.
  EXPECT_EQ(read_zip_entry(clean.path, "word/media/image1.jpeg").rfind("\xff\xd8", 0), 0u);
  EXPECT_EQ(read_zip_entry(clean.path, "word/media/image2.png").rfind("\x89PNG", 0), 0u);
}

TEST(CleanCopy, NeverReplacesAFileAndLeavesNothingWhenItFails) {
  TempDir dir;
  const fs::path source = identified_bid(dir / "source.docx");
  fs::create_directories(dir / "out");
  { std::ofstream(dir / "out" / fs::u8path("a_清理版.docx")) << "mine"; }

  const CleanCopy second = write_clean_copy(source, dir / "out", dir / "a.docx");
  EXPECT_EQ(second.path.filename().u8string(), "a_清理版(2).docx");
  EXPECT_EQ(read_file(dir / "out" / fs::u8path("a_清理版.docx")), "mine");

  // A part that cannot be read: no copy, and no temporary file left behind.
  const fs::path broken = write_docx(dir / "broken.docx", p(r("x")), {{"word/comments.xml", "<w:comments author=\"x\""}});
  fs::create_directories(dir / "out2");
  EXPECT_THROW(write_clean_copy(broken, dir / "out2", broken), Error);
  EXPECT_TRUE(fs::is_empty(dir / "out2"));
  // A folder that does not exist.
  EXPECT_THROW(write_clean_copy(source, dir / "missing", source), Error);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace trv::testing
