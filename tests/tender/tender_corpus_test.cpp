// The corpus's tender documents hold no format passage: the batch checker reads none from
// them, says so, and prints the defaults.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/core/config.h"
#include "tests/support/docx_builder.h"

namespace trv {
namespace {

namespace fs = std::filesystem;
using namespace trv::testing;

// The corpus sits in shared/corpus under the parent of the source folder.
fs::path corpus_dir() { return fs::path(TRV_SOURCE_DIR).parent_path() / "shared" / "corpus"; }

// Wraps `s` in single quotes and writes each inner quote as '\'' (close, escaped quote, reopen),
// so "it's" becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TEST(TenderCorpus, TendersWithoutFormatPassageSetNothing) {
  if (!fs::is_directory(corpus_dir())) GTEST_SKIP() << "no corpus at " << corpus_dir();
  const nlohmann::json defaults = nlohmann::json::parse(config_to_json(CheckConfig{}));
  for (const char* name : {"gjyhj1234_cheyeytztb/招标文件.docx", "lioliu_Project-manangement-homework/招标书.docx",
                           "lrz0212_group-code/招标书.doc"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    // The .doc is converted by LibreOffice, which these tests otherwise leave out.
    const std::string command = "env -u TRELVANE_OFFICE " + quote(std::string(TRV_BINARY_DIR) + "/trelvane-check") +
                                " --from-tender " + quote((corpus_dir() / fs::u8path(name)).string()) +
                                " --print-settings 2>" + quote((dir / "err.txt").string());
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    const std::string err = read_file(dir / "err.txt");
    // True only for a name ending in ".doc": for "招标书.doc" the match is at size − 4, for a ".docx"
    // name at size − 5. Such a file whose conversion failed (exit 2, a message about 转换) is
    // reported and passed over instead of failing.
    if (std::string(name).find(".doc") == std::string(name).size() - 4 && err.find("转换") != std::string::npos &&
        WEXITSTATUS(status) == 2) {
      std::cout << "[ SKIPPED ] " << name << ": " << err;  // no office suite to convert it
      continue;
    }
    ASSERT_EQ(WEXITSTATUS(status), 0) << err;
    const nlohmann::json got = nlohmann::json::parse(out);
    EXPECT_TRUE(got["sources"].empty());
    EXPECT_TRUE(got["unhandled"].empty());
    // Every key of the default settings must come out unchanged.
    for (const auto& [key, value] : defaults.items()) EXPECT_EQ(got[key], value) << key;
    EXPECT_NE(err.find("未找到暗标"), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace trv
