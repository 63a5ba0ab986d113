// Documents made to hurt: each is checked with every check on and marked, and must end in a
// result or a clear message, in bounded time and memory, with the user's file untouched.
#include <gtest/gtest.h>

#include "app/core/pipeline.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

using namespace trv::testing;
namespace fs = std::filesystem;

// Sets sensitive words, a page range of 1–2 and forced estimation, so every check has work to do
// on each hostile body.
RunOptions every_check() {
  RunOptions o;
  o.config.sensitive_words = {T("某某"), T("公司")};
  o.config.chart_start_page = 1;
  o.config.chart_end_page = 2;
  o.force_estimate = true;
  return o;
}

// With depth 2, open "<a>", close "</a>" and inner "x", the result is "<a><a>x</a></a>". Depth 0
// returns inner unchanged.
std::string nested(int depth, const std::string& open, const std::string& close, const std::string& inner) {
  std::string out;
  for (int i = 0; i < depth; ++i) out += open;
  out += inner;
  for (int i = 0; i < depth; ++i) out += close;
  return out;
}

struct Hostile {
  const char* name;
  std::string body;
  // True when the pipeline must succeed; false when it must refuse with a message.
  bool readable;
};

TEST(HostileInput, EndsInAResultOrAMessageAndLeavesTheFileAlone) {
  std::string many_runs;
  // Reserves about 4,000,000 bytes up front, allowing roughly 40 bytes per run, so the 100,000
  // appends do not keep reallocating.
  many_runs.reserve(100000 * 40);
  for (int i = 0; i < 100000; ++i) many_runs += r("某某");
  // Each level is a one-row, one-cell table. An empty paragraph closes every cell after the nested
  // content.
  const std::string cell_open = "<w:tbl><w:tr><w:tc>", cell_close = "<w:p/></w:tc></w:tr></w:tbl>";
  const Hostile cases[] = {
      {"a paragraph of 100,000 runs, each a sensitive word", p(many_runs), true},
      {"a span of two billion columns in every cell",
       tbl(tr(tc(p(r("某某公司")), R"(<w:gridSpan w:val="2000000000"/>)") +
              tc(p(r("乙")), R"(<w:gridSpan w:val="2000000000"/>)")) +
           tr(R"(<w:trPr><w:gridBefore w:val="2000000000"/></w:trPr>)" + tc(p(r("丙"))))),
       true},
      {"tables nested 60 deep", nested(60, cell_open, cell_close, p(r("某某"))), true},
      {"content controls nested 100 deep",
       nested(100, "<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", p(r("某某"))), true},
      {"elements nested 100,000 deep", p(nested(100000, "<w:smartTag>", "</w:smartTag>", r("某某"))), false},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case keeps outputs from different cases apart.
    TempDir dir;
    const fs::path doc = write_docx(dir / "hostile.docx", c.body);
    const std::string before = read_file(doc);
    const auto outcome = process_document(doc, every_check(), {}, 0, 1);
    EXPECT_EQ(outcome.ok, c.readable) << c.name << ": " << outcome.error;
    if (!c.readable) {
      EXPECT_FALSE(outcome.error.empty()) << c.name;
    }
    // A marked copy is required only when a readable document produced findings.
    if (c.readable && !outcome.result.violations.empty()) {
      EXPECT_TRUE(outcome.marked_copy) << c.name << ": " << outcome.marked_copy_error;
    }
    // A byte-for-byte comparison with the original.
    EXPECT_EQ(read_file(doc), before) << c.name;
  }
}

}  // namespace
}  // namespace trv
