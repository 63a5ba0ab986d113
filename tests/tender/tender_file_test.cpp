// Tender files as users have them: the passage of format requirements found among the rest of
// a tender (.docx with a requirements table, .txt in GB18030, a PDF's text layer), bad input
// refused with a clear message, and the batch checker's --from-tender.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unicode/ucnv.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "docx/error.h"
#include "tender/tender_reader.h"
#include "tender/tender_text.h"
#include "tests/support/docx_builder.h"
#include "tests/support/program_run.h"

namespace trv::tender {
namespace {

using namespace trv::testing;
namespace fs = std::filesystem;

// The quote of the first source for `key`, or an empty string when the key was not set.
std::string source_of(const TenderSettings& s, const std::string& key) {
  for (const auto& [k, q] : s.sources)
    if (k == key) return q;
  return {};
}

// A tender whose 技术暗标 appendix sits between clauses that speak of the commercial bid's
// paper and of fonts in another sense: only the appendix is read.
fs::path write_tender(const TempDir& dir) {
  // Table rows are a label cell and a text cell; a requirement read from a row is quoted as label,
  // full-width colon, text.
  const std::string body =
      p(r("第二章 投标人须知")) + p(r("商务标应采用B5纸打印，页码连续编排。")) +
      p(r("本项目技术标采用暗标评审方式，投标人应按招标文件要求编制技术暗标，否则按废标处理。")) +
      p(r("投标人应按招标文件规定的格式编制投标文件。")) +
      p(r("附表七 技术暗标编制及装订要求")) +
      tbl(tr(tc(p(r("纸张"))) + tc(p(r("A4纸，纵向"))))) +
      tbl(tr(tc(p(r("页边距"))) + tc(p(r("左边距30mm，其余三边均为25mm"))))) +
      p(r("（1）正文字体：仿宋_GB2312，小四号；（2）行间距固定值28磅；")) +
      p(r("（3）不得设置页眉页脚及页码。")) + p(r("（4）技术暗标采用胶装方式装订。")) +
      p(r("第三章 评标办法")) + p(r("评标委员会由5人组成。")) + p(r("评审时间为1天。")) +
      p(r("开标地点另行通知。")) + p(r("联系人：张工。")) + p(r("合同文本字体、字号以签订时为准，采用黑体三号。"));
  return write_docx(dir / "招标文件.docx", body);
}

TEST(TenderFile, DocxPassageIsReadAndTheRestLeftAlone) {
  TempDir dir;
  const TenderSettings s = read_tender_file(write_tender(dir));
  EXPECT_TRUE(s.found_passage);
  EXPECT_EQ(s.config.paper_size, "A4");
  EXPECT_EQ(s.config.paper_orientation, "仅允许竖向");
  EXPECT_DOUBLE_EQ(s.config.margin_left, 3.0);
  EXPECT_DOUBLE_EQ(s.config.margin_top, 2.5);
  EXPECT_DOUBLE_EQ(s.config.margin_right, 2.5);
  EXPECT_EQ(s.config.chinese_font, "仿宋_GB2312");
  EXPECT_DOUBLE_EQ(s.config.font_size, 12.0);
  EXPECT_EQ(s.config.line_spacing, "28磅");
  EXPECT_EQ(s.config.page_number, "不允许");
  EXPECT_EQ(s.config.header_footer, "不允许");
  // The contract's "黑体三号" lies outside the passage, so no role is set.
  EXPECT_TRUE(s.config.roles.empty());
  EXPECT_EQ(source_of(s, "margin_left"), "页边距：左边距30mm，其余三边均为25mm");
  EXPECT_EQ(source_of(s, "line_spacing"), "（2）行间距固定值28磅；");
  // The commercial bid's B5 and the contract's 黑体 are outside the passage.
  EXPECT_EQ(source_of(s, "paper_size"), "纸张：A4纸，纵向");
  EXPECT_EQ(s.unhandled, std::vector<std::string>{"（4）技术暗标采用胶装方式装订。"});
}

TEST(TenderFile, TenderWithoutPassageSetsNothing) {
  TempDir dir;
  const fs::path path = write_docx(dir / "招标书.docx", p(r("第一章 招标公告")) + p(r("投标文件应用A4纸打印，字体为宋体。")) +
                                                           p(r("投标截止时间为2024年5月1日。")));
  const TenderSettings s = read_tender_file(path);
  EXPECT_FALSE(s.found_passage);
  EXPECT_TRUE(s.sources.empty());
  EXPECT_TRUE(s.unhandled.empty());
  // The A4 and 宋体 sentence is in no format passage, so the whole config stays at its defaults.
  EXPECT_TRUE(s.config == CheckConfig{});
}

// Converts with ICU; a GB18030 encoding is never longer than its UTF-8 source (a 3-byte CJK
// character becomes 2 bytes), so twice the size plus 16 is ample.
std::string gb18030(const std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out(utf8.size() * 2 + 16, '\0');
  const int32_t n = ucnv_convert("GB18030", "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                                 static_cast<int32_t>(utf8.size()), &status);
  EXPECT_FALSE(U_FAILURE(status));
  // Trims to the bytes actually written.
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TEST(TenderFile, TextFilesInUtf8AndGb18030) {
  TempDir dir;
  const std::string text = "技术标编制要求\n1.纸张规格A4\n2.正文宋体四号\n3.单倍行距\n";
  // Plain UTF-8, UTF-8 with a byte-order mark, and GB18030 must all read alike; each round
  // overwrites the same file.
  for (const std::string& bytes : {text, "\xEF\xBB\xBF" + text, gb18030(text)}) {
    const fs::path path = dir / "要求.txt";
    std::ofstream(path, std::ios::binary) << bytes;
    const TenderSettings s = read_tender_file(path);
    EXPECT_EQ(s.config.paper_size, "A4");
    EXPECT_EQ(s.config.chinese_font, "宋体");
    EXPECT_DOUBLE_EQ(s.config.font_size, 14.0);
    EXPECT_EQ(s.config.line_spacing, "单倍");
  }
}

// A one-page PDF with no text: a scan as far as the reader can tell.
void write_pdf_without_text(const fs::path& path) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  const char* const objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
      "<< /Length 18 >>\nstream\n0 0 m 100 100 l S\nendstream"};
  for (int i = 0; i < 4; ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // Five entries: the free entry 0 and the four objects.
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (std::size_t o : offsets) {
    char line[32];
    // Each entry is a fixed 20 bytes: a 10-digit offset, a space, generation 00000, a space, "n",
    // a space and a newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    pdf += line;
  }
  pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << pdf;
}

// Each bad input gets its own message; nothing crashes.
TEST(TenderFile, BadInputIsRefusedWithAMessage) {
  TempDir dir;
  std::ofstream(dir / "空.txt").flush();
  std::ofstream(dir / "空.docx").flush();
  std::ofstream(dir / "坏.pdf") << "not a pdf";
  write_pdf_without_text(dir / "扫描件.pdf");
  std::ofstream(dir / "表.xlsx") << "x";
  {
    std::ofstream big(dir / "大.txt");
  }
  // 50u << 20 is 52,428,800 bytes, well past the 16 MB limit the message names.
  fs::resize_file(dir / "大.txt", 50u << 20);
  struct BadCase {
    const char* file;
    const char* message;
  };
  const BadCase cases[] = {
      {"空.txt", "没有文字"},       {"空.docx", ""},          {"坏.pdf", "无法打开 PDF"},
      {"扫描件.pdf", "没有文字层"}, {"表.xlsx", "不支持"},     {"大.txt", "超过 16 MB"},
      {"不存在.docx", "找不到"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      read_tender_file(dir / c.file);
      ADD_FAILURE() << "read without an error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_FALSE(e.message().empty());
    }
  }
}

// Pasted text of any length without a full stop is not one long requirement: it is passed over
// (quickly), and the requirement after it is still read.
TEST(TenderFile, ARunOnTextIsPassedOver) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "页边距上下左右2.5厘米，正文小四号宋体，";
  const TenderSettings s = read_pasted_requirements(text + "\n单倍行距。");
  EXPECT_EQ(s.config.line_spacing, "单倍");
  EXPECT_EQ(s.sources.size(), 1u);
  EXPECT_TRUE(s.unhandled.empty());
}

TEST(TenderFile, PdfTextLayerIsRead) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice (soffice) not installed";
  TempDir dir;
  std::ofstream(dir / "招标.txt") << "第八章 技术暗标编制要求\n页边距上下2.5厘米，左右2.8厘米。\n正文宋体小四号，1.5倍行距。\n";
  // HOME points at the temporary folder so soffice keeps its user profile there.
  const std::string command = "cd '" + dir.path().string() +
                              "' && HOME='" + dir.path().string() +
                              "' soffice --headless --convert-to pdf 招标.txt >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 || !fs::exists(dir / "招标.pdf")) GTEST_SKIP() << "LibreOffice made no PDF";
  const TenderSettings s = read_tender_file(dir / "招标.pdf");
  EXPECT_DOUBLE_EQ(s.config.margin_top, 2.5);
  EXPECT_DOUBLE_EQ(s.config.margin_right, 2.8);
  EXPECT_DOUBLE_EQ(s.config.font_size, 12.0);
  EXPECT_EQ(s.config.line_spacing, "1.5倍");
}

TEST(TenderFile, WrappedLinesJoinAndShortLinesEndParagraphs) {
  // "页边距上下左右均" wraps onto the next line and is joined with it; the short title line and the
  // numbered line stay paragraphs of their own.
  const std::vector<Text> got = lines_to_paragraphs(
      T("技术暗标编制要求\n正文采用仿宋_GB2312小四号字，行距为固定值28磅，页边距上下左右均\n为2.5厘米。\n1.纸张A4\n"));
  const std::vector<Text> want = {T("技术暗标编制要求"),
                                  T("正文采用仿宋_GB2312小四号字，行距为固定值28磅，页边距上下左右均为2.5厘米。"),
                                  T("1.纸张A4")};
  EXPECT_EQ(got, want);
}

struct CheckerRun {
  int exit_code;
  std::string out, err;
};

CheckerRun run_checker(const std::string& args) {
  const ProgramRun run = run_built_program(TRV_BINARY_DIR, "trelvane-check", args);
  return {run.exit_code, run.out, run.err};
}

TEST(TenderBatchChecker, PrintsSettingsWithSourcesAndChecksWithThem) {
  TempDir dir;
  const std::string tender = "'" + write_tender(dir).string() + "'";
  const CheckerRun printed = run_checker("--from-tender " + tender + " --print-settings");
  ASSERT_EQ(printed.exit_code, 0) << printed.err;
  const nlohmann::json j = nlohmann::json::parse(printed.out);
  EXPECT_EQ(j["margin_left"], 3.0);
  EXPECT_EQ(j["line_spacing"], "28磅");
  EXPECT_EQ(j["page_number"], "不允许");  // written although it is the default: a source names it
  EXPECT_EQ(j["sources"]["chinese_font"], "（1）正文字体：仿宋_GB2312，小四号；");
  EXPECT_EQ(j["unhandled"], nlohmann::json::array({"（4）技术暗标采用胶装方式装订。"}));
  EXPECT_NE(printed.err.find("未能自动设置：（4）技术暗标采用胶装方式装订。"), std::string::npos) << printed.err;

  // A bid laid out to the default margins (top 2.5 cm, the others 2 cm): fine by the defaults,
  // too narrow for the tender's (left 3 cm, the others 2.5 cm).
  const fs::path bid = write_docx(dir / "bid.docx", p(r("施工方案")) +
      R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:bottom="1134" w:left="1134" w:right="1134"/></w:sectPr>)");
  auto margin_findings = [&](const std::string& settings) {
    const CheckerRun run = run_checker(settings + " --json --no-marked --estimate '" + bid.string() + "'");
    EXPECT_NE(run.exit_code, 2) << run.err;
    const nlohmann::json results = nlohmann::json::parse(run.out);
    int n = 0;
    // Counts findings of check 11 in the first file's results.
    for (const auto& v : results.at(0).at("violations")) n += v["check_id"] == 11;
    return n;
  };
  // An empty settings file leaves every setting at its default.
  std::ofstream(dir / "defaults.json") << "{}";
  EXPECT_GT(margin_findings("--from-tender " + tender), 0);
  EXPECT_EQ(margin_findings("--config '" + (dir / "defaults.json").string() + "'"), 0);

  // --print-settings without --from-tender is refused with exit code 2.
  EXPECT_EQ(run_checker("--print-settings").exit_code, 2);
  const CheckerRun missing = run_checker("--from-tender '" + (dir / "无.docx").string() + "' --print-settings");
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("找不到招标文件"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace trv::tender
