// The pages found without an office suite, held against Word's saved pages over the shared
// corpus of real documents.
#include "office/page_evaluation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace trv::office {
namespace {

TEST(PageEvaluationCorpus, SavedLayoutAndEstimateAgreeWithWord) {
  const std::filesystem::path corpus = std::filesystem::path(TRV_SOURCE_DIR) / ".." / "shared" / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  const PageEvaluation e = evaluate_pages(corpus);
  std::ostringstream summary;
  print_evaluation(summary, e);
  SCOPED_TRACE(summary.str());
  ASSERT_GT(e.complete - e.stale, 0);
  EXPECT_EQ(e.saved_used, e.complete - e.stale);
  EXPECT_GE(e.located_paragraphs.exact_share(), 0.99);
  EXPECT_GE(e.estimated_paragraphs.exact_share(), 0.60);
  EXPECT_GE(e.estimated_paragraphs.within_one_share(), 0.90);
  EXPECT_GE(e.estimated_paragraphs_multipage.exact_share(), 0.60);
  EXPECT_GE(e.estimated_paragraphs_multipage.within_one_share(), 0.90);
}

}  // namespace
}  // namespace trv::office
