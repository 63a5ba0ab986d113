/*
 * Stores named check configurations as .json files in a profiles folder under config_dir(). Every
 * path goes through profile_file, so each name passes validate_profile_name before it reaches the
 * disk, and list_profiles applies the same test to the files it finds. Export and import write
 * through write_new_file with a function that numbers the file name, then act on the path that was
 * actually written.
 */
#include "app/core/profiles.h"

#include <algorithm>
#include <system_error>

#include "docx/error.h"
#include "docx/text.h"
#include "engine/text_helpers.h"
#include "output/atomic_file.h"

namespace trv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".json";

}  // namespace

fs::path profiles_dir() { return config_dir() / "profiles"; }

void validate_profile_name(const std::string& name) {
  const Text text = from_utf8(name);
  if (text.empty() || is_blank(text)) throw Error("方案名不能为空");
  // The limit counts decoded characters, not UTF-8 bytes: a name of 64 Chinese characters passes.
  if (text.size() > 64) throw Error("方案名「" + name + "」太长：最多64个字");
  // A leading dot is refused, which also keeps out "." and "..".
  if (text.front() == U'.') throw Error("方案名「" + name + "」不能以“.”开头");
  for (char32_t c : text)
    if (c < 0x20 || c == 0x7f || std::u32string_view(U"\\/:*?\"<>|").find(c) != std::u32string_view::npos)
      throw Error("方案名「" + name + "」含有文件名不能使用的字符（\\ / : * ? \" < > |），请换一个名称");
}

fs::path profile_file(const std::string& name) {
  validate_profile_name(name);
  return profiles_dir() / fs::u8path(name + kExtension);
}

std::vector<std::string> list_profiles() {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing or unreadable folder sets ec and ends the loop, so the result is an empty list, not
  // an exception.
  for (fs::directory_iterator it(profiles_dir(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != kExtension) continue;
    const std::string name = it->path().stem().u8string();
    try {
      validate_profile_name(name);
      names.push_back(name);
    } catch (const Error&) {
      // A file the program could not have written under that name is no profile.
    }
  }
  // Sorting makes the order independent of the order the directory lists its entries.
  std::sort(names.begin(), names.end());
  return names;
}

CheckConfig load_profile(const std::string& name) {
  const fs::path path = profile_file(name);
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    std::string known;
    for (const std::string& n : list_profiles()) known += (known.empty() ? "" : "、") + n;
    // The second part of the error lists the saved names, so the user can see what would have
    // worked.
    throw Error("方案「" + name + "」不存在", known.empty() ? "尚未保存任何方案" : "已保存的方案：" + known);
  }
  return load_config_strict(path);
}

LoadedConfig load_profile_keeping_broken(const std::string& name) { return load_config_keeping_broken(profile_file(name)); }

void save_profile(const std::string& name, const CheckConfig& config) { save_config(config, profile_file(name)); }

void export_profile(const std::string& name, const fs::path& target) {
  const CheckConfig config = load_profile(name);
  std::error_code ec;
  if (fs::exists(target, ec)) throw Error("文件已存在：" + target.u8string(), "请换一个文件名导出，已有的文件不会被替换");
  // A bare file name has an empty parent_path, so it is written in the current folder.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fs::path written = write_new_file(
      folder, [&](int n) { return numbered_file_name(target.filename().u8string(), n); }, config_to_json(config),
      "无法导出方案：");
  if (written != target) {
    // Another program took the name between the look and the write: keep both, say where ours went.
    throw Error("文件已存在：" + target.u8string(), "方案已导出为 " + written.u8string());
  }
}

std::string import_profile(const fs::path& source, const std::optional<std::string>& name) {
  // The source is parsed before the name is checked or the folder is created, so a file that fails
  // to load creates no profiles folder.
  const CheckConfig config = load_config_strict(source);
  const std::string wanted = name ? *name : source.stem().u8string();
  validate_profile_name(wanted);
  std::error_code ec;
  fs::create_directories(profiles_dir(), ec);
  if (ec) throw Error("无法创建方案文件夹：" + profiles_dir().u8string(), ec.message());
  const fs::path written = write_new_file(
      profiles_dir(), [&](int n) { return numbered_file_name(wanted + kExtension, n); }, config_to_json(config),
      "无法导入方案：");
  // This is the stem of the file actually written, which can differ from `wanted` when the
  // numbering function supplied the name.
  return written.stem().u8string();
}

}  // namespace trv
