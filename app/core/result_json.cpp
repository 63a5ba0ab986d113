#include "app/core/result_json.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <string_view>

namespace trv {

namespace {

// Handed to the stream once this much text is waiting.
constexpr std::size_t kFlushSize = 1 << 16;

void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level), ' '); }

// The escape of a character the JSON text cannot hold as it is; false for the others.
bool append_escape(std::string& out, char32_t c) {
  switch (c) {
    case '"': out += "\\\""; return true;
    case '\\': out += "\\\\"; return true;
    case '\b': out += "\\b"; return true;
    case '\f': out += "\\f"; return true;
    case '\n': out += "\\n"; return true;
    case '\r': out += "\\r"; return true;
    case '\t': out += "\\t"; return true;
    default:
      if (c >= 0x20) return false;
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      return true;
  }
}

// Code points that are no Unicode scalar value are written as U+FFFD, as to_utf8 writes them.
void append_string(std::string& out, TextView text) {
  out += '"';
  for (char32_t c : text) {
    if (c < 0x80) {
      if (!append_escape(out, c)) out += static_cast<char>(c);
      continue;
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  out += '"';
}

// The length of the well-formed UTF-8 sequence at the start of `s` (shortest form, no
// surrogates, at most U+10FFFF); 0 when there is none.
std::size_t utf8_sequence_length(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  std::size_t n;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, low = b0 == 0xE0 ? 0xA0 : 0x80, high = b0 == 0xED ? 0x9F : 0xBF;
  else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, low = b0 == 0xF0 ? 0x90 : 0x80, high = b0 == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  if (s.size() < n || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

// Text that is not well-formed UTF-8 (a file name from the command line, a system message) is
// left to the library whose output this one reproduces, for the same replacement characters.
void append_string(std::string& out, std::string_view utf8) {
  const std::size_t start = out.size();
  out += '"';
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (!append_escape(out, c)) out += static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t n = utf8_sequence_length(utf8.substr(i));
    if (n == 0) {
      out.resize(start);
      out += nlohmann::json(std::string(utf8)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
    out.append(utf8.data() + i, n);
    i += n;
  }
  out += '"';
}

void append_number(std::string& out, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// One object's members, written in the order they are named (the caller names them in byte
// order); `level` is the indent of the object's braces. close() writes the closing brace.
class ObjectWriter {
 public:
  ObjectWriter(std::string& out, int level) : out_(out), level_(level) { out_ += '{'; }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  void close() {
    if (any_) {
      out_ += '\n';
      indent(out_, level_);
    }
    out_ += '}';
  }

  // Starts the member; the caller writes its value.
  std::string& key(std::string_view name) {
    out_ += any_ ? ",\n" : "\n";
    any_ = true;
    indent(out_, level_ + 2);
    out_ += '"';
    out_ += name;
    out_ += "\": ";
    return out_;
  }
  int member_level() const { return level_ + 2; }

  void text(std::string_view name, TextView value) { append_string(key(name), value); }
  void string(std::string_view name, std::string_view value) { append_string(key(name), value); }
  // An empty string is null.
  void string_or_null(std::string_view name, const std::string& value) {
    if (value.empty()) key(name) += "null";
    else string(name, value);
  }
  void path_or_null(std::string_view name, const std::optional<std::filesystem::path>& value) {
    if (value) string(name, value->u8string());
    else key(name) += "null";
  }
  void number(std::string_view name, long long value) { append_number(key(name), value); }
  void boolean(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }

 private:
  std::string& out_;
  int level_;
  bool any_ = false;
};

// Writes each element of `items` with `write(out, item, level)` as an array at `level`, and
// calls `after_each()` after each element.
template <typename Items, typename Write, typename After>
void append_array(std::string& out, int level, const Items& items, Write write, After after_each) {
  if (items.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  bool first = true;
  for (const auto& item : items) {
    out += first ? "\n" : ",\n";
    first = false;
    indent(out, level + 2);
    write(out, item, level + 2);
    after_each();
  }
  out += '\n';
  indent(out, level);
  out += ']';
}

void append_violation(std::string& out, const Violation& v, int level) {
  ObjectWriter o(out, level);
  o.string("bookmark_name", v.bookmark_name);
  o.number("check_id", v.check_id);
  o.text("check_name", v.check_name);
  o.text("content", v.content);
  o.text("description", v.description);
  o.boolean("is_text_violation", v.is_text_violation);
  o.text("keyword", v.keyword);
  o.number("page_number", v.page_number);
  o.number("paragraph_index", v.paragraph_index);
  o.close();
}

void append_audit_finding(std::string& out, const AuditFinding& f, int level) {
  ObjectWriter o(out, level);
  o.string("bookmark_name", f.bookmark_name);
  o.string("category", audit_category_name(f.category));
  o.text("content", f.content);
  o.text("description", f.description);
  o.text("keyword", f.keyword);
  o.number("page_number", f.page);
  o.text("place", f.place);
  o.close();
}

}  // namespace

JsonResultWriter::JsonResultWriter(std::ostream& out) : out_(out) { buffer_.reserve(kFlushSize * 2); }

void JsonResultWriter::flush_if_full() {
  if (buffer_.size() < kFlushSize) return;
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

void JsonResultWriter::add(const std::string& given, const DocumentOutcome& outcome) {
  buffer_ += any_ ? ",\n" : "[\n";
  any_ = true;
  indent(buffer_, 2);
  ObjectWriter o(buffer_, 2);
  const int level = o.member_level();
  // The findings are the bulk of a result: the text goes to the stream every few of them.
  const auto flush = [this] { flush_if_full(); };
  const auto& audit = outcome.audit;
  if (audit) {
    append_array(o.key("anonymity"), level, audit->findings, append_audit_finding, flush);
    append_array(
        o.key("anonymity_unreadable"), level, audit->unreadable,
        [](std::string& out, const std::string& s, int) { append_string(out, s); }, [] {});
  } else {
    o.key("anonymity") += "null";
    o.key("anonymity_unreadable") += "null";
  }
  o.path_or_null("clean_copy", outcome.clean_copy);
  o.string_or_null("clean_copy_error", outcome.clean_copy_error);
  if (outcome.ok) o.key("error") += "null";
  else o.string("error", outcome.error);
  o.string("file", given);
  o.path_or_null("fixed_copy", outcome.fixed_copy);
  o.string_or_null("fixed_copy_error", outcome.fixed_copy_error);
  if (outcome.fixed_remaining) o.number("fixed_remaining", *outcome.fixed_remaining);
  else o.key("fixed_remaining") += "null";
  if (outcome.fixed_copy) {
    // Kind of fix to its count, in byte order as every object here.
    ObjectWriter fixes(o.key("fixes"), level);
    for (const auto& [kind, n] : outcome.fixes.by_kind) fixes.number(kind, n);
    fixes.close();
  } else {
    o.key("fixes") += "null";
  }
  o.path_or_null("marked_copy", outcome.marked_copy);
  o.string_or_null("marked_copy_error", outcome.marked_copy_error);
  o.boolean("ok", outcome.ok);
  o.string("page_mode", outcome.page_mode);
  o.path_or_null("report", outcome.report);
  o.number("total_chars", outcome.result.total_chars);
  o.number("total_pages", outcome.result.total_pages);
  append_array(o.key("violations"), level, outcome.result.violations, append_violation, flush);
  o.close();
}

void JsonResultWriter::finish() {
  buffer_ += any_ ? "\n]\n" : "[]\n";
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  out_.flush();
}

}  // namespace trv
