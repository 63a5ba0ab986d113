// Writing the batch checker's --json result of the two generated bids: the large bid (some
// seventy thousand findings) and the many-findings bid (some 288,000). The text goes to a
// stream that drops it, as a pipe to a fast reader would; "MB" is its size. Run:
//   build/trelvane-bench --benchmark_filter=Json
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>

#include "app/core/result_json.h"
#include "bench/large_document.h"
#include "engine/checker.h"
#include "office/page_locator.h"
#include "output/bookmark_names.h"

namespace {

// Counts what it is given and keeps none of it.
class CountingBuffer : public std::streambuf {
 public:
  std::size_t count = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<std::size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) ++count;
    return traits_type::not_eof(c);
  }
};

trv::DocumentOutcome outcome_of(const std::filesystem::path& bid, const char* const* words) {
  trv::office::PageLocator locator(bid);
  locator.locate(true);
  trv::CheckConfig config;
  for (const char* const* w = words; *w; ++w) config.sensitive_words.push_back(trv::T(*w));
  trv::FormatChecker checker(config, std::move(locator.pages));
  trv::DocumentOutcome outcome;
  outcome.result = checker.check(bid);
  trv::assign_bookmark_names(outcome.result.violations);
  outcome.ok = true;
  outcome.page_mode = "estimate";
  outcome.report = "/标书/检查报告/bid_检查报告.html";
  outcome.marked_copy = "/标书/检查报告/bid_标记版.docx";
  outcome.audit = trv::AuditResult{};
  return outcome;
}

void write_json(benchmark::State& state, const trv::DocumentOutcome& outcome) {
  CountingBuffer sink;
  std::ostream out(&sink);
  for (auto _ : state) {
    sink.count = 0;
    trv::JsonResultWriter writer(out);
    writer.add("bid.docx", outcome);
    writer.finish();
  }
  state.counters["findings"] = static_cast<double>(outcome.result.violations.size());
  state.counters["MB"] = static_cast<double>(sink.count) / 1e6;
}

void BM_JsonOfLargeBid(benchmark::State& state) {
  static const trv::DocumentOutcome outcome =
      outcome_of(trv::bench::large_document_path(), trv::bench::large_document_words());
  write_json(state, outcome);
}
BENCHMARK(BM_JsonOfLargeBid)->Unit(benchmark::kMillisecond);

void BM_JsonOfManyFindingsBid(benchmark::State& state) {
  static const trv::DocumentOutcome outcome =
      outcome_of(trv::bench::many_findings_document_path(), trv::bench::many_findings_words());
  write_json(state, outcome);
}
BENCHMARK(BM_JsonOfManyFindingsBid)->Unit(benchmark::kMillisecond);

}  // namespace
