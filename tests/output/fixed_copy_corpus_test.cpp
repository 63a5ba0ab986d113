// The corrected copy on the corpus's theses and bids, with the default settings and every
// check: the findings that formatting cures go, the words stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#include "docx/document.h"
#include "engine/checker.h"
#include "output/fixed_copy.h"
#include "tests/support/docx_builder.h"

namespace trv::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kCurable[] = {2, 4, 6, 7, 8, 11, 12, 13, 14, 15, 16, 18};

// A paragraph's text with its white space taken out: the fixes remove white space only.
Text without_space(const Text& text) {
  Text out;
  for (char32_t c : text)
    if (c != U' ' && c != U'\u3000' && c != U'\t') out.push_back(c);
  return out;
}

TEST(FixedCopyCorpus, CurableFindingsGoAndTheWordsStay) {
  const fs::path corpus = fs::path(TRV_SOURCE_DIR) / ".." / "shared" / "corpus";
  if (!fs::exists(corpus)) GTEST_SKIP() << "../shared/corpus is absent";
  TempDir dir;
  std::map<int, long long> before, after;
  int documents = 0, failed = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".docx") continue;
    CheckResult original;
    try {
      original = FormatChecker(CheckConfig{}).check(entry.path());
    } catch (const std::exception&) {
      continue;  // a file the checks cannot read has nothing to fix
    }
    FixedCopy fixed;
    try {
      fixed = generate_fixed_copy(entry.path(), dir.path(), CheckConfig{});
    } catch (const std::exception& e) {
      ADD_FAILURE() << entry.path() << ": " << e.what();
      ++failed;
      continue;
    }
    ++documents;
    const CheckResult again = FormatChecker(CheckConfig{}).check(fixed.path);
    for (int check : kCurable) {
      before[check] += original.count_of(check);
      after[check] += again.count_of(check);
    }
    const docx::Document source(entry.path()), copy(fixed.path);
    ASSERT_EQ(source.paragraph_texts().size(), copy.paragraph_texts().size()) << entry.path();
    for (std::size_t i = 0; i < source.paragraph_texts().size(); ++i)
      ASSERT_EQ(without_space(source.paragraph_texts()[i]), without_space(copy.paragraph_texts()[i]))
          << entry.path() << " paragraph " << i;
    fs::remove(fixed.path);
  }
  long long all_before = 0, all_after = 0;
  std::cout << "documents " << documents << "\n";
  for (int check : kCurable) {
    all_before += before[check];
    all_after += after[check];
    std::cout << "check " << check << ": " << before[check] << " -> " << after[check] << "\n";
  }
  std::cout << "curable findings " << all_before << " -> " << all_after << "\n";
  ASSERT_GT(documents, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_LE(all_after * 20, all_before);  // at least 95 % gone
}

}  // namespace
}  // namespace trv::testing
