// The text pieces of the check report that carry rules of their own: HTML escaping, keyword
// marking, file URLs, times and the report's file name. All texts are UTF-8.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "docx/text.h"

namespace trv::report {

// "&", "<", ">" and the double quote, in that order, as character references; the
// apostrophe stays as it is, so the result is safe in text and in double-quoted attributes.
std::string _escape_html(std::string_view text);
std::string _escape_html(TextView text);
// The same escaping appended to `out`, so that a large page is written without a temporary
// string per piece; the TextView form encodes as UTF-8 on the way.
void append_escaped_html(std::string& out, std::string_view text);
void append_escaped_html(std::string& out, TextView text);

// The escaped content with every occurrence of the keyword, left to right and not
// overlapping, escaped inside <span class="text-violation">; the escaped content alone when
// either is empty or the keyword does not occur. Occurrences are whole characters of the
// content, never parts of a character reference made by the escaping.
std::string _highlight_keyword(TextView content, TextView keyword);
void append_highlighted(std::string& out, TextView content, TextView keyword);

// "file:///" and the absolute, normalised path with backslashes turned into slashes; nothing
// is percent-encoded. A POSIX path's own leading slash is not doubled: /home/a → file:///home/a.
std::string _make_file_url(const std::filesystem::path& path);

// "./" and the file name of `path`, encoded as in _make_file_url: a link to a file in the
// page's own folder that still works when the folder is moved.
std::string relative_file_url(const std::filesystem::path& path);

// A text as a single-quoted JavaScript string literal's body: backslash, apostrophe and line
// breaks escaped. Not yet escaped for an HTML attribute.
std::string _escape_js_single_quoted(std::string_view text);

// Local time as "2025-01-31 09:30:05".
std::string format_local_time(std::chrono::system_clock::time_point t);

// "{s}秒" below one minute, else "{m}分{s}秒" with uncapped minutes; negative counts as 0.
std::string format_elapsed(long long seconds);

// "{YYYYMMDD}_{HHMMSS}" of the local time `t`: the stamp in the names of a run's files.
std::string file_time_stamp(std::chrono::system_clock::time_point t);

// "{base}_{YYYYMMDD}_{HHMMSS}_检查报告.html", base being the file name without its last
// extension, date and time the local time `now`.
std::string report_file_name(const std::filesystem::path& original_file_name,
                             std::chrono::system_clock::time_point now);

}  // namespace trv::report
