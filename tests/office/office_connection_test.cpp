/*
 * Checks how _create_word_app picks and drives an office suite through the fake COM office. It
 * tries Word.Application, KWPS.Application and WPS.Application in that order, attaching to a
 * running instance before creating one. A started instance is hidden, silenced and asked its
 * Build, then quit when the connection goes away; an attached one gets its Visible and
 * DisplayAlerts back instead. Failures surface as the error type the caller names as the template
 * argument.
 */
#include "office/office_connection.h"

#include <gtest/gtest.h>

#include "office/office_errors.h"
#include "tests/office/fake_office.h"
#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

using Strings = std::vector<std::string>;

using fake::FakeOffice;
using fake::FakeSuite;

// Start of the message thrown when no suite connects; the last suite's failure is appended right
// after it.
const std::string kNoSuite = "无法启动 Word 或 WPS。请确认已安装 Microsoft Word 或 WPS Office。\n最后错误: ";

// The connection lives only inside this call, so by return the fake has seen it quit or restore
// what it touched.
std::string connect_name(FakeOffice& office) {
  auto connection = _create_word_app<PageLocationError>(office.platform());
  return connection->name();
}

TEST(CreateWordApp, ReportsTheFirstSuiteThatStarts) {
  struct Case {
    const char* name;
    std::vector<std::string> registered;
    std::string reported;
  };
  // Registration order in the fake does not matter: the first class tried that exists wins, so
  // registering all three still gives Word.
  const Case cases[] = {
      {"Word first", {"Word.Application", "KWPS.Application", "WPS.Application"}, "Microsoft Word"},
      {"only WPS Office", {"KWPS.Application", "WPS.Application"}, "WPS Office"},
      {"only the older WPS class", {"WPS.Application"}, "WPS Office(兼容)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOffice office;
    // Indexing alone adds a default suite under that class name, which is enough for it to start.
    for (const auto& prog_id : c.registered) office.suites[prog_id];
    EXPECT_EQ(connect_name(office), c.reported);
    EXPECT_EQ(office.problems(), Strings{});
  }
}

// The log of a first run on a user's machine must say which suite and version laid the pages
// out; a suite that will not tell its version is still used, under its name alone.
TEST(CreateWordApp, DescribesTheSuiteWithTheVersionItReports) {
  struct Case {
    const char* name;
    std::string prog_id;
    bool running;
    bool build_refused;
    std::string description;
  };
  // Only the WPS suite gets a build set here; the Word version comes from the fake's default, and
  // a refused Build leaves the bare name.
  const Case cases[] = {
      {"Word started", "Word.Application", false, false, "Microsoft Word 16.0.17328.20162"},
      {"WPS already running", "KWPS.Application", true, false, "WPS Office 12.1.0.16412"},
      {"Build refused", "Word.Application", false, true, "Microsoft Word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeOffice office;
    FakeSuite& suite = office.suites[c.prog_id];
    suite.running = c.running;
    if (c.prog_id == "KWPS.Application") suite.build = "12.1.0.16412";
    if (c.build_refused) suite.failing = {"Build"};
    {
      // The inner scope ends the connection before problems() is read, so the quit is part of what
      // is checked.
      auto connection = _create_word_app<PageLocationError>(office.platform());
      EXPECT_EQ(connection->description(), c.description);
    }
    EXPECT_EQ(office.problems(), Strings{});
  }
}

TEST(CreateWordApp, StartsHiddenAndSilentAndQuitsWhatItStarted) {
  FakeOffice office;
  office.suites["Word.Application"];
  {
    auto connection = _create_word_app<ConversionError>(office.platform());
    EXPECT_FALSE(connection->attached());
  }
  // Order matters: attach is tried before create, and the instance is hidden and silenced before
  // Build is read. Quit comes after the scope closes, since this instance was created here.
  EXPECT_EQ(office.significant_calls(), (Strings{"attach Word.Application", "create Word.Application", "Word.Application.Visible=false",
                          "Word.Application.DisplayAlerts=0", "Word.Application.Build", "Word.Application.Quit()"}));
  EXPECT_EQ(office.problems(), Strings{});
}

TEST(CreateWordApp, GoesOnToWpsWhenWordRefusesVisibleAndQuitsTheWordItStarted) {
  FakeOffice office;
  // Word is created but refuses Visible=false; it must still be quit before WPS is tried, as the
  // calls below check.
  office.suites["Word.Application"].failing = {"Visible"};
  office.suites["KWPS.Application"];
  EXPECT_EQ(connect_name(office), "WPS Office");
  EXPECT_EQ(office.calls_starting("Word.Application"), (Strings{"Word.Application.Visible=false", "Word.Application.Quit()"}));
  EXPECT_EQ(office.problems(), Strings{});
}

TEST(CreateWordApp, WithoutAnySuiteNamesTheLastFailure) {
  FakeOffice office;
  try {
    _create_word_app<PageLocationError>(office.platform());
    FAIL() << "no suite should connect";
  } catch (const PageLocationError& e) {
    // With nothing registered, all three classes fail both attach and create, and the message
    // names only the last, WPS.Application, with its COM code.
    EXPECT_EQ(std::string(e.what()), kNoSuite + "无法启动 WPS.Application：无效的类字符串 (0x800401F3)");
  }
  EXPECT_EQ(office.calls, (Strings{"attach Word.Application", "create Word.Application",
                                        "attach KWPS.Application", "create KWPS.Application",
                                        "attach WPS.Application", "create WPS.Application"}));
}

TEST(CreateWordApp, FailsWithTheCallersErrorType) {
  FakeOffice office;
  // Off Windows the call throws before touching the fake at all, which the empty call list checks.
  EXPECT_THROW(_create_word_app<ConversionError>(office.platform(nullptr, /*windows=*/false)), ConversionError);
  try {
    _create_word_app<ConversionError>(office.platform(nullptr, /*windows=*/false));
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "非Windows系统");
  }
  EXPECT_EQ(office.calls, Strings{});
}

TEST(CreateWordApp, NamesTheComClientWhenItCannotBeLoaded) {
  OfficePlatform platform;
  platform.windows = true;
  // A backend that cannot be built stands for a COM client that will not load; the wrapped message
  // must still carry the inner detail and a repair hint.
  platform.make_backend = []() -> std::unique_ptr<AutomationBackend> {
    throw AutomationError("CoInitializeEx 失败", "内存不足 (0x8007000E)");
  };
  try {
    _create_word_app<PageLocationError>(platform);
    FAIL();
  } catch (const PageLocationError& e) {
    EXPECT_NE(std::string(e.what()).find("COM 自动化组件（ole32.dll / oleaut32.dll）"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("内存不足"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("sfc /scannow"), std::string::npos);
  }
}

TEST(CreateWordApp, GivesAnAttachedInstanceBackAsItWasFound) {
  FakeOffice office;
  auto& word = office.suites["Word.Application"];
  word.running = true;
  word.visible = true;
  word.display_alerts = -1;
  {
    auto connection = _create_word_app<PageLocationError>(office.platform());
    EXPECT_TRUE(connection->attached());
    const auto* instance = office.user_instance("Word.Application");
    EXPECT_FALSE(instance->visible);  // hidden while in use
    EXPECT_EQ(instance->display_alerts, 0);
  }
  // The user's settings are read first and written back in reverse order at the end, with no Quit,
  // because this instance was running before.
  EXPECT_EQ(office.significant_calls(), (Strings{"attach Word.Application", "Word.Application.Visible", "Word.Application.DisplayAlerts",
                          "Word.Application.Visible=false", "Word.Application.DisplayAlerts=0", "Word.Application.Build",
                          "Word.Application.DisplayAlerts=-1", "Word.Application.Visible=true"}));
  EXPECT_EQ(office.problems(), Strings{});  // not quit, settings back
}

TEST(CreateWordApp, LeavesAnAttachedInstanceThatRefusesAsItWas) {
  FakeOffice office;
  auto& word = office.suites["Word.Application"];
  word.running = true;
  // An attached Word that refuses DisplayAlerts is passed over for WPS but never quit, since it
  // was already running.
  word.failing = {"DisplayAlerts"};
  office.suites["KWPS.Application"];
  EXPECT_EQ(connect_name(office), "WPS Office");
  EXPECT_EQ(office.calls_starting("Word.Application.Quit"), Strings{});
  EXPECT_EQ(office.problems(), Strings{});
}

TEST(OfficeConnection, LeavesADocumentTheUserHasOpenInAnAttachedInstance) {
  trv::testing::TempDir dir;
  const std::string path = (dir.path() / "标书.docx").u8string();
  std::ofstream(dir.path() / "标书.docx") << "x";
  FakeOffice office;
  auto& word = office.suites["Word.Application"];
  word.running = true;
  // The path listed as open in the running Word equals the one opened below, so open_document
  // refuses it and finish() must close nothing.
  word.user_documents = {path};
  auto connection = _create_word_app<PageLocationError>(office.platform());
  try {
    connection->open_document(std::filesystem::u8path(path));
    FAIL() << "the user's document must not be taken over";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.message(), "文档已在Microsoft Word中打开");
  }
  connection->finish();
  EXPECT_EQ(office.calls_starting("Document.Close"), Strings{});
  EXPECT_EQ(office.problems(), Strings{});
}

}  // namespace
}  // namespace trv::office
