// Conversion and page location through an office suite that serves the whole run, with a
// scripted suite in place of LibreOffice.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "office/doc_converter.h"
#include "office/libreoffice_session.h"
#include "office/page_locator.h"
#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

namespace fs = std::filesystem;
using trv::testing::p;
using trv::testing::r;

// A SuiteSession that records every path it is given and rethrows a stored exception when one is
// set; otherwise it writes a marker file or replays result as its layout.
class ScriptedSuite : public SuiteSession {
 public:
  std::string name() const override { return "LibreOffice"; }

  void convert(const fs::path& source, const fs::path& target) override {
    converted.push_back(source);
    if (convert_failure) {
      // Writing part of the target before throwing lets the tests check that the converter removes
      // a half-written file.
      std::ofstream(target) << "half";  // a failure after the suite began to write
      std::rethrow_exception(convert_failure);
    }
    std::ofstream(target) << "docx";
  }

  // walked counts one step per paragraph item and one per cell of a table item. Progress is
  // reported when walked is an exact multiple of every, and once more at the end with done set; a
  // false answer throws WalkStopped. For 250 paragraphs and every = 100, the calls come at 100,
  // 200 and a final 250.
  SuiteLayout layout(const fs::path& path, int every, const WalkProgress& progress) override {
    laid_out.push_back(path);
    if (layout_failure) std::rethrow_exception(layout_failure);
    int walked = 0;
    for (const LaidItem& item : result.items) {
      walked += item.table ? static_cast<int>(item.cells.size()) : 1;
      if (walked % every == 0 && !progress(walked, false)) throw WalkStopped();
    }
    if (!progress(walked, true)) throw WalkStopped();
    return result;
  }

  // The layout that layout() returns; plain_document refills it.
  SuiteLayout result;
  std::exception_ptr convert_failure;
  std::exception_ptr layout_failure;
  std::vector<fs::path> converted;
  std::vector<fs::path> laid_out;
};

class SuiteModeTest : public ::testing::Test {
 protected:
  // A non-Windows platform that converts into the test folder, logs to log_, uses the scripted
  // suite and chooses the suite's layout; pid 4242 ends up in converted file names.
  OfficePlatform platform() {
    OfficePlatform platform;
    platform.windows = false;
    platform.temp_dir = dir_.path();
    platform.pid = 4242;
    platform.diagnostics = &log_;
    platform.suite = suite_;
    platform.suite_layout = true;
    return platform;
  }
  // n paragraphs, 40 to a page, in the .docx and in the suite's layout.
  fs::path plain_document(int n) {
    std::string body;
    // Resetting result makes each call replace the previous layout instead of adding to it.
    suite_->result = {};
    for (int i = 0; i < n; ++i) {
      body += p(r("正文" + std::to_string(i)));
      LaidItem item;
      // Paragraph i lies on page 1 + i / 40; for n = 250, paragraph 249 lies on page 7, and
      // total_pages is 1 + 249 / 40 = 7.
      item.paragraph = {1 + i / 40, from_utf8("正文" + std::to_string(i))};
      suite_->result.items.push_back(item);
    }
    suite_->result.total_pages = 1 + (n - 1) / 40;
    return trv::testing::write_docx(dir_ / "标书.docx", body);
  }

  trv::testing::TempDir dir_;
  // Shared, so the platform handed to the code under test and the test itself see the same
  // recorded calls.
  std::shared_ptr<ScriptedSuite> suite_ = std::make_shared<ScriptedSuite>();
  std::ostringstream log_;
};

// Unless the suite's layout is chosen, a run with a suite still takes its pages from the file:
// Word's saved layout where it can be trusted, else the estimate; the suite lays nothing out.
TEST_F(SuiteModeTest, WithoutTheSuitesLayoutChosenThePagesComeFromTheFile) {
  OfficePlatform chosen_not = platform();
  chosen_not.suite_layout = false;
  const std::string app = R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
                          "<Pages>2</Pages><Application>Microsoft Office Word</Application></Properties>";
  const fs::path saved = trv::testing::write_docx(dir_ / "保存.docx", p(r("甲")) + p("<w:r><w:lastRenderedPageBreak/><w:t>乙</w:t></w:r>"),
                                                  {{"docProps/app.xml", app}});
  struct Case {
    fs::path file;
    PageMode mode;
    const char* status;
  };
  // The plain file has no saved layout, so it falls to the estimate. The saved file claims Word as
  // its application, has Pages in app.xml and a rendered page break, so its saved layout is used.
  const Case cases[] = {{plain_document(250), PageMode::estimate, "使用估算页码模式"},
                        {saved, PageMode::saved, "使用Word保存的版面，页码与Word一致"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.u8string());
    PageLocator locator(c.file, chosen_not);
    // locate() reports false in both cases, since neither takes its pages from the suite.
    EXPECT_FALSE(locator.locate());
    EXPECT_EQ(locator.mode, c.mode);
    EXPECT_EQ(locator.status_message, c.status);
    EXPECT_GE(locator.pages.total, 1);
  }
  // The suite's layout was never asked for, in either case.
  EXPECT_TRUE(suite_->laid_out.empty());
}

TEST_F(SuiteModeTest, LocatesFromTheSuitesLayoutWithProgressEveryHundredParagraphs) {
  PageLocator locator(plain_document(250), platform());
  std::vector<std::string> messages;
  // Only the message, the third argument, is kept.
  locator.progress_callback = [&](int, int, const std::string& m) { messages.push_back(m); };
  EXPECT_TRUE(locator.locate());
  EXPECT_EQ(locator.mode, PageMode::layout);
  EXPECT_EQ(locator.status_message, "已连接LibreOffice，按其版面定位页码");
  EXPECT_EQ(locator.app_type, "LibreOffice");
  EXPECT_EQ(locator.pages.total, 7);
  EXPECT_EQ(locator.pages.paragraphs.at(249), 7);
  // One message at each multiple of a hundred, plus the final count.
  EXPECT_EQ(messages, (std::vector<std::string>{"正在定位页码 100/250段", "正在定位页码 200/250段",
                                                "正在定位页码 250/250段"}));
}

TEST_F(SuiteModeTest, AStopDuringTheWalkOrAFailureEndsInTheEstimate) {
  {
    PageLocator locator(plain_document(250), platform());
    int polls = 0;
    // should_stop turns true on its second poll; a poll count of exactly 2 shows that polling
    // stops once a stop is seen.
    locator.should_stop = [&] { return ++polls == 2; };
    EXPECT_FALSE(locator.locate());
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(locator.mode, PageMode::estimate);
    EXPECT_EQ(locator.status_message, "LibreOffice版面定位失败(用户中止)，使用估算页码模式");
    EXPECT_TRUE(locator.pages.blank.empty());
  }
  // A failing layout puts its own message inside the status; the three paragraphs are then
  // estimated onto one page.
  suite_->layout_failure = std::make_exception_ptr(trv::Error("LibreOffice 无法打开该文件"));
  PageLocator locator(plain_document(3), platform());
  EXPECT_FALSE(locator.locate());
  EXPECT_EQ(locator.status_message, "LibreOffice版面定位失败(LibreOffice 无法打开该文件)，使用估算页码模式");
  EXPECT_EQ(locator.pages.total, 1);
}

TEST_F(SuiteModeTest, TheFastModeNeverAsksTheSuite) {
  PageLocator locator(plain_document(3), platform());
  // force_estimate skips the suite entirely and gives its own status.
  EXPECT_FALSE(locator.locate(/*force_estimate=*/true));
  EXPECT_EQ(locator.status_message, "用户选择快速估算页码模式");
  EXPECT_TRUE(suite_->laid_out.empty());
}

TEST_F(SuiteModeTest, ConvertsIntoTheTemporaryFolderAndCleansUpAfterAFailure) {
  const fs::path input = dir_ / "技术标.wps";
  std::ofstream(input) << "wps";
  // The converted name is the stem, "_converted_" and the pid, placed in the platform's temporary
  // folder.
  const fs::path expected = dir_ / "技术标_converted_4242.docx";
  EXPECT_EQ(convert_to_docx(input, platform()), expected);
  EXPECT_EQ(suite_->converted, (std::vector<fs::path>{fs::absolute(input)}));
  EXPECT_NE(log_.str().find("[格式转换] 转换完成: " + expected.u8string()), std::string::npos);
  // Removed so that the next checks can show a failed conversion leaves nothing at this name.
  fs::remove(expected);

  // The scripted convert writes "half" and then throws; the target must be gone afterwards, and
  // the input unchanged.
  suite_->convert_failure = std::make_exception_ptr(trv::Error("LibreOffice 无法打开该文件"));
  try {
    convert_to_docx(input, platform());
    FAIL() << "no failure";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "文档转换失败：LibreOffice 无法打开该文件");
  }
  EXPECT_FALSE(fs::exists(expected));
  EXPECT_EQ(trv::testing::read_file(input), "wps");

  // An OfficeUnavailable failure gets a message saying LibreOffice is needed and suggesting a
  // manual save as .docx.
  suite_->convert_failure = std::make_exception_ptr(OfficeUnavailable("未找到 LibreOffice"));
  try {
    convert_to_docx(input, platform());
    FAIL() << "no failure";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), ".doc/.wps 格式转换需要 LibreOffice。未找到 LibreOffice\n或先将文件手动另存为 .docx 后再检查。");
  }
}

// A real LibreOffice session whose soffice path does not exist, so starting it fails.
TEST(LibreOfficeMissing, WithoutLibreOfficeConversionFailsClearlyAndPagesAreEstimated) {
  LibreOfficeSetup setup;
  setup.soffice = "/nonexistent/soffice";
  auto session = std::make_shared<LibreOfficeSession>(setup);
  trv::testing::TempDir dir;
  OfficePlatform platform = system_platform();
  platform.windows = false;
  platform.temp_dir = dir.path();
  std::ostringstream log;
  platform.diagnostics = &log;
  platform.suite = session;
  platform.suite_layout = true;

  const fs::path doc = dir / "标书.doc";
  std::ofstream(doc) << "doc";
  try {
    convert_to_docx(doc, platform);
    ADD_FAILURE() << "converted without LibreOffice";
  } catch (const ConversionError& e) {
    EXPECT_NE(std::string(e.what()).find("未找到 LibreOffice"), std::string::npos) << e.what();
  }
  PageLocator locator(trv::testing::write_docx(dir / "标书.docx", p(r("一"))), platform);
  EXPECT_FALSE(locator.locate());
  EXPECT_EQ(locator.mode, PageMode::estimate);
  EXPECT_NE(locator.status_message.find("未找到 LibreOffice"), std::string::npos);
  EXPECT_EQ(session->starts(), 1);  // tried once for the run, not for every document
}

}  // namespace
}  // namespace trv::office
