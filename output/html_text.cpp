#include "output/html_text.h"

#include <cstdio>
#include <ctime>

namespace trv::report {

namespace fs = std::filesystem;

std::string _escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string _escape_html(TextView text) { return _escape_html(to_utf8(text)); }

std::string _highlight_keyword(TextView content, TextView keyword) {
  if (content.empty() || keyword.empty()) return _escape_html(content);
  // Occurrences are found in the plain texts and each piece is escaped on its own: searching
  // the escaped texts would also match inside character references ("amp" in "&amp;") and
  // split them with markup.
  static constexpr std::string_view kOpen = "<span class=\"text-violation\">";
  static constexpr std::string_view kClose = "</span>";
  const std::string marked = _escape_html(keyword);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = content.find(keyword); at != TextView::npos; at = content.find(keyword, from)) {
    out += _escape_html(content.substr(from, at - from));
    out += kOpen;
    out += marked;
    out += kClose;
    from = at + keyword.size();
  }
  out += _escape_html(content.substr(from));
  return out;
}

std::string _make_file_url(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  const std::string path_text = absolute.lexically_normal().u8string();
  // '%', '#' and '?' would end the path or start an escape in a URL: only they are encoded,
  // so that a file named "标书#1.docx" still opens; every other character stays as it is.
  std::string text;
  text.reserve(path_text.size());
  for (char c : path_text) {
    if (c == '\\') text += '/';
    else if (c == '%') text += "%25";
    else if (c == '#') text += "%23";
    else if (c == '?') text += "%3F";
    else text += c;
  }
  if (!text.empty() && text.front() == '/') text.erase(0, 1);
  return "file:///" + text;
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

std::string report_file_name(const fs::path& original_file_name, std::chrono::system_clock::time_point now) {
  const std::tm tm = local_tm(now);
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return original_file_name.filename().stem().u8string() + "_" + stamp + "_检查报告.html";
}

}  // namespace trv::report
