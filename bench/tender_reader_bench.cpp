// Reading a 200-page tender's format requirements: the whole .docx opened and its passages
// found and read (the figure that must stay under a second of CPU), and the reading alone.
//   build/trelvane-bench --benchmark_filter=Tender
#include <benchmark/benchmark.h>

#include "tender/tender_reader.h"
#include "tender/tender_text.h"
#include "tests/support/docx_builder.h"

namespace {

using namespace trv::testing;

// About 200 pages: 6000 paragraphs of tender prose (≈ 400 000 characters) that mention the
// technical bid often, with the requirements appendix in the middle.
const std::filesystem::path& tender_200_pages() {
  static TempDir dir;
  static const std::filesystem::path path = [] {
    std::string body;
    const std::string prose =
        "投标人应当按照招标文件的要求编制投标文件，技术标采用暗标评审，商务标与技术标分别密封，"
        "评标委员会按照评标办法对投标文件进行评审，投标人须对其提交资料的真实性负责。";
    for (int i = 0; i < 6000; ++i) {
      if (i == 3000) {
        body += p(r("附表七 技术暗标编制及装订要求"));
        body += tbl(tr(tc(p(r("纸张"))) + tc(p(r("A4纸，纵向")))));
        body += p(r("页边距：上、下2.5厘米，左、右2.8厘米；正文字体：仿宋_GB2312，小四号；行间距固定值28磅。"));
        body += p(r("一级标题黑体三号加粗，二级标题黑体四号；不得设置页眉页脚及页码；技术暗标采用胶装。"));
      }
      body += p(r(std::to_string(i) + "." + prose));
    }
    return write_docx(dir / "tender.docx", body);
  }();
  return path;
}

void BM_TenderReadDocx200Pages(benchmark::State& state) {
  std::size_t set = 0;
  for (auto _ : state) set += trv::tender::read_tender_file(tender_200_pages()).sources.size();
  if (set == 0) state.SkipWithError("the appendix was not read");
}
BENCHMARK(BM_TenderReadDocx200Pages)->Unit(benchmark::kMillisecond);

void BM_TenderReadParagraphs200Pages(benchmark::State& state) {
  const auto paragraphs = trv::tender::docx_paragraphs(tender_200_pages());
  std::size_t set = 0;
  for (auto _ : state) set += trv::tender::read_tender_paragraphs(paragraphs).sources.size();
  if (set == 0) state.SkipWithError("the appendix was not read");
}
BENCHMARK(BM_TenderReadParagraphs200Pages)->Unit(benchmark::kMillisecond);

}  // namespace
