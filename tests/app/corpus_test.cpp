// Robustness over real documents: every file of the shared corpus is either checked or refused
// with a clear message, nothing crashes or hangs, and the user's file is never changed.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "app/core/pipeline.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using namespace trv::testing;

// The corpus is the "shared/corpus" folder beside the parent of the source directory
// (TRV_SOURCE_DIR). The test skips when that folder is absent.
fs::path corpus_dir() { return fs::path(TRV_SOURCE_DIR).parent_path() / "shared" / "corpus"; }

// Matches Word-family extensions case-insensitively. Paths with no extension give an empty string
// and are skipped.
bool is_document(const fs::path& p) {
  std::string ext = p.extension().string();
  // Lowercases in place, so "REPORT.DOCX" becomes ".docx". The cast to unsigned char keeps
  // std::tolower defined for bytes above 127.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".docx" || ext == ".doc" || ext == ".wps" || ext == ".dotx" || ext == ".docm" || ext == ".dot" ||
         ext == ".dotm";
}

// True when any decoded code point lies in the CJK Unified Ideographs block U+4E00–U+9FFF. It
// proves that a refusal message is written in Chinese rather than being a raw error.
bool has_chinese_text(const std::string& s) {
  for (char32_t c : from_utf8(s))
    if (c >= 0x4E00 && c <= 0x9FFF) return true;
  return false;
}

TEST(Corpus, EveryDocumentIsCheckedOrRefusedWithAClearMessage) {
  // A checkout without the corpus skips the test rather than failing it.
  if (!fs::is_directory(corpus_dir())) GTEST_SKIP() << "no corpus at " << corpus_dir();
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(corpus_dir()))
    if (entry.is_regular_file() && is_document(entry.path())) files.push_back(entry.path());
  // Sorting fixes the processing order, so the index passed for each document is the same on every
  // run.
  std::sort(files.begin(), files.end());
  // A corpus folder holding no documents counts as a failure, not a pass.
  ASSERT_FALSE(files.empty());

  TempDir out;
  RunOptions options;
  options.output_dir = out.path().u8string();
  // These words make the sensitive-word check find something in ordinary documents.
  for (const char* w : {"公司", "大学", "有限", "Word"}) options.config.sensitive_words.push_back(T(w));

  int checked = 0, refused = 0;
  // Documents carrying each kind of identity, as the anonymity audit (on by default) sees them.
  const std::vector<std::pair<const char*, AuditCategory>> kinds = {
      {"author", AuditCategory::author},
      {"company", AuditCategory::company},
      {"user path", AuditCategory::user_path},
      {"comments", AuditCategory::comment},
      {"revisions", AuditCategory::revision},
      {"hidden text", AuditCategory::hidden_text},
      {"vanishing text", AuditCategory::vanishing_text},
      {"picture metadata", AuditCategory::picture_metadata},
      {"embedded identity", AuditCategory::embedded},
  };
  // The count for each kind sits at the same index as that kind in the list above.
  std::vector<int> carrying(kinds.size(), 0);
  int audited = 0;
  double slowest = 0;
  fs::path slowest_file;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path& file = files[i];
    // A hash of the whole file before processing. It is compared with a second hash after
    // processing to catch any write to the user's file.
    const std::size_t before = std::hash<std::string>{}(read_file(file));
    const auto start = std::chrono::steady_clock::now();
    const DocumentOutcome outcome = process_document(file, options, {}, static_cast<int>(i),
                                                     static_cast<int>(files.size()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The comma operator updates both the time and the file only when this document is slower than
    // any before it.
    if (seconds > slowest) slowest = seconds, slowest_file = file;
    EXPECT_EQ(std::hash<std::string>{}(read_file(file)), before) << "changed: " << file;
    if (outcome.audit) {
      ++audited;
      // has() yields a bool, which adds 1 to the count for each kind found in this document's
      // audit.
      for (std::size_t k = 0; k < kinds.size(); ++k) carrying[k] += outcome.audit->has(kinds[k].second);
    }
    if (outcome.ok) {
      ++checked;
      // A checked document must leave a report that exists on disk, not just a path.
      EXPECT_TRUE(outcome.report && fs::exists(*outcome.report)) << file;
    } else {
      ++refused;
      EXPECT_TRUE(has_chinese_text(outcome.error)) << file << ": " << outcome.error;
      // rfind with position 0 is a prefix test: the status line must begin with "✗ ".
      EXPECT_EQ(outcome.status_line.rfind("✗ ", 0), 0u) << outcome.status_line;
    }
  }
  // Timing and audit counts are only printed; no assertion bounds them.
  std::cout << "corpus: " << checked << " checked, " << refused << " refused; slowest " << slowest << " s ("
            << slowest_file.filename().u8string() << ")\n";
  std::cout << "anonymity audit over " << audited << " documents:";
  for (std::size_t k = 0; k < kinds.size(); ++k) std::cout << " " << kinds[k].first << " " << carrying[k] << ";";
  std::cout << "\n";
}

}  // namespace
}  // namespace trv
