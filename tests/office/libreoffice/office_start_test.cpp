// Starting LibreOffice when the office process dies while it starts, as it did when two first
// starts on a machine met: the start is tried once more, and a second death is said clearly.
// The office program is a script that dies (abort, as LibreOffice did) a given number of times
// and then runs the real LibreOffice.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "office/libreoffice_process.h"
#include "tests/support/docx_builder.h"

namespace trv::office {
namespace {

namespace fs = std::filesystem;

// Writes the script into `dir`; it counts its starts in dir/starts.
fs::path dying_office(const fs::path& dir, int deaths, const fs::path& real) {
  const fs::path script = dir / "soffice";
  std::ofstream(script) << "#!/bin/sh\n"
                        << "echo x >> '" << (dir / "starts").string() << "'\n"
                        << "if [ $(wc -l < '" << (dir / "starts").string() << "') -le " << deaths << " ]; then\n"
                        << "  echo \"terminate called after throwing an instance of "
                           "'com::sun::star::lang::WrappedTargetRuntimeException'\" >&2\n"
                        << "  kill -ABRT $$\n"
                        << "fi\n"
                        << "exec '" << real.string() << "' \"$@\"\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

int starts(const fs::path& dir) {
  std::ifstream in(dir / "starts");
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

TEST(LibreOfficeStart, AnOfficeThatDiesWhileStartingIsStartedOnceMore) {
  const fs::path real = "/usr/lib/libreoffice/program/soffice";
  if (!libreoffice_found() || !fs::exists(real)) GTEST_SKIP() << "LibreOffice is not installed at " << real;
  struct Case {
    int deaths;
    bool starts_at_last;
  };
  for (const Case c : {Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE("deaths " + std::to_string(c.deaths));
    trv::testing::TempDir dir;
    LibreOfficeSetup setup;
    setup.soffice = dying_office(dir.path(), c.deaths, real);
    const auto begin = std::chrono::steady_clock::now();
    if (c.starts_at_last) {
      LibreOfficeProcess office(setup);
      EXPECT_FALSE(office.office_exited());
      EXPECT_EQ(starts(dir.path()), 2);
      continue;
    }
    try {
      LibreOfficeProcess office(setup);
      ADD_FAILURE() << "started although the office died twice";
    } catch (const OfficeUnavailable& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("LibreOffice 启动时意外退出，重试一次仍然失败"), std::string::npos) << what;
      EXPECT_NE(what.find("WrappedTargetRuntimeException"), std::string::npos) << "the office's own words: " << what;
    }
    EXPECT_EQ(starts(dir.path()), 2) << "one retry, no more";
    // A death is seen at once, not after the client's time for connecting.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
  }
}

}  // namespace
}  // namespace trv::office
