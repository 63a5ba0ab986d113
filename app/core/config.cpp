/*
 * Reads and writes the checking configuration as a JSON file under the user's home folder. Writing
 * builds the text by hand with ObjectWriter, json_string and json_fraction, using the platform's
 * line break, so member order and number form stay fixed from one save to the next. Reading parses
 * with nlohmann::json; config_from_json then copies each member whose JSON type fits, through take
 * and the as_* converters, and every other field keeps its CheckConfig default. load_config_strict
 * throws trv::Error, load_config turns any failure into the defaults, and
 * load_config_keeping_broken also renames an unreadable file aside.
 */
#include "app/core/config.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include <cstdlib>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include "docx/error.h"
#include "docx/text.h"
#include "output/atomic_file.h"
#include "output/html_text.h"

namespace trv {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

#ifdef _WIN32
// Every line break in the written file goes through this constant, so a file saved on Windows uses
// CRLF throughout.
constexpr std::string_view kLineBreak = "\r\n";
#else
constexpr std::string_view kLineBreak = "\n";
#endif

// Tries USERPROFILE first, then HOMEDRIVE plus HOMEPATH (only when HOMEPATH is not empty).
// Elsewhere it tries HOME, then the password entry of the real user id. It throws when every
// source fails; load_config catches that and falls back to the defaults.
fs::path home_folder() {
#ifdef _WIN32
  // The wide environment keeps non-ASCII user names intact.
  if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile) return fs::path(profile);
  const wchar_t* drive = _wgetenv(L"HOMEDRIVE");
  const wchar_t* rest = _wgetenv(L"HOMEPATH");
  if (drive && rest && *rest) return fs::path(std::wstring(drive) + rest);
#else
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home);
  // sysconf may give no limit (-1), and then a 16384-byte buffer is used; if getpwuid_r still
  // reports failure, control falls through to the throw.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return fs::path(found->pw_dir);
#endif
  throw Error("无法确定用户主文件夹，配置文件无处存放");
}

// ---- writing -------------------------------------------------------------------------

std::string json_string(std::string_view text) {
  // Replacement instead of an exception keeps a stray invalid byte from blocking the save.
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Shortest decimal form that reads back as the same value, never in exponent form, with at
// least one digit after the point. JSON has no infinity or NaN: those are written as null,
// which loading replaces by the field's default.
std::string json_fraction(double value) {
  // Infinity and NaN have no JSON form, so they are written as null; loading then skips that
  // member because as_double rejects null.
  if (!std::isfinite(value)) return "null";
  char buffer[400];
  // Fixed format without a precision gives the shortest digits that read back exactly, never in
  // exponent form; 400 bytes holds even the largest double written in full. Examples: 16.0 gives
  // "16" and then "16.0", 0.1 gives "0.1", and 1e20 gives twenty-one digits followed by ".0".
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, done.ptr);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// One role's members on one line each, the role objects indented under "roles".
std::string roles_json(const std::map<std::string, RoleRequirements>& roles) {
  // Role members are indented six spaces, role keys four and the closing brace two, so the object
  // nests as the value of the two-space "roles" member written by ObjectWriter.
  const std::string inner = std::string(kLineBreak) + "      ";
  std::string text = "{";
  bool first_role = true;
  // Roles follow the order of ROLE_KEYS, not the map's order; a role missing from ROLE_KEYS or
  // empty is not written.
  for (const char* key : ROLE_KEYS) {
    const auto it = roles.find(key);
    if (it == roles.end() || it->second.empty()) continue;
    const RoleRequirements& r = it->second;
    std::vector<std::string> members;
    auto add = [&](const char* name, const std::string& value) { members.push_back(json_string(name) + ": " + value); };
    if (r.chinese_font) add("chinese_font", json_string(*r.chinese_font));
    if (r.english_font) add("english_font", json_string(*r.english_font));
    if (!r.font_sizes.empty()) {
      std::string list = "[";
      // Sizes are written inline, for example [10.5, 12.0], each through json_fraction.
      for (std::size_t i = 0; i < r.font_sizes.size(); ++i) list += (i ? ", " : "") + json_fraction(r.font_sizes[i]);
      add("font_size", list + "]");
    }
    if (r.bold) add("bold", json_string(*r.bold));
    if (r.italic) add("italic", json_string(*r.italic));
    if (r.underline) add("underline", json_string(*r.underline));
    if (!r.alignments.empty()) {
      std::string list = "[";
      for (std::size_t i = 0; i < r.alignments.size(); ++i) list += (i ? ", " : "") + json_string(r.alignments[i]);
      add("alignment", list + "]");
    }
    if (r.first_line_indent) add("first_line_indent", json_fraction(*r.first_line_indent));
    // A comma goes before every role after the first, so the last role has no trailing comma.
    text += first_role ? "" : ",";
    first_role = false;
    text += std::string(kLineBreak) + "    " + json_string(key) + ": {";
    for (std::size_t i = 0; i < members.size(); ++i) text += (i ? "," : "") + inner + members[i];
    text += std::string(kLineBreak) + "    }";
  }
  return text + std::string(kLineBreak) + "  }";
}

// Collects top-level members as pre-indented lines, each value already JSON text; finish joins
// them with commas and line breaks and ends at "}" without a final line break.
class ObjectWriter {
 public:
  void member(const char* key, const std::string& value) {
    members_.push_back("  " + json_string(key) + ": " + value);
  }
  void list(const char* key, const std::vector<std::string>& items) {
    // An empty list stays "[]" on the key's line; otherwise each item gets its own line, indented
    // four spaces.
    if (items.empty()) return member(key, "[]");
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
      text += i ? std::string(",") : std::string();
      text += kLineBreak;
      text += "    " + items[i];
    }
    text += kLineBreak;
    text += "  ]";
    member(key, text);
  }
  std::string finish() const {
    std::string out = "{";
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (i) out += ",";
      out += kLineBreak;
      out += members_[i];
    }
    out += kLineBreak;
    out += "}";
    return out;
  }

 private:
  std::vector<std::string> members_;
};

// ---- reading -------------------------------------------------------------------------

// A value of the wrong JSON type gives no value, and its field keeps the default: a string
// where a number belongs must not reach the window or the checks.
std::optional<int> as_int(const json& v) {
  // nlohmann stores a parsed non-negative integer as unsigned and counts it as integer too, hence
  // this guard and the separate unsigned branch. A float is accepted only when it is whole and in
  // range: 3.0 gives 3, while 3.5 and 1e10 give nothing.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(i);
  }
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(u);
  }
  if (!v.is_number_float()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min() ||
      d > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(d);
}

// Integers are accepted too: 2 gives 2.0.
std::optional<double> as_double(const json& v) {
  if (!v.is_number()) return std::nullopt;
  return v.get<double>();
}

std::optional<bool> as_bool(const json& v) {
  if (!v.is_boolean()) return std::nullopt;
  return v.get<bool>();
}

std::optional<std::string> as_string(const json& v) {
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

// A missing key or a failed conversion leaves the field as it was, so it keeps the value set
// before the call, normally the default.
template <typename T, typename Convert>
void take(const json& object, const char* key, T& field, Convert convert) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (auto value = convert(*it)) field = std::move(*value);
}

// A size list: one number ("font_size": 16) or a list of numbers; anything else sets nothing.
std::optional<std::vector<double>> as_sizes(const json& v) {
  // A single number becomes a one-element list. An empty array gives no value, and one non-number
  // element discards the whole list.
  if (v.is_number()) return std::vector<double>{v.get<double>()};
  if (!v.is_array() || v.empty()) return std::nullopt;
  std::vector<double> sizes;
  for (const auto& element : v) {
    if (!element.is_number()) return std::nullopt;
    sizes.push_back(element.get<double>());
  }
  return sizes;
}

// An alignment list: one label or a list of labels.
std::optional<std::vector<std::string>> as_labels(const json& v) {
  if (v.is_string()) return std::vector<std::string>{v.get<std::string>()};
  if (!v.is_array() || v.empty()) return std::nullopt;
  std::vector<std::string> labels;
  for (const auto& element : v) {
    if (!element.is_string()) return std::nullopt;
    labels.push_back(element.get<std::string>());
  }
  return labels;
}

// The outer optional tells take whether anything was read; the inner one is the value assigned to
// an optional field. "bold": "是" assigns "是", while "bold": 1 leaves the field untouched.
template <typename T>
std::optional<std::optional<T>> as_present(std::optional<T> value) {
  if (!value) return std::nullopt;
  return std::optional<T>(std::move(*value));
}

// "roles": {"heading1": {...}, ...}. Unknown roles and members are ignored like unknown
// top-level members; a role whose members are all unreadable is left out. The body's fonts and
// size are the top-level options: written in "body" they set those.
void read_roles(const json& object, CheckConfig& config) {
  for (const char* key : ROLE_KEYS) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object()) continue;
    const json& role = *it;
    RoleRequirements r;
    take(role, "chinese_font", r.chinese_font, [](const json& v) { return as_present(as_string(v)); });
    take(role, "english_font", r.english_font, [](const json& v) { return as_present(as_string(v)); });
    take(role, "font_size", r.font_sizes, as_sizes);
    take(role, "bold", r.bold, [](const json& v) { return as_present(as_string(v)); });
    take(role, "italic", r.italic, [](const json& v) { return as_present(as_string(v)); });
    take(role, "underline", r.underline, [](const json& v) { return as_present(as_string(v)); });
    take(role, "alignment", r.alignments, as_labels);
    take(role, "first_line_indent", r.first_line_indent, [](const json& v) { return as_present(as_double(v)); });
    // read_roles runs after the top-level members are taken, so fonts or a single size given under
    // "body" override the top-level values. They are removed from the role, and a body with
    // several sizes keeps them in the role.
    if (std::string_view(key) == "body") {
      if (r.chinese_font) config.chinese_font = *std::exchange(r.chinese_font, std::nullopt);
      if (r.english_font) config.english_font = *std::exchange(r.english_font, std::nullopt);
      if (r.font_sizes.size() == 1) config.font_size = std::exchange(r.font_sizes, {}).front();
    }
    // A role is kept only if something is left. A body that gave only chinese_font ends with no
    // role entry.
    if (!r.empty()) config.roles[key] = std::move(r);
  }
}

// The structural failures (top level not an object, enabled_checks not a list) throw
// trv::Error; a member of the wrong type only loses its own value.
CheckConfig config_from_json(const json& root, const fs::path& path) {
  if (!root.is_object()) throw Error("配置文件的内容不是 JSON 对象：" + path.u8string());
  CheckConfig config;

  // A present enabled_checks that is not an array throws. A non-integer element drops the whole
  // list and keeps the default; std::set sorts the numbers and merges duplicates.
  if (const auto it = root.find("enabled_checks"); it != root.end()) {
    if (!it->is_array()) throw Error("配置文件中的 enabled_checks 不是列表：" + path.u8string());
    std::set<int> checks;
    bool valid = true;
    for (const auto& element : *it) {
      const auto number = as_int(element);
      if (!number) {
        valid = false;
        break;
      }
      checks.insert(*number);
    }
    if (valid) config.enabled_checks = std::move(checks);
  }

  // Unlike enabled_checks, a non-array here is ignored without error; one non-string element
  // discards the whole list.
  if (const auto it = root.find("sensitive_words"); it != root.end() && it->is_array()) {
    std::vector<Text> words;
    bool valid = true;
    for (const auto& element : *it) {
      if (!element.is_string()) {
        valid = false;
        break;
      }
      words.push_back(from_utf8(element.get_ref<const std::string&>()));
    }
    if (valid) config.sensitive_words = std::move(words);
  }

  take(root, "paper_size", config.paper_size, as_string);
  take(root, "paper_orientation", config.paper_orientation, as_string);
  take(root, "text_color", config.text_color, as_string);
  take(root, "blank_page", config.blank_page, as_string);
  take(root, "chinese_font", config.chinese_font, as_string);
  take(root, "english_font", config.english_font, as_string);
  take(root, "font_size", config.font_size, as_double);
  take(root, "punctuation", config.punctuation, as_string);
  take(root, "chart_start_page", config.chart_start_page, as_int);
  take(root, "chart_end_page", config.chart_end_page, as_int);
  take(root, "margin_top", config.margin_top, as_double);
  take(root, "margin_bottom", config.margin_bottom, as_double);
  take(root, "margin_left", config.margin_left, as_double);
  take(root, "margin_right", config.margin_right, as_double);
  // Margins written as JSON integers are remembered, so config_to_json writes "margin_top": 25
  // back as 25 and not as 25.0.
  for (const char* key : {"margin_top", "margin_bottom", "margin_left", "margin_right"}) {
    const auto it = root.find(key);
    if (it != root.end() && it->is_number_integer()) config.whole_number_members.insert(key);
  }
  take(root, "line_spacing", config.line_spacing, as_string);
  take(root, "anonymity_audit", config.anonymity_audit, as_bool);
  // The last kLayoutRuleCount entries of TEXT_OPTIONS are string fields, reached by key and member
  // pointer.
  for (std::size_t i = TEXT_OPTIONS.size() - kLayoutRuleCount; i < TEXT_OPTIONS.size(); ++i)
    take(root, TEXT_OPTIONS[i].key, config.*TEXT_OPTIONS[i].field, as_string);
  if (const auto it = root.find("roles"); it != root.end() && it->is_object()) read_roles(*it, config);
  return config;
}

// The reason a file could not be opened, in words the user reads.
std::string open_failure_reason(int error) {
  switch (error) {
    case ENOENT: return "文件不存在";
    case EACCES: case EPERM: return "没有读取权限";
    // Any other errno gets the system's own wording.
    default: return std::generic_category().message(error);
  }
}

std::string read_config_file(const fs::path& path) {
  std::error_code ec;
  // A folder is reported as such instead of through errno; if the check itself fails, ec is
  // ignored and opening decides.
  if (fs::is_directory(path, ec)) throw Error("无法读取配置文件：" + path.u8string(), "这是一个文件夹");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("无法读取配置文件：" + path.u8string(), open_failure_reason(errno));
  // The whole file is read as raw bytes, with no line-ending translation.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // bad() catches a read error that happens after a successful open.
  if (in.bad()) throw Error("无法读取配置文件：" + path.u8string(), std::generic_category().message(errno));
  return bytes;
}

}  // namespace

fs::path config_dir() { return home_folder() / ".trelvane"; }

fs::path default_config_file() { return config_dir() / "default_config.json"; }

void ensure_config_dir() {
  const fs::path dir = config_dir();
  std::error_code ec;
  // Succeeds without error when the folder already exists.
  fs::create_directories(dir, ec);
  if (ec) throw Error("无法创建配置文件夹：" + dir.u8string(), ec.message());
}

// Members are written in a fixed order; the roles member is added only when some role holds a
// requirement.
std::string config_to_json(const CheckConfig& config) {
  ObjectWriter out;
  std::vector<std::string> checks;
  for (int id : config.enabled_checks) checks.push_back(std::to_string(id));
  out.list("enabled_checks", checks);
  std::vector<std::string> words;
  for (const auto& word : config.sensitive_words) words.push_back(json_string(to_utf8(word)));
  out.list("sensitive_words", words);
  out.member("paper_size", json_string(config.paper_size));
  out.member("paper_orientation", json_string(config.paper_orientation));
  out.member("text_color", json_string(config.text_color));
  out.member("blank_page", json_string(config.blank_page));
  out.member("chinese_font", json_string(config.chinese_font));
  out.member("english_font", json_string(config.english_font));
  out.member("font_size", json_fraction(config.font_size));
  out.member("punctuation", json_string(config.punctuation));
  out.member("chart_start_page", std::to_string(config.chart_start_page));
  out.member("chart_end_page", std::to_string(config.chart_end_page));
  // The integer form is used only for a margin loaded as an integer whose value is still whole and
  // below 1e15, so the cast to long long is exact. A remembered 25.0 gives "25", and after an edit
  // to 25.4 it gives "25.4".
  auto margin = [&](const char* key, double value) {
    const bool whole = config.whole_number_members.count(key) && std::isfinite(value) && value == std::trunc(value) &&
                       std::fabs(value) < 1e15;
    out.member(key, whole ? std::to_string(static_cast<long long>(value)) : json_fraction(value));
  };
  margin("margin_top", config.margin_top);
  margin("margin_bottom", config.margin_bottom);
  margin("margin_left", config.margin_left);
  margin("margin_right", config.margin_right);
  out.member("line_spacing", json_string(config.line_spacing));
  out.member("anonymity_audit", config.anonymity_audit ? "true" : "false");
  // The newer keys only where they differ from the defaults, so that a file without them is
  // saved again exactly as it was.
  const CheckConfig defaults;
  // The layout keys at the end of TEXT_OPTIONS are written only when they differ from a default
  // CheckConfig.
  for (std::size_t i = TEXT_OPTIONS.size() - kLayoutRuleCount; i < TEXT_OPTIONS.size(); ++i) {
    const auto field = TEXT_OPTIONS[i].field;
    if (config.*field != defaults.*field) out.member(TEXT_OPTIONS[i].key, json_string(config.*field));
  }
  if (std::any_of(config.roles.begin(), config.roles.end(), [](const auto& role) { return !role.second.empty(); }))
    out.member("roles", roles_json(config.roles));
  return out.finish();
}

void save_config(const CheckConfig& config, const std::optional<fs::path>& path) {
  fs::path target;
  if (path) {
    target = *path;
    std::error_code ec;
    // ec is set only when folders were created; a bare file name is written to the current folder.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) throw Error("无法创建配置文件夹：" + target.parent_path().u8string(), ec.message());
  } else {
    ensure_config_dir();
    target = default_config_file();
  }
  // The sync flag is passed as true.
  write_file_atomically(target, config_to_json(config), "无法保存配置文件：", /*sync=*/true);
}

CheckConfig load_config_strict(const fs::path& path) {
  const std::string bytes = read_config_file(path);
  json root;
  try {
    root = json::parse(bytes);
  } catch (const json::parse_error& e) {
    // Where the text goes wrong, as a line and column the user can find in an editor.
    const std::string_view before(bytes.data(), std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, bytes.size()));
    const std::size_t newline = before.rfind('\n');
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const auto column = 1 + utf8_length(newline == std::string_view::npos ? before : before.substr(newline + 1));
    throw Error("配置文件不是有效的 JSON：" + path.u8string(),
                "第 " + std::to_string(line) + " 行第 " + std::to_string(column) + " 个字符附近有误");
  } catch (const json::exception&) {
    // Any other nlohmann exception gives a message with no position.
    throw Error("配置文件不是有效的 JSON：" + path.u8string(), "无法解析");
  }
  return config_from_json(root, path);
}

CheckConfig load_config(const std::optional<fs::path>& path) {
  try {
    const fs::path source = path ? *path : default_config_file();
    std::error_code ec;
    // A missing file, or an existence check that fails, gives the defaults.
    if (!fs::exists(source, ec)) return CheckConfig{};
    return load_config_strict(source);
  } catch (...) {
    // A missing home folder, an unreadable or broken file: the defaults, without a message.
    return CheckConfig{};
  }
}

LoadedConfig load_config_keeping_broken(const std::optional<fs::path>& path) {
  LoadedConfig loaded;
  fs::path source;
  try {
    source = path ? *path : default_config_file();
    std::error_code ec;
    // With no file, the notice stays empty and set_aside stays unset.
    if (!fs::exists(source, ec)) return loaded;
    loaded.config = load_config_strict(source);
    return loaded;
  } catch (const std::exception& e) {
    loaded.config = CheckConfig{};
    // source is still empty only when default_config_file threw, meaning there is no home folder.
    if (source.empty()) return loaded;  // no home folder: nothing to keep
    std::cerr << "[设置文件] " << e.what() << std::endl;
  }
  // The new name appends ".broken-" and a time stamp to the old name; the namer adds "(2)", "(3)"
  // … from the second try on.
  const std::string name =
      source.filename().u8string() + ".broken-" + report::file_time_stamp(std::chrono::system_clock::now());
  try {
    loaded.set_aside = move_to_new_name(
        source, source.parent_path(),
        [&](int n) { return n <= 1 ? name : name + "(" + std::to_string(n) + ")"; }, "无法移走设置文件：");
    loaded.notice = "设置文件无法读取，已改名保存为 " + loaded.set_aside->filename().u8string() + "，当前使用默认配置";
  } catch (const std::exception& e) {
    // When the move fails the file stays in place, and the notice carries the reason.
    loaded.notice = std::string("设置文件无法读取，当前使用默认配置（") + e.what() + "）";
  }
  return loaded;
}

}  // namespace trv
