/*
 * Tests the settings file and named profiles: writing a CheckConfig as JSON text in one fixed
 * layout, saving and loading it back, and the default place under the home folder. Loading is
 * checked three ways. The lenient loader falls back to defaults, the strict loader throws an Error
 * naming the problem, and the keeping-broken loader moves an unreadable file aside. Tests that
 * call config_dir, default_config_file or the profile functions first build a TemporaryHome. It
 * points the home variable at a temporary folder, so every path they compute lands there while it
 * lives.
 */
#include "app/core/config.h"
#include "app/core/profiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include "docx/error.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

#ifdef _WIN32
// Windows takes the home folder from USERPROFILE and other systems from HOME, so the test swaps
// whichever one config_dir reads on this platform.
const char* const kHomeVariable = "USERPROFILE";
#else
const char* const kHomeVariable = "HOME";
#endif

// Points the home folder at a temporary folder for one test and restores it afterwards.
class TemporaryHome {
 public:
  // The old value is saved before it is overwritten, so the destructor can put it back; when the
  // variable was unset, old_ stays empty.
  TemporaryHome() {
    if (const char* old = std::getenv(kHomeVariable)) old_ = old;
    set(dir_.path().u8string().c_str());
  }
  // Restores the saved value or, if there was none, removes the variable, so later tests see the
  // home they started with.
  ~TemporaryHome() { old_ ? set(old_->c_str()) : unset(); }
  const fs::path& path() const { return dir_.path(); }

 private:
  // The third argument 1 makes setenv replace a value that is already there.
  static void set(const char* value) {
#ifdef _WIN32
    _putenv_s(kHomeVariable, value);
#else
    ::setenv(kHomeVariable, value, 1);
#endif
  }
  static void unset() {
#ifdef _WIN32
    // On Windows, setting a variable to the empty string with _putenv_s removes it.
    _putenv_s(kHomeVariable, "");
#else
    ::unsetenv(kHomeVariable);
#endif
  }
  // The destructor body restores the variable before dir_ is destroyed, so the home never points
  // at a folder already deleted.
  TempDir dir_;
  std::optional<std::string> old_;
};

// On Windows each "\n" gets a "\r" before it, so "a\nb" becomes "a\r\nb". The first test shows
// that config_to_json writes these line ends there.
std::string platform_lines(std::string text) {
#ifdef _WIN32
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
#else
  return text;
#endif
}

void write_text(const fs::path& path, const std::string& text) {
  // Binary mode writes the bytes exactly, with no line-end translation, so cases such as a
  // byte-order mark or a cut-off file reach the loader unchanged.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The defaults' exact text: a two-space indent, one check number per line, and fractional fields
// with a point (14.0, 2.0). anonymity_audit comes last, and there is no newline after the closing
// brace.
const char* const kDefaultsText =
    "{\n"
    "  \"enabled_checks\": [\n"
    "    1,\n    2,\n    3,\n    4,\n    5,\n    6,\n    7,\n    8,\n    9,\n"
    "    10,\n    11,\n    12,\n    13,\n    14,\n    15,\n    16,\n    17,\n    18\n"
    "  ],\n"
    "  \"sensitive_words\": [],\n"
    "  \"paper_size\": \"A4\",\n"
    "  \"paper_orientation\": \"仅允许竖向\",\n"
    "  \"text_color\": \"黑色\",\n"
    "  \"blank_page\": \"不允许\",\n"
    "  \"chinese_font\": \"宋体\",\n"
    "  \"english_font\": \"Times New Roman\",\n"
    "  \"font_size\": 14.0,\n"
    "  \"punctuation\": \"中文标点\",\n"
    "  \"chart_start_page\": 0,\n"
    "  \"chart_end_page\": 0,\n"
    "  \"margin_top\": 2.5,\n"
    "  \"margin_bottom\": 2.0,\n"
    "  \"margin_left\": 2.0,\n"
    "  \"margin_right\": 2.0,\n"
    "  \"line_spacing\": \"30磅\",\n"
    "  \"anonymity_audit\": true\n"
    "}";

TEST(ConfigFile, DefaultsAreWrittenInTheExactLayout) {
  EXPECT_EQ(config_to_json(CheckConfig{}), platform_lines(kDefaultsText));
}

TEST(ConfigFile, ValuesAreWrittenAsJson) {
  CheckConfig c;
  // Given out of order, the numbers are written sorted as 1, 3, 17.
  c.enabled_checks = {17, 3, 1};
  // A quote and a backslash are escaped, a newline and a tab are written as \n and \t, and a
  // character outside the Basic Multilingual Plane is written as it is.
  c.sensitive_words = {T("甲公司"), T("引号\"与\\反斜杠"), T("换行\n制表\t"), T("𠀀")};
  c.font_size = 10.5;
  c.margin_top = 0.1;
  // 1e20 is written in full digits with ".0", not in exponent form; 3 becomes "3.0".
  c.margin_left = 1e20;
  c.margin_right = 3;
  c.chart_start_page = -3;
  c.line_spacing = "28.0磅";
  const std::string text = config_to_json(c);
  for (const char* line : {
           "{\n  \"enabled_checks\": [\n    1,\n    3,\n    17\n  ],\n",
           "  \"sensitive_words\": [\n    \"甲公司\",\n    \"引号\\\"与\\\\反斜杠\",\n    \"换行\\n制表\\t\",\n"
           "    \"𠀀\"\n  ],\n",
           "  \"font_size\": 10.5,\n",
           "  \"chart_start_page\": -3,\n",
           "  \"margin_top\": 0.1,\n",
           "  \"margin_left\": 100000000000000000000.0,\n",
           "  \"margin_right\": 3.0,\n",
           "  \"line_spacing\": \"28.0磅\",\n",
       })
    EXPECT_NE(text.find(platform_lines(line)), std::string::npos) << line;
  // The text ends on the brace: no newline follows.
  EXPECT_EQ(text.back(), '}');
}

TEST(ConfigFile, SaveAndLoadRoundTrip) {
  // Each change is applied to fresh defaults; the first, empty one checks the defaults themselves.
  std::vector<std::function<void(CheckConfig&)>> changes = {
      [](CheckConfig&) {},
      [](CheckConfig& c) {
        c.enabled_checks = {1, 5, 18};
        c.sensitive_words = {T("甲公司"), T(""), T("A&B \"集团\"\\"), T("\x01控制"), T("𠀀😀")};
      },
      [](CheckConfig& c) {
        c.enabled_checks.clear();
        c.paper_size = "B5";
        c.paper_orientation = "允许存在横向";
        c.text_color = "允许其他颜色";
        c.blank_page = "允许";
        c.chinese_font = "方正小标宋简体";
        c.english_font = "Arial";
        c.punctuation = "允许其他";
        c.line_spacing = "1.15倍";
        c.anonymity_audit = false;
      },
      [](CheckConfig& c) {
        c.font_size = 10.5;
        c.chart_start_page = 3;
        c.chart_end_page = 120;
        c.margin_top = 2.54;
        // 0.1 + 0.2 is 0.30000000000000004, so the writer needs enough digits for the reader to
        // get the same double back.
        c.margin_bottom = 0.1 + 0.2;  // not a short decimal: must still read back exactly
        c.margin_left = 1.0 / 3.0;
        c.margin_right = 1e-7;
      },
  };
  TempDir dir;
  // The folder "配置" does not exist yet; the first save makes it.
  const fs::path file = dir / "配置" / "config.json";
  for (std::size_t i = 0; i < changes.size(); ++i) {
    CheckConfig c;
    changes[i](c);
    save_config(c, file);
    // The lenient and strict loaders must both give back a config equal to the one saved.
    EXPECT_TRUE(load_config(file) == c) << "case " << i << "\n" << testing::read_file(file);
    EXPECT_TRUE(load_config_strict(file) == c) << "case " << i;
  }
}

TEST(ConfigFile, SavingTwiceWritesIdenticalFilesAndLeavesNoTemporaryFile) {
  TempDir dir;
  CheckConfig c;
  c.sensitive_words = {T("甲公司")};
  const fs::path file = dir / "config.json";
  save_config(c, file);
  const std::string first = testing::read_file(file);
  save_config(c, file);
  EXPECT_EQ(testing::read_file(file), first);
  // Exactly one entry in the folder: saving leaves no temporary file beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ConfigFile, DefaultPlaceIsInTheHomeFolder) {
  TemporaryHome home;
  EXPECT_EQ(config_dir(), home.path() / ".trelvane");
  EXPECT_EQ(default_config_file(), home.path() / ".trelvane" / "default_config.json");

  // No file yet: the defaults, and loading creates nothing.
  EXPECT_TRUE(load_config() == CheckConfig{});
  // Loading with no file returns the defaults and creates no folder.
  EXPECT_FALSE(fs::exists(config_dir()));

  CheckConfig c;
  c.paper_size = "A3";
  save_config(c);
  EXPECT_TRUE(fs::is_directory(home.path() / ".trelvane"));
  // The saved file holds exactly the text config_to_json produces.
  EXPECT_EQ(testing::read_file(default_config_file()), config_to_json(c));
  EXPECT_EQ(load_config().paper_size, "A3");

  // Calling this when the folder already exists must not throw.
  ensure_config_dir();  // already there: nothing to do, no error
  fs::remove(default_config_file());
  EXPECT_TRUE(load_config() == CheckConfig{});
}

TEST(ConfigFile, LoadingRules) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void(CheckConfig&)> expected;  // applied to the defaults
  };
  // Every case starts from the defaults. A broken file gives the defaults whole: even
  // "paper_size": "A3" before the cut in the cut-off case is not taken. A field of the wrong type
  // keeps its default while the other fields are taken. A fraction in enabled_checks drops the
  // whole list, [3, 1, 3] becomes {1, 3}, sensitive words keep their order and duplicates, and a
  // leading byte-order mark is skipped.
  const std::vector<Case> cases = {
      {"only font_size", R"({"font_size": 12.0})", [](CheckConfig& c) { c.font_size = 12.0; }},
      {"unknown key", R"({"colour_of_cover": "蓝", "paper_size": "A3"})", [](CheckConfig& c) { c.paper_size = "A3"; }},
      {"cut off", "{\n  \"paper_size\": \"A3\",\n  \"font_size\": 1", [](CheckConfig&) {}},
      {"duplicates collapse", R"({"enabled_checks": [3, 1, 3]})", [](CheckConfig& c) { c.enabled_checks = {1, 3}; }},
      {"empty lists", R"({"enabled_checks": [], "sensitive_words": []})",
       [](CheckConfig& c) { c.enabled_checks.clear(); }},
      {"old seventeen-check numbers kept as they are", R"({"enabled_checks": [1, 2, 17]})",
       [](CheckConfig& c) { c.enabled_checks = {1, 2, 17}; }},
      {"words in order", R"({"sensitive_words": ["乙", "甲", "乙"]})",
       [](CheckConfig& c) { c.sensitive_words = {T("乙"), T("甲"), T("乙")}; }},
      {"whole numbers for fractions", R"({"font_size": 12, "margin_top": 3})",
       [](CheckConfig& c) {
         // A whole number in the file is accepted for a fractional field.
         c.font_size = 12.0;
         c.margin_top = 3.0;
       }},
      {"integral page as float", R"({"chart_start_page": 3.0})", [](CheckConfig& c) { c.chart_start_page = 3; }},
      {"byte-order mark", "\xEF\xBB\xBF{\"paper_size\": \"A5\"}", [](CheckConfig& c) { c.paper_size = "A5"; }},
      // Broken files: nothing from the file is used.
      {"top level is a list", R"([{"paper_size": "A3"}])", [](CheckConfig&) {}},
      {"enabled_checks not a list", R"({"paper_size": "A3", "enabled_checks": "1,2"})", [](CheckConfig&) {}},
      {"not UTF-8", "{\"paper_size\": \"A3\", \"chinese_font\": \"\xCB\xCE\xCC\xE5\"}", [](CheckConfig&) {}},
      {"empty file", "", [](CheckConfig&) {}},
      // Wrong types: that field keeps its default, the others are taken.
      {"string for a number", R"({"font_size": "12", "paper_size": "A3"})",
       [](CheckConfig& c) { c.paper_size = "A3"; }},
      {"numbers as strings in enabled_checks", R"({"enabled_checks": ["1", "2"], "paper_size": "A3"})",
       [](CheckConfig& c) { c.paper_size = "A3"; }},
      {"fraction in enabled_checks", R"({"enabled_checks": [1, 2.5]})", [](CheckConfig&) {}},
      {"words not a list", R"({"sensitive_words": "甲公司", "blank_page": "允许"})",
       [](CheckConfig& c) { c.blank_page = "允许"; }},
      {"a word that is no string", R"({"sensitive_words": ["甲", 3]})", [](CheckConfig&) {}},
      {"fractional page", R"({"chart_start_page": 2.5, "chart_end_page": 9})",
       [](CheckConfig& c) { c.chart_end_page = 9; }},
      {"page out of range", R"({"chart_end_page": 1e12})", [](CheckConfig&) {}},
      {"boolean and null", R"({"chart_start_page": true, "margin_top": null, "line_spacing": 30})",
       [](CheckConfig&) {}},
      {"number for a string", R"({"paper_size": 4, "text_color": "允许其他颜色"})",
       [](CheckConfig& c) { c.text_color = "允许其他颜色"; }},
      // The anonymity audit's switch: an older file without it keeps the audit on.
      {"audit switched off", R"({"anonymity_audit": false})", [](CheckConfig& c) { c.anonymity_audit = false; }},
      {"audit switch not a boolean", R"({"anonymity_audit": 0, "paper_size": "A3"})",
       [](CheckConfig& c) { c.paper_size = "A3"; }},
  };
  TempDir dir;
  const fs::path file = dir / "config.json";
  // The same file is overwritten for each case, so every case reads only its own text.
  for (const auto& c : cases) {
    write_text(file, c.text);
    CheckConfig expected;
    c.expected(expected);
    EXPECT_TRUE(load_config(file) == expected) << c.name;
  }
}

TEST(ConfigFile, HandEditedWholeNumberMarginsStayWithoutAPoint) {
  TempDir dir;
  const auto path = dir / "c.json";
  { std::ofstream(path) << R"({"margin_top": 3, "margin_left": 2.0})"; }
  const CheckConfig loaded = load_config(path);
  EXPECT_EQ(loaded.margin_top, 3.0);
  // whole_number_members records which fractional fields had no point in the file: margin_top
  // ("3") does, margin_left ("2.0") does not. It lets each be written back as it was read.
  EXPECT_EQ(loaded.whole_number_members, (std::set<std::string>{"margin_top"}));
  const std::string text = config_to_json(loaded);
  EXPECT_NE(text.find("\"margin_top\": 3,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"margin_left\": 2.0,"), std::string::npos) << text;
}

TEST(ConfigFile, NonFiniteNumbersAreWrittenAsNullAndReadBackAsDefaults) {
  TempDir dir;
  CheckConfig c;
  // NaN and infinity cannot be JSON numbers, so they are written as null. Null then fails the type
  // check on reading, and those fields return to 14.0 and 2.5 while paper_size is still taken.
  c.font_size = std::numeric_limits<double>::quiet_NaN();
  c.margin_top = std::numeric_limits<double>::infinity();
  c.paper_size = "A3";
  const fs::path file = dir / "config.json";
  save_config(c, file);
  EXPECT_NE(testing::read_file(file).find(platform_lines("  \"font_size\": null,\n")), std::string::npos);
  const CheckConfig back = load_config(file);
  EXPECT_EQ(back.font_size, 14.0);
  EXPECT_EQ(back.margin_top, 2.5);
  EXPECT_EQ(back.paper_size, "A3");
}

TEST(ConfigFile, StrictLoadingNamesTheProblem) {
  struct Case {
    const char* text;  // null: no file
    const char* message_start;
  };
  // Each strict message is a fixed prefix followed by the file's path: a missing file, broken
  // JSON, a top level that is not an object, and enabled_checks that is not a list.
  const Case cases[] = {
      {nullptr, "无法读取配置文件："},
      {"{\"paper_size\": ", "配置文件不是有效的 JSON："},
      {"[1, 2]", "配置文件的内容不是 JSON 对象："},
      {R"({"enabled_checks": 5})", "配置文件中的 enabled_checks 不是列表："},
  };
  TempDir dir;
  const fs::path file = dir / "config.json";
  for (const auto& c : cases) {
    // The file is removed first, so the case with no text really has no file.
    fs::remove(file);
    if (c.text) write_text(file, c.text);
    try {
      load_config_strict(file);
      ADD_FAILURE() << "expected trv::Error for " << (c.text ? c.text : "(missing)");
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), std::string(c.message_start) + file.u8string()) << e.what();
    }
    // Where the strict loader throws, the lenient one gives the defaults for the same file.
    EXPECT_TRUE(load_config(file) == CheckConfig{});
  }
  // A folder passed as the file makes the strict loader throw.
  EXPECT_THROW(load_config_strict(dir.path()), Error);
}

TEST(ConfigFile, SaveFailuresThrowAndKeepTheOldFile) {
  TempDir dir;
  // The target's folder is a file.
  write_text(dir / "占位", "x");
  try {
    // The parent "占位" is a file, so making the folder fails before anything is written.
    save_config(CheckConfig{}, dir / "占位" / "config.json");
    FAIL() << "expected trv::Error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message().rfind("无法创建配置文件夹：", 0), 0u) << e.what();
  }
  // The target is a folder: the write fails and the folder stays as it was.
  fs::create_directories(dir / "folder.json" / "inside");
  try {
    save_config(CheckConfig{}, dir / "folder.json");
    FAIL() << "expected trv::Error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "无法保存配置文件：" + (dir / "folder.json").u8string());
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder.json" / "inside"));
  // Only "占位" and "folder.json" remain: the failed save left no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// An unreadable settings file is kept beside itself under a name of its own before the
// defaults are used, so that the next save cannot overwrite what the user had; a readable or
// missing file is left where it is.
TEST(ConfigFile, AnUnreadableFileIsMovedAsideBeforeTheDefaultsAreUsed) {
  TemporaryHome home;
  ensure_config_dir();
  const fs::path file = default_config_file();
  // A missing file is not broken, so there is nothing to report.
  EXPECT_TRUE(load_config_keeping_broken().notice.empty()) << "no file: nothing to say";

  std::vector<fs::path> kept;
  // A cut-off object and a top level that is a list both count as unreadable.
  for (const char* broken : {"{\"font_size\": 12.0,", "[1, 2]"}) {
    write_text(file, broken);
    const LoadedConfig loaded = load_config_keeping_broken();
    EXPECT_EQ(loaded.config, CheckConfig{});
    ASSERT_TRUE(loaded.set_aside) << broken;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(loaded.set_aside->parent_path(), config_dir());
    // The file is moved within the settings folder to a name starting
    // "default_config.json.broken-". Its bytes are unchanged, and the notice names it, so the user
    // can find it.
    EXPECT_EQ(loaded.set_aside->filename().u8string().rfind("default_config.json.broken-", 0), 0u);
    EXPECT_EQ(testing::read_file(*loaded.set_aside), broken);
    EXPECT_NE(loaded.notice.find(loaded.set_aside->filename().u8string()), std::string::npos) << loaded.notice;
    kept.push_back(*loaded.set_aside);
  }
  // Each broken file gets its own name, so a second one cannot overwrite the first kept copy.
  EXPECT_NE(kept[0], kept[1]) << "a second broken file does not replace the first";
  EXPECT_TRUE(fs::exists(kept[0]));

  // A readable file stays in place, with no notice and nothing set aside.
  write_text(file, "{\"font_size\": 12.0}");
  const LoadedConfig good = load_config_keeping_broken();
  EXPECT_EQ(good.config.font_size, 12.0);
  EXPECT_TRUE(good.notice.empty());
  EXPECT_FALSE(good.set_aside);
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace trv

namespace trv {
namespace {

TEST(ConfigFile, RolesAndLayoutRulesRoundTripAndAreWrittenOnlyWhenSet) {
  TempDir dir;
  CheckConfig config;
  config.roles["heading1"] = RoleRequirements{"黑体", std::nullopt, {16.0}, "允许", std::nullopt, std::nullopt, {"居中"}, 0.0};
  config.roles["table"].font_sizes = {10.5, 12.0};
  config.roles["body"].alignments = {"左对齐", "两端对齐"};
  config.header_footer = "仅页码";
  config.page_number = "必须";
  config.page_number_position = "底端居中";
  const fs::path path = dir / "c.json";
  save_config(config, path);
  const std::string text = testing::read_file(path);
  EXPECT_NE(text.find("\"header_footer\": \"仅页码\""), std::string::npos) << text;
  // A role's list of font sizes is written on one line as [10.5, 12.0].
  EXPECT_NE(text.find("\"font_size\": [10.5, 12.0]"), std::string::npos) << text;
  EXPECT_EQ(text.find("\"pictures\""), std::string::npos) << "a rule left at its default is not written";
  EXPECT_EQ(load_config_strict(path), config);
  // Saving a loaded config again writes the same bytes, so the layout is stable across a round
  // trip.
  save_config(load_config_strict(path), dir / "again.json");
  EXPECT_EQ(testing::read_file(dir / "again.json"), text);

  // A file without them is written as it always was.
  EXPECT_EQ(config_to_json(CheckConfig{}).find("roles"), std::string::npos);
}

TEST(ConfigFile, RoleMembersOfTheWrongTypeAreLeftOutAndTheBodysFontsAreTheTopLevelOnes) {
  TempDir dir;
  std::ofstream(dir / "c.json") << R"({"roles": {"heading1": {"chinese_font": 3, "font_size": "三号", "bold": "允许"},
      "body": {"chinese_font": "仿宋_GB2312", "font_size": 12, "alignment": "两端对齐"}, "chapter": {"bold": "必须"},
      "heading2": {"font_size": [16, "x"]}}, "tables": "允许"})";
  // For the body role, a valid font or size goes to the top-level chinese_font and font_size, and
  // the role's own member stays unset.
  const CheckConfig config = load_config_strict(dir / "c.json");
  EXPECT_EQ(config.chinese_font, "仿宋_GB2312");
  EXPECT_EQ(config.font_size, 12.0);
  ASSERT_EQ(config.roles.count("heading1"), 1u);
  // heading1's wrong-typed font and size are left out, but its valid bold value keeps the role.
  EXPECT_FALSE(config.roles.at("heading1").chinese_font);
  EXPECT_TRUE(config.roles.at("heading1").font_sizes.empty());
  EXPECT_EQ(config.roles.at("heading1").bold, std::optional<std::string>("允许"));
  EXPECT_EQ(config.roles.at("body").alignments, std::vector<std::string>{"两端对齐"});
  EXPECT_FALSE(config.roles.at("body").chinese_font);
  // heading2's only member is a list holding a non-number, so the role is not kept at all;
  // "chapter" is not kept either.
  EXPECT_EQ(config.roles.count("heading2"), 0u);
  EXPECT_EQ(config.roles.count("chapter"), 0u);
  EXPECT_EQ(config.tables, "允许");
}

}  // namespace
}  // namespace trv

namespace trv {
namespace {

TEST(Profiles, SavedSideBySideListedImportedAndExportedWithoutReplacingAFile) {
  TemporaryHome home;
  CheckConfig first, second;
  first.chinese_font = "仿宋_GB2312";
  second.roles["heading1"].chinese_font = "黑体";
  save_profile("某市政道路工程", first);
  save_profile("A 标段", second);
  // Profiles are listed sorted by name: "A 标段" comes before "某市政道路工程".
  EXPECT_EQ(list_profiles(), (std::vector<std::string>{"A 标段", "某市政道路工程"}));
  EXPECT_EQ(load_profile("某市政道路工程"), first);
  EXPECT_EQ(load_profile("A 标段"), second);

  const fs::path shared = home.path() / "shared.json";
  export_profile("A 标段", shared);
  EXPECT_EQ(load_config_strict(shared), second);
  write_text(home.path() / "taken.json", "mine");
  // Exporting onto an existing file throws and leaves that file's contents as they were.
  EXPECT_THROW(export_profile("A 标段", home.path() / "taken.json"), Error);
  EXPECT_EQ(testing::read_file(home.path() / "taken.json"), "mine");

  // An imported profile never replaces one of the same name.
  EXPECT_EQ(import_profile(shared, std::string("某市政道路工程")), "某市政道路工程(2)");
  EXPECT_EQ(load_profile("某市政道路工程"), first);
  EXPECT_EQ(load_profile("某市政道路工程(2)"), second);
  EXPECT_EQ(import_profile(shared), "shared");
}

TEST(Profiles, NamesThatCannotBeFilesAndMissingOrBrokenProfiles) {
  TemporaryHome home;
  // Rejected names: empty, blank, with a slash, backslash or colon, starting with a dot, or with a
  // question mark.
  for (const char* bad : {"", "  ", "a/b", "..\\x", ".hidden", "a:b", "问?"}) EXPECT_THROW(save_profile(bad, {}), Error) << bad;
  EXPECT_TRUE(list_profiles().empty());
  try {
    load_profile("没有");
    ADD_FAILURE();
  } catch (const Error& e) {
    // With no profiles saved, the message says so instead of listing the saved ones.
    EXPECT_EQ(std::string(e.what()), "方案「没有」不存在：尚未保存任何方案");
  }
  fs::create_directories(profiles_dir());
  // The profiles folder is made by hand to put a broken file in it.
  write_text(profiles_dir() / "坏的.json", "{not json");
  EXPECT_THROW(load_profile("坏的"), Error);
  // The keeping-broken loader gives the defaults and moves the file aside, so it is no longer
  // listed.
  const LoadedConfig loaded = load_profile_keeping_broken("坏的");
  EXPECT_EQ(loaded.config, CheckConfig{});
  ASSERT_TRUE(loaded.set_aside);
  EXPECT_EQ(testing::read_file(*loaded.set_aside), "{not json");
  EXPECT_TRUE(list_profiles().empty()) << "the broken file was moved aside, not listed";
}

}  // namespace
}  // namespace trv
