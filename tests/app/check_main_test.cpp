// The batch checker as a user runs it: exit codes, one line or one JSON object per file, and
// one file's failure never stopping the others.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "tests/support/audit_fixture.h"
#include "tests/support/docx_builder.h"
#include "tests/support/program_run.h"

namespace trv {
namespace {

using namespace trv::testing;
namespace fs = std::filesystem;

using CheckerRun = ProgramRun;

std::string quote(const std::string& s) { return shell_quote(s); }

CheckerRun run_program(const std::string& program, const std::string& args, const std::string& environment = {}) {
  return run_built_program(TRV_BINARY_DIR, program, args, environment);
}

CheckerRun run_checker(const std::string& args, const std::string& environment = {}) {
  return run_program("trelvane-check", args, environment);
}

std::string config_file(const TempDir& dir, const std::string& words_json) {
  const fs::path path = dir / "config.json";
  std::ofstream(path) << R"({"enabled_checks": [1], "sensitive_words": )" << words_json << "}";
  return quote(path.string());
}

TEST(BatchChecker, ExitCodesFollowFindingsAndFailures) {
  TempDir dir;
  const auto clean = write_docx(dir / "clean.docx", p(r("干净的段落")));
  const auto dirty = write_docx(dir / "dirty.docx", p(r("某某公司")));
  const std::string config = "--no-marked --config " + config_file(dir, R"(["某某公司"])");
  EXPECT_EQ(run_checker(config + " " + quote(clean.string())).exit_code, 0);
  EXPECT_EQ(run_checker(config + " " + quote(dirty.string())).exit_code, 1);
  const CheckerRun mixed = run_checker(config + " " + quote((dir / "missing.docx").string()) + " " + quote(dirty.string()));
  EXPECT_EQ(mixed.exit_code, 2);
  EXPECT_EQ(mixed.err.rfind("✗ missing.docx 检查出错：找不到文件", 0), 0u) << mixed.err;
  EXPECT_EQ(mixed.out.find("missing.docx"), std::string::npos) << "an error is printed once, on standard error";
  EXPECT_NE(mixed.out.find("✓ dirty.docx 完成，报警1处，页码来源：估算（未经办公软件排版，可能与Word有出入） → 检查报告/dirty_"), std::string::npos) << mixed.out;
}

TEST(BatchChecker, JsonListsEveryFileInInputOrder) {
  TempDir dir;
  const auto doc = write_docx(dir / "a.docx", p(r("前某某公司后")));
  fs::create_directories(dir / "out");
  const CheckerRun run = run_checker("--json --no-marked --out " + quote((dir / "out").string()) + " --config " +
                              config_file(dir, R"(["某某公司"])") + " " + quote(doc.string()) + " " +
                              quote((dir / "nope.docx").string()));
  EXPECT_EQ(run.exit_code, 2);
  const auto json = nlohmann::json::parse(run.out);
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0]["file"], doc.string());
  EXPECT_EQ(json[0]["ok"], true);
  EXPECT_TRUE(json[0]["error"].is_null());
  EXPECT_EQ(json[0]["total_chars"], 6);
  EXPECT_EQ(json[0]["page_mode"], "estimate");
  EXPECT_EQ(fs::path(json[0]["report"].template get<std::string>()).parent_path(), dir / "out" / fs::u8path("检查报告"));
  EXPECT_TRUE(json[0]["marked_copy"].is_null());
  EXPECT_TRUE(json[0]["marked_copy_error"].is_null());
  const auto& v = json[0]["violations"].at(0);
  EXPECT_EQ(v["check_id"], 1);
  EXPECT_EQ(v["check_name"], "敏感词检查");
  EXPECT_EQ(v["content"], "前某某公司后");
  EXPECT_EQ(v["keyword"], "某某公司");
  EXPECT_EQ(v["paragraph_index"], 0);
  EXPECT_EQ(json[1]["ok"], false);
  EXPECT_TRUE(json[1]["report"].is_null());
  EXPECT_NE(json[1]["error"].template get<std::string>().find("找不到文件"), std::string::npos);
}

TEST(BatchChecker, AnonymityAuditHasItsOwnArrayMarksAndCleanCopy) {
  TempDir dir;
  const auto doc = write_docx(
      dir / "a.docx", "",
      {{"word/document.xml", audit_document_xml(p(r("正文")) + R"(<w:sectPr><w:headerReference r:id="rH"/></w:sectPr>)")},
       {"word/_rels/document.xml.rels", rels_xml({{"rH", "header", "header1.xml"}})},
       {"word/header1.xml", w_part("hdr", p(r("某某公司")))},
       {"_rels/.rels", package_rels_with_properties()},
       {"docProps/core.xml", core_properties("<dc:creator>张三</dc:creator>")}});
  const CheckerRun run = run_checker("--json --clean-copy --config " + config_file(dir, R"(["某某公司"])") + " " +
                                     quote(doc.string()));
  EXPECT_EQ(run.exit_code, 1);  // the body is clean, the header and the properties are not
  const auto json = nlohmann::json::parse(run.out);
  // The text is the whole tree's, as it has always been printed: members in name order, two
  // spaces per level, non-ASCII characters as they are.
  EXPECT_EQ(run.out, json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  EXPECT_TRUE(json[0]["violations"].empty());
  const auto& audit = json[0]["anonymity"];
  ASSERT_EQ(audit.size(), 2u) << audit.dump();
  EXPECT_EQ(audit[0]["category"], "sensitive_word");
  EXPECT_EQ(audit[0]["place"], "页眉（第1节，默认）");
  EXPECT_EQ(audit[0]["bookmark_name"], "_TRV_A001");
  EXPECT_EQ(audit[1]["category"], "author");
  EXPECT_EQ(audit[1]["content"], "张三");

  // The header's word is marked in the marked copy, which exists for it alone.
  const std::string marked = json[0]["marked_copy"].template get<std::string>();
  EXPECT_NE(read_zip_entry(marked, "word/header1.xml").find("_TRV_A001"), std::string::npos);
  // The clean copy has no author; the report links it in its own section.
  const std::string clean = json[0]["clean_copy"].template get<std::string>();
  EXPECT_EQ(fs::path(clean).filename().u8string(), "a_清理版.docx");
  EXPECT_EQ(read_zip_entry(clean, "docProps/core.xml").find("张三"), std::string::npos);
  const std::string report = read_file(json[0]["report"].template get<std::string>());
  EXPECT_NE(report.find("<h2 id=\"anonymity\">匿名性检查</h2>"), std::string::npos);
  EXPECT_NE(report.find("打开清理版"), std::string::npos);

  // Switched off in the settings file: no audit, no array.
  { std::ofstream(dir / "off.json") << R"({"enabled_checks": [1], "anonymity_audit": false})"; }
  const CheckerRun off = run_checker("--json --no-marked --config " + quote((dir / "off.json").string()) + " " +
                                     quote(doc.string()));
  EXPECT_EQ(off.exit_code, 0);
  EXPECT_TRUE(nlohmann::json::parse(off.out)[0]["anonymity"].is_null());
}

// Before the first document: one line when check 1 has no word to look for (the run goes
// on), and a report folder that cannot take a file ends the run with nothing checked.
TEST(BatchChecker, AnEmptyWordListIsSaidAndAnUnwritableFolderStopsTheRun) {
  TempDir dir;
  const auto doc = write_docx(dir / "a.docx", p(r("华信达科技有限公司")));
  const std::string line = "提示：已启用敏感词检查，但敏感词为空，这一项不会查找任何内容（报告中显示「未设置敏感词」）\n";
  const CheckerRun empty = run_checker("--no-marked --config " + config_file(dir, "[]") + " " + quote(doc.string()));
  EXPECT_EQ(empty.exit_code, 0);
  EXPECT_EQ(empty.err.rfind(line, 0), 0u) << empty.err;
  EXPECT_EQ(empty.err.find(line, 1), std::string::npos) << "said once";
  const CheckerRun words =
      run_checker("--no-marked --config " + config_file(dir, R"(["某某公司"])") + " " + quote(doc.string()));
  EXPECT_EQ(words.err.find("敏感词为空"), std::string::npos) << words.err;

  const CheckerRun unwritable =
      run_checker("--out /proc --config " + config_file(dir, R"(["某某公司"])") + " " + quote(doc.string()));
  EXPECT_EQ(unwritable.exit_code, 2);
  EXPECT_EQ(unwritable.err.rfind("无法在文件夹「/proc」中写入检查报告（", 0), 0u) << unwritable.err;
  EXPECT_NE(unwritable.err.find("请选择其他输出目录后再开始检查。\n未进行检查。\n"), std::string::npos) << unwritable.err;
  EXPECT_EQ(unwritable.out, "");
}

TEST(BatchChecker, UsageErrorsAndUnreadableConfigExitWithTwo) {
  TempDir dir;
  const auto doc = write_docx(dir / "a.docx", p(r("x")));
  { std::ofstream(dir / "broken.json") << "{\"enabled_checks\": [1,"; }
  EXPECT_EQ(run_checker("").exit_code, 2);
  EXPECT_EQ(run_checker("--bogus " + quote(doc.string())).exit_code, 2);
  EXPECT_EQ(run_checker("--config").exit_code, 2);
  EXPECT_EQ(run_checker("--config " + quote((dir / "broken.json").string()) + " " + quote(doc.string())).exit_code, 2);
  EXPECT_EQ(run_checker("--config " + quote((dir / "none.json").string()) + " " + quote(doc.string())).exit_code, 2);
  EXPECT_FALSE(fs::exists(dir / fs::u8path("检查报告")));
}

// Each error is one Chinese line on standard error, printed once, with nothing on standard
// output: a folder given for a document, a name without extension, a broken or missing
// settings file.
TEST(BatchChecker, EveryErrorIsOneClearChineseLine) {
  TempDir dir;
  const auto doc = write_docx(dir / "a.docx", p(r("x")));
  fs::create_directories(dir / "标书");
  { std::ofstream(dir / "noext") << "x"; }
  { std::ofstream(dir / "broken.json") << "{\"enabled_checks\": [1,\n  \"font_size\": }"; }
  { std::ofstream(dir / "typo.json") << "{\"enabled_checks\": [9], \"punctuation\": \"中文标点符号\"}"; }
  const std::string broken = (dir / "broken.json").string(), none = (dir / "none.json").string();
  const std::string typo = (dir / "typo.json").string();
  { std::ofstream(dir / "a file") << "x"; }
  struct Case {
    std::string args;
    std::string line;
  };
  // A word list of its own: an empty list would add its own line.
  const std::string words = "--config " + config_file(dir, R"(["某某公司"])") + " ";
  const Case cases[] = {
      {words + quote((dir / "标书").string()), "✗ 标书 检查出错：这是一个文件夹，不是文档；请选择 .docx、.doc 或 .wps 文件"},
      {words + quote((dir / "noext").string()),
       "✗ noext 转换失败：不支持的文件格式：文件名没有扩展名，请选择 .docx、.doc 或 .wps 文件"},
      {"--config " + quote(broken) + " " + quote(doc.string()),
       "配置文件不是有效的 JSON：" + broken + "：第 2 行第 14 个字符附近有误，未进行检查。"},
      {"--config " + quote(none) + " " + quote(doc.string()), "无法读取配置文件：" + none + "：文件不存在，未进行检查。"},
      // A label the checks do not know would have switched check 9 off without a word.
      {"--config " + quote(typo) + " " + quote(doc.string()),
       "标点符号的设置「中文标点符号」无法识别，可选：中文标点、允许其他；请在窗口中重新选择并保存设置，未进行检查。"},
      {"--out " + quote((dir / "a file").string()) + " " + quote(doc.string()),
       "输出文件夹的位置已有同名文件：" + (dir / "a file").string() + "，未进行检查。"},
      // Two ways of finding the pages: the run does not pick one for the user.
      {words + "--estimate --office-layout " + quote(doc.string()), "--estimate 与 --office-layout 只能选用一个，未进行检查。"},
  };
  for (const auto& c : cases) {
    const CheckerRun run = run_checker(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.args;
    EXPECT_EQ(run.err, c.line + "\n") << c.args;
    EXPECT_EQ(run.out, "") << c.args;
  }
}

// An output folder that does not exist yet is made with its parents, and the run says where
// each file it wrote is, in full.
TEST(BatchChecker, MissingOutputFolderIsMadeAndWrittenFilesAreNamedInFull) {
  TempDir dir;
  const auto doc = write_docx(dir / "a.docx", p(r("某某公司")));
  const fs::path out = dir / "新" / "结果";
  const CheckerRun run = run_checker("--clean-copy --out " + quote(out.string()) + " --config " +
                                     config_file(dir, R"(["某某公司"])") + " " + quote(doc.string()));
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const fs::path folder = out / fs::u8path("检查报告");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(dir / fs::u8path("检查报告"))) << "nothing beside the document";
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("✓ a.docx 完成", 0), 0u) << run.out;
  for (const std::string label : {"检查报告", "标记版", "清理版"}) {
    ASSERT_TRUE(std::getline(lines, line)) << "no line for " << label << " in:\n" << run.out;
    const std::string head = "  " + label + "：";
    ASSERT_EQ(line.rfind(head, 0), 0u) << line;
    const fs::path written = fs::u8path(line.substr(head.size()));
    EXPECT_EQ(written.parent_path(), folder) << line;
    EXPECT_TRUE(fs::is_regular_file(written)) << line;
  }
}

// Every program answers --help with its usage on standard output, and an option it does not
// know with its usage on standard error, never taking it for a file or folder name.
TEST(Programs, HelpAndUnknownOptionsShowTheUsage) {
  struct Case {
    const char* program;
    bool optional;  // the benchmarks' programs are built only with the benchmark library
  };
  for (const Case c : {Case{"trelvane-check", false}, Case{"trelvane-page-eval", false},
                       Case{"trelvane-bench-documents", true}, Case{"trelvane-large-report", true}}) {
    SCOPED_TRACE(c.program);
    if (c.optional && !fs::exists(fs::path(TRV_BINARY_DIR) / c.program)) continue;
    const CheckerRun help = run_program(c.program, "--help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind(std::string("用法：") + c.program, 0), 0u) << help.out;
    const CheckerRun unknown = run_program(c.program, "--bogus");
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("--bogus"), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find(std::string("用法：") + c.program), std::string::npos) << unknown.err;
  }
}

}  // namespace
}  // namespace trv

namespace trv {
namespace {

TEST(BatchChecker, ProfileByNameFromTheSettingsFolder) {
  TempDir home, dir;
  fs::create_directories(home.path() / ".trelvane" / "profiles");
  std::ofstream(home.path() / ".trelvane" / "profiles" / fs::u8path("某某项目.json"))
      << R"({"enabled_checks": [1], "sensitive_words": ["某某公司"]})";
  const auto dirty = write_docx(dir / "dirty.docx", p(r("某某公司")));
  const std::string env = "HOME=" + quote(home.path().string()) + " ";
  auto run_with_home = [&](const std::string& args) { return run_checker(args, env); };
  const CheckerRun hit = run_with_home("--no-marked --out " + quote(dir.path().string()) + " --profile 某某项目 " +
                                       quote(dirty.string()));
  EXPECT_EQ(hit.exit_code, 1) << hit.err;
  const CheckerRun missing = run_with_home("--no-marked --profile 另一个 " + quote(dirty.string()));
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("方案「另一个」不存在：已保存的方案：某某项目"), std::string::npos) << missing.err;
  const CheckerRun both = run_with_home("--config x.json --profile 某某项目 " + quote(dirty.string()));
  EXPECT_EQ(both.exit_code, 2);
}

}  // namespace
}  // namespace trv

namespace trv {
namespace {

// The corrected copy beside the report, from the checked view or (after the marked copy used
// it) from the file again: the same fixes either way, the words left for the user.
TEST(BatchChecker, FixedCopyIsWrittenCheckedAgainAndReported) {
  TempDir dir;
  const auto doc = write_docx(dir / "a.docx", p(r("某某公司报价,见附件", R"(<w:color w:val="FF0000"/>)")));
  { std::ofstream(dir / "fix.json") << R"({"enabled_checks": [1, 4, 9], "sensitive_words": ["某某公司"]})"; }
  for (const char* marked : {"", "--no-marked "}) {
    SCOPED_TRACE(marked);
    const CheckerRun run = run_checker(std::string("--json --fixed-copy --fix-punctuation ") + marked + "--config " +
                                       quote((dir / "fix.json").string()) + " " + quote(doc.string()));
    EXPECT_EQ(run.exit_code, 1);
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(run.out, json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    const std::string fixed = json[0]["fixed_copy"].template get<std::string>();
    const std::string name = fs::u8path(fixed).filename().u8string();
    EXPECT_EQ(name.rfind("a_修正版_", 0), 0u) << name;
    EXPECT_TRUE(json[0]["fixed_copy_error"].is_null());
    EXPECT_EQ(json[0]["fixes"]["颜色"], 1);
    EXPECT_EQ(json[0]["fixes"]["标点"], 1);
    EXPECT_EQ(json[0]["fixed_remaining"], 1);  // the sensitive word is the user's to change
    const std::string main = read_zip_entry(fixed, "word/document.xml");
    EXPECT_NE(main.find("某某公司报价，见附件"), std::string::npos) << main;
    EXPECT_EQ(main.find("FF0000"), std::string::npos);
    EXPECT_EQ(main.find("highlight"), std::string::npos) << "the marked copy's marks are not in it";
    const std::string report = read_file(json[0]["report"].template get<std::string>());
    EXPECT_NE(report.find("<h2>修正记录</h2>"), std::string::npos);
    EXPECT_NE(report.find("修正后剩余报警1处"), std::string::npos);
    if (*marked == 0) {
      // The marked copy carries the same stamp and is still marked.
      const std::string marked_copy = json[0]["marked_copy"].template get<std::string>();
      EXPECT_EQ(fs::u8path(marked_copy).filename().u8string().substr(std::string("a_标记版_").size()),
                name.substr(std::string("a_修正版_").size()));
      EXPECT_NE(read_zip_entry(marked_copy, "word/document.xml").find("highlight"), std::string::npos);
    }
  }
  // Without --json the status line says what is left, and the copy is listed with the report.
  const CheckerRun plain = run_checker("--fixed-copy --config " + quote((dir / "fix.json").string()) + " " + quote(doc.string()));
  EXPECT_NE(plain.out.find("修正后剩余报警2处"), std::string::npos) << plain.out;  // the punctuation was not asked for
  EXPECT_NE(plain.out.find("  修正版："), std::string::npos) << plain.out;
}

}  // namespace
}  // namespace trv
