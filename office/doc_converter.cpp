/*
 * Converts .doc and .wps files to a temporary .docx. Off Windows this goes through the platform's
 * suite session when there is one; on Windows it goes through an automation connection that opens
 * the file, saves it under a per-process name and closes it. Every failure reaches the caller as
 * ConversionError, and any partly written output is removed first. cleanup_temp_file deletes a
 * converted file only when it is sure that file is not the user's input.
 */
#include "office/doc_converter.h"

#include <ostream>
#include <system_error>

#include "office/office_connection.h"
#include "office/suite_session.h"

namespace trv::office {

namespace fs = std::filesystem;

namespace {

const char* const kNeedsWindows =
    ".doc/.wps 格式转换需要在 Windows 系统上运行，且需安装 Word 或 WPS。\n"
    "请先将文件手动另存为 .docx 后再检查。";

// Only ASCII letters change: the accepted extensions are ASCII, and UTF-8 bytes of other
// characters pass through untouched.
std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void diagnose(const OfficePlatform& platform, const std::string& line) {
  // Diagnostics are optional; without a stream nothing is written.
  if (platform.diagnostics) *platform.diagnostics << "[格式转换] " << line << std::endl;
}

fs::path temporary_folder(const OfficePlatform& platform) {
  return platform.temp_dir.empty() ? fs::temp_directory_path() : platform.temp_dir;
}

fs::path converted_path(const fs::path& input, const OfficePlatform& platform) {
  return temporary_folder(platform) /
         fs::u8path(input.stem().u8string() + "_converted_" + std::to_string(platform.pid) + ".docx");
}

void require_input(const fs::path& input) {
  std::error_code ec;
  // Checked before any suite is contacted, so a missing file gets its own message.
  if (!fs::exists(input, ec)) throw ConversionError("文档转换失败：找不到文件 " + input.u8string());
}

// Through the suite that serves the run; the same temporary file and texts as through Word.
fs::path convert_with_suite(const fs::path& input, const OfficePlatform& platform) {
  SuiteSession& suite = *platform.suite;
  require_input(input);
  const fs::path output = converted_path(input, platform);
  try {
    suite.convert(fs::absolute(input), fs::absolute(output));
  } catch (const OfficeUnavailable& e) {
    // Unavailability keeps its own text plus the hint to save as .docx by hand; any other failure
    // is wrapped generically. Both remove partial output first.
    cleanup_temp_file(output, input);
    throw ConversionError(".doc/.wps 格式转换需要 " + suite.name() + "。" + e.what() +
                          "\n或先将文件手动另存为 .docx 后再检查。");
  } catch (const std::exception& e) {
    cleanup_temp_file(output, input);
    throw ConversionError(std::string("文档转换失败：") + e.what());
  }
  std::error_code ec;
  // A conversion that returns without error but leaves no file still fails.
  if (!fs::is_regular_file(output, ec))
    throw ConversionError("文档转换失败：" + suite.name() + " 未写出转换后的文档");
  diagnose(platform, "已连接 " + suite.name());
  diagnose(platform, "转换完成: " + output.u8string());
  return output;
}

}  // namespace

fs::path convert_to_docx(const fs::path& input) { return convert_to_docx(input, system_platform()); }

fs::path convert_to_docx(const fs::path& input, const OfficePlatform& platform) {
  const std::string ext = ascii_lower(input.extension().u8string());
  // A .docx comes back as the user's own path; cleanup_temp_file will not remove it, since the two
  // paths match.
  if (ext == ".docx") return input;
  if (ext != ".doc" && ext != ".wps") throw ConversionError("不支持的文件格式：" + ext);
  if (!platform.windows) {
    if (platform.suite) return convert_with_suite(input, platform);
    throw ConversionError(kNeedsWindows);
  }

  std::unique_ptr<OfficeConnection> connection;
  fs::path output;
  // Set only once the output name is chosen, so a failure before that removes nothing.
  bool saving = false;
  // Ends the suite's use first, so that it no longer holds the file it may have begun to write.
  auto end_after_failure = [&]() noexcept {
    if (connection) connection->finish();
    if (saving) cleanup_temp_file(output, input);
  };
  try {
    require_input(input);
    connection = _create_word_app<ConversionError>(platform);
    diagnose(platform, "已连接 " + connection->description());
    connection->open_document(fs::absolute(input));
    output = converted_path(input, platform);
    saving = true;
    connection->document().save_as2(fs::absolute(output), kFormatDocumentDefault);
    connection->close_document();
    diagnose(platform, "转换完成: " + output.u8string());
  } catch (const ConversionError&) {
    end_after_failure();
    throw;
  } catch (const std::exception& e) {
    end_after_failure();
    throw ConversionError(std::string("文档转换失败：") + e.what());
  } catch (...) {
    end_after_failure();
    throw ConversionError("文档转换失败：未知错误");
  }
  // On success the connection is finished only after the document has been closed.
  connection->finish();
  return output;
}

void cleanup_temp_file(const fs::path& temp_path, const fs::path& user_path) noexcept {
  // noexcept: anything thrown inside, such as by fs::absolute, is swallowed and the file stays.
  try {
    std::error_code ec;
    if (temp_path.empty() || !fs::exists(temp_path, ec)) return;
    // The user's file is never removed: a path equal after normalisation, or one the file system
    // reports as equivalent, is left alone.
    if (fs::absolute(temp_path).lexically_normal() == fs::absolute(user_path).lexically_normal()) return;
    if (fs::exists(user_path, ec)) {
      const bool same = fs::equivalent(temp_path, user_path, ec);
      if (same || ec) return;  // when in doubt, the file stays
    }
    fs::remove(temp_path, ec);
  } catch (...) {
  }
}

}  // namespace trv::office
