// Writing the report of the large generated bid: every check enabled, its findings located
// on estimated pages, about seventy thousand rows. Run:
//   build/trelvane-bench --benchmark_filter=Report
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/large_document.h"
#include "engine/checker.h"
#include "office/page_locator.h"
#include "output/bookmark_names.h"
#include "output/report_generator.h"
#include "tests/support/docx_builder.h"

namespace {

const trv::CheckResult& large_result() {
  static const trv::CheckResult result = [] {
    trv::office::PageLocator locator(trv::bench::large_document_path());
    locator.locate(true);
    trv::CheckConfig config;
    for (const char* word : {"监理单位", "行内容"}) config.sensitive_words.push_back(trv::T(word));
    trv::FormatChecker checker(config, std::move(locator.pages));
    trv::CheckResult r = checker.check(trv::bench::large_document_path());
    trv::assign_bookmark_names(r.violations);
    return r;
  }();
  return result;
}

// With a marked copy beside the report, as a run writes it: every row has both buttons.
void BM_ReportOfLargeBid(benchmark::State& state) {
  const trv::CheckResult& result = large_result();
  trv::testing::TempDir dir;
  const std::filesystem::path marked = dir / "large_bid_标记版.docx";
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    const auto report = trv::generate_report(result, dir.path(), "/标书/large_bid.docx", marked, std::nullopt,
                                             "启用18项", trv::LocalClock::now());
    bytes = std::filesystem::file_size(report);
    std::filesystem::remove(report);
  }
  state.counters["findings"] = static_cast<double>(result.violations.size());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ReportOfLargeBid)->Unit(benchmark::kMillisecond);

}  // namespace
