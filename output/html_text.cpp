#include "output/html_text.h"

#include <cstdio>
#include <ctime>

namespace trv::report {

namespace fs = std::filesystem;

namespace {

// The reference for a character that must not stand literally in text or in a double-quoted
// attribute; null for every other character.
const char* reference_for(char32_t c) {
  switch (c) {
    case U'&': return "&amp;";
    case U'<': return "&lt;";
    case U'>': return "&gt;";
    case U'"': return "&quot;";
    default: return nullptr;
  }
}


}  // namespace

void append_escaped_html(std::string& out, std::string_view text) {
  for (char c : text) {
    if (const char* reference = reference_for(static_cast<unsigned char>(c))) out += reference;
    else out.push_back(c);
  }
}

void append_escaped_html(std::string& out, TextView text) {
  for (char32_t c : text) {
    if (const char* reference = reference_for(c)) out += reference;
    else append_utf8(out, c);
  }
}

std::string _escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  append_escaped_html(out, text);
  return out;
}

std::string _escape_html(TextView text) {
  std::string out;
  out.reserve(text.size() * 3);
  append_escaped_html(out, text);
  return out;
}

void append_highlighted(std::string& out, TextView content, TextView keyword) {
  if (content.empty() || keyword.empty()) {
    append_escaped_html(out, content);
    return;
  }
  // Occurrences are found in the plain texts and each piece is escaped on its own: searching
  // the escaped texts would also match inside character references ("amp" in "&amp;") and
  // split them with markup.
  static constexpr std::string_view kOpen = "<span class=\"text-violation\">";
  static constexpr std::string_view kClose = "</span>";
  std::size_t from = 0;
  for (std::size_t at = content.find(keyword); at != TextView::npos; at = content.find(keyword, from)) {
    append_escaped_html(out, content.substr(from, at - from));
    out += kOpen;
    append_escaped_html(out, keyword);
    out += kClose;
    from = at + keyword.size();
  }
  append_escaped_html(out, content.substr(from));
}

std::string _highlight_keyword(TextView content, TextView keyword) {
  std::string out;
  out.reserve(content.size() * 3 + 64);
  append_highlighted(out, content, keyword);
  return out;
}

namespace {

// '%', '#' and '?' would end the path or start an escape in a URL: only they are encoded,
// so that a file named "标书#1.docx" still opens; every other character stays as it is.
std::string url_path(std::string_view path_text) {
  std::string text;
  text.reserve(path_text.size());
  for (char c : path_text) {
    if (c == '\\') text += '/';
    else if (c == '%') text += "%25";
    else if (c == '#') text += "%23";
    else if (c == '?') text += "%3F";
    else text += c;
  }
  return text;
}

}  // namespace

std::string _make_file_url(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  std::string text = url_path(absolute.lexically_normal().u8string());
  if (!text.empty() && text.front() == '/') text.erase(0, 1);
  return "file:///" + text;
}

std::string relative_file_url(const fs::path& path) {
  return "./" + url_path(path.filename().u8string());
}

std::string _escape_js_single_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

namespace {

std::tm local_tm(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &seconds);
#else
  localtime_r(&seconds, &tm);
#endif
  return tm;
}

}  // namespace

std::string format_local_time(std::chrono::system_clock::time_point t) {
  const std::tm tm = local_tm(t);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buffer;
}

std::string format_elapsed(long long seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds < 60) return std::to_string(seconds) + "秒";
  return std::to_string(seconds / 60) + "分" + std::to_string(seconds % 60) + "秒";
}

std::string file_time_stamp(std::chrono::system_clock::time_point t) {
  const std::tm tm = local_tm(t);
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return stamp;
}

std::string report_file_name(const fs::path& original_file_name, std::chrono::system_clock::time_point now) {
  return original_file_name.filename().stem().u8string() + "_" + file_time_stamp(now) + "_检查报告.html";
}

}  // namespace trv::report
