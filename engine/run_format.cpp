/*
 * Works out the effective character formatting of a run from two levels: the run's own w:rPr, then
 * the w:rPr of its resolved paragraph style. read_paragraph_style resolves the style and reads its
 * values once into a ParagraphStyle. Each get_effective_* lookup then reads the run's own property
 * and falls back to the stored style value. The overloads taking a document and a paragraph build
 * that ParagraphStyle again on every call. A run-level value that cannot be read throws trv::Error
 * through throw_unreadable, while the same value at the style level only counts as unset.
 */
#include "engine/run_format.h"

#include <array>

#include "docx/error.h"
#include "docx/measure.h"
#include "docx/text.h"
#include "engine/raw_xml.h"

namespace trv {

namespace {

using docx::Element;
using docx::kW;

// The lookups run for every run of large documents: names and values are compared as the
// UTF-8 bytes libxml2 holds, without building strings.

const xmlNode* w_child(const xmlNode* parent, std::string_view local) { return xml::child(parent, local, kW); }

xml::AttrText w_attr(const xmlNode* n, std::string_view local) { return xml::attr(n, local, kW); }

const xmlNode* run_rpr(Element run) { return w_child(run.node(), "rPr"); }

// ---- Values --------------------------------------------------------------------------------

enum class OnOff { unset, on, off, invalid };

// A w:b, w:i or w:strike present without w:val reads as on. Values are compared byte for byte, so
// "True" or "ON" reads as invalid.
OnOff read_on_off(const xmlNode* rpr, std::string_view name) {
  const xmlNode* e = w_child(rpr, name);
  if (!e) return OnOff::unset;
  const auto v = w_attr(e, "val");
  if (!v) return OnOff::on;
  const std::string_view value = v.view();
  if (value == "true" || value == "1" || value == "on") return OnOff::on;
  if (value == "false" || value == "0" || value == "off") return OnOff::off;
  return OnOff::invalid;
}

// "none" is listed so that it is recognised as a valid kind, read as unset rather than invalid;
// the match is case-sensitive.
constexpr std::array<std::string_view, 18> kUnderlineKinds = {
    "single",     "words",          "double",     "thick",          "dotted",       "dottedHeavy",
    "dash",       "dashedHeavy",    "dashLong",   "dashLongHeavy",  "dotDash",      "dashDotHeavy",
    "dotDotDash", "dashDotDotHeavy", "wave",      "wavyHeavy",      "wavyDouble",   "none",
};

enum class UnderlineRead { unset, kind, invalid };

// The kind of the level's w:u; `unset` also for a w:u without w:val or with none.
UnderlineRead read_underline(const xmlNode* rpr, std::string_view& kind) {
  const xmlNode* e = w_child(rpr, "u");
  if (!e) return UnderlineRead::unset;
  const auto v = w_attr(e, "val");
  if (!v) return UnderlineRead::unset;
  // A linear scan over the eighteen kinds, comparing the attribute's bytes without building a
  // string.
  for (std::string_view k : kUnderlineKinds)
    if (v.view() == k) {
      if (k == "none") return UnderlineRead::unset;
      kind = k;  // the table's own storage: the answer outlives the tree
      return UnderlineRead::kind;
    }
  // Any value outside the table lands here. At run level the caller throws, and at style level
  // read_paragraph_style simply leaves underline absent.
  return UnderlineRead::invalid;
}

// A font attribute may hold a list, "宋体;SimSun" (LibreOffice writes one for .doc and .wps
// files): the text shows in the first font, the others are fallbacks.
std::optional<std::string> read_font(const xmlNode* rpr, std::string_view attribute) {
  const auto v = w_attr(w_child(rpr, "rFonts"), attribute);
  if (!v) return std::nullopt;
  std::string_view rest = v.view();
  // Names are taken in order: " ;Arial" trims the first name to empty, skips it and returns
  // "Arial". Only spaces are trimmed.
  while (!rest.empty()) {
    const auto end = rest.find(';');
    std::string_view name = rest.substr(0, end);
    // Without a further ';' the remaining text is the last name and the loop ends after it.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty()) return std::string(name);
  }
  // Reached when every name is blank, e.g. ";;", so this level sets no font at all.
  return std::nullopt;
}

struct ThemeColor {
  std::string_view value;  // w:themeColor
  const char* text;        // MsoThemeColorIndex name and number
};
constexpr std::array<ThemeColor, 16> kThemeColors = {{
    {"dark1", "DARK_1 (1)"},          {"light1", "LIGHT_1 (2)"},
    {"dark2", "DARK_2 (3)"},          {"light2", "LIGHT_2 (4)"},
    {"accent1", "ACCENT_1 (5)"},      {"accent2", "ACCENT_2 (6)"},
    {"accent3", "ACCENT_3 (7)"},      {"accent4", "ACCENT_4 (8)"},
    {"accent5", "ACCENT_5 (9)"},      {"accent6", "ACCENT_6 (10)"},
    {"hyperlink", "HYPERLINK (11)"},  {"followedHyperlink", "FOLLOWED_HYPERLINK (12)"},
    {"text1", "TEXT_1 (13)"},         {"background1", "BACKGROUND_1 (14)"},
    {"text2", "TEXT_2 (15)"},         {"background2", "BACKGROUND_2 (16)"},
}};

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::optional<std::string> read_color(const xmlNode* rpr) {
  const xmlNode* e = w_child(rpr, "color");
  if (!e) return std::nullopt;
  // A w:themeColor takes precedence: w:val is then never consulted, and an unknown theme name
  // yields nothing rather than falling back to w:val.
  if (const auto theme = w_attr(e, "themeColor")) {
    for (const auto& t : kThemeColors)
      if (theme.view() == t.value) return std::string("主题色:") + t.text;
    return std::nullopt;
  }
  const auto v = w_attr(e, "val");
  if (!v || v.view().size() != 6) return std::nullopt;  // "auto", missing or malformed
  std::string hex(v.view());
  for (char& c : hex) {
    if (!is_hex_digit(c)) return std::nullopt;
    // Digits are upper-cased so that "ff0000" and "FF0000" compare equal in findings.
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return hex;
}

std::optional<double> read_size(const xmlNode* rpr) {
  const auto v = w_attr(w_child(rpr, "sz"), "val");
  if (!v || v.view().empty()) return std::nullopt;
  // More than nine characters, or any non-digit (a sign included), sends the value to the
  // universal-measure reading in half-points.
  if (v.view().size() > 9 || v.view().find_first_not_of("0123456789") != std::string_view::npos) {
    // Not a count of half-points: perhaps a universal measure ("12pt").
    const auto measure = docx::universal_measure(v.view(), docx::LengthUnit::half_points);
    // The same bound as the digit path, so both paths give sizes of at most 999999999 half-points.
    if (!measure || *measure < 0 || *measure > 999999999) return std::nullopt;
    return static_cast<double>(*measure) / 2.0;
  }
  long half_points = 0;
  // At most nine digits reach this loop, so the accumulated value cannot overflow a long. Example:
  // "21" gives 21 half-points, which is 10.5 points.
  for (char c : v.view()) half_points = half_points * 10 + (c - '0');
  return static_cast<double>(half_points) / 2.0;
}

// The style level's reading of an on/off value; unlike on_off_lookup it never throws.
std::optional<bool> style_on_off(const xmlNode* rpr, std::string_view name) {
  switch (read_on_off(rpr, name)) {
    case OnOff::on: return true;
    case OnOff::off: return false;
    default: return std::nullopt;  // unset, or unreadable: nothing set at the style level
  }
}

// The run's text, shortened, so that the user can find the run the message is about.
std::string run_excerpt(Element run) {
  const Text text = docx::run_text(run);
  constexpr std::size_t kMax = 10;
  // Longer text keeps its first ten characters and gains "…", so a twelve-character run shows ten
  // of them.
  return text.size() <= kMax ? to_utf8(text) : to_utf8(TextView(text).substr(0, kMax)) + "…";
}

[[noreturn]] void throw_unreadable(Element run, const xmlNode* rpr, std::string_view name,
                                   const char* expected) {
  // The value is read again only to quote it. Callers reach here after a reader reported invalid,
  // which needs a w:val to be present.
  const auto v = w_attr(w_child(rpr, name), "val");
  throw Error("文档中文字「" + run_excerpt(run) + "」的格式无法读取：w:" + std::string(name) + " 的取值「" +
              std::string(v.view()) + "」不是" + expected + "。请用 Word 打开该文档另存后再检查");
}

constexpr const char* kOnOffValues = "有效的开关值（true、false、on、off、1、0）";

// An explicit off in the run beats an on in the style. With neither level set, the result is
// false.
bool on_off_lookup(Element run, std::string_view name, const std::optional<bool>& style_value) {
  const xmlNode* rpr = run_rpr(run);
  switch (read_on_off(rpr, name)) {
    case OnOff::on: return true;
    case OnOff::off: return false;
    // throw_unreadable never returns, so this case does not fall through into unset.
    case OnOff::invalid: throw_unreadable(run, rpr, name, kOnOffValues);
    case OnOff::unset: break;
  }
  return style_value.value_or(false);
}

}  // namespace

Element resolve_paragraph_style(const docx::Document& doc, Element paragraph) {
  const auto id = w_attr(w_child(w_child(paragraph.node(), "pPr"), "pStyle"), "val");
  if (id) {
    // A style without w:type is a paragraph style; a character or table style of that
    // identifier does not style paragraphs.
    Element named = doc.style(id.view());
    // An identifier naming no style also falls through to the default paragraph style.
    if (named && named.attr("type").value_or("paragraph") == "paragraph") return named;
  }
  return doc.default_paragraph_style();
}

Element _get_style_font(const docx::Document& doc, Element paragraph) {
  return resolve_paragraph_style(doc, paragraph).child("rPr");
}

ParagraphStyle read_paragraph_style(const docx::Document& doc, Element paragraph) {
  ParagraphStyle out;
  out.style = resolve_paragraph_style(doc, paragraph);
  // A style without w:rPr leaves every value absent, while out.style still holds the resolved
  // style.
  const xmlNode* rpr = out.style.child("rPr").node();
  if (!rpr) return out;
  out.bold = style_on_off(rpr, "b");
  out.italic = style_on_off(rpr, "i");
  out.strike = style_on_off(rpr, "strike");
  std::string_view kind;
  // A style w:u of none or without w:val leaves underline absent.
  if (read_underline(rpr, kind) == UnderlineRead::kind) out.underline = kind;
  out.east_asia_font = read_font(rpr, "eastAsia");
  out.ascii_font = read_font(rpr, "ascii");
  out.color = read_color(rpr);
  out.size = read_size(rpr);
  return out;
}

bool get_effective_bold(Element run, const ParagraphStyle& style) { return on_off_lookup(run, "b", style.bold); }

bool get_effective_italic(Element run, const ParagraphStyle& style) {
  return on_off_lookup(run, "i", style.italic);
}

std::optional<std::string_view> get_effective_underline(Element run, const ParagraphStyle& style) {
  const xmlNode* rpr = run_rpr(run);
  std::string_view kind;
  // A run w:u of none reads as unset and so falls back to the style. A run therefore cannot switch
  // off an underline its paragraph style sets.
  switch (read_underline(rpr, kind)) {
    case UnderlineRead::kind: return kind;
    case UnderlineRead::invalid: throw_unreadable(run, rpr, "u", "有效的下划线类型");
    case UnderlineRead::unset: break;
  }
  return style.underline;
}

std::optional<std::string> get_effective_chinese_font(Element run, const ParagraphStyle& style) {
  if (auto own = read_font(run_rpr(run), "eastAsia")) return own;
  return style.east_asia_font;
}

std::optional<std::string> get_effective_ascii_font(Element run, const ParagraphStyle& style) {
  const xmlNode* rpr = run_rpr(run);
  if (auto ascii = read_font(rpr, "ascii")) return ascii;
  // w:hAnsi is consulted only when the run's w:ascii is absent or all blank, and still before the
  // style's w:ascii.
  if (auto h_ansi = read_font(rpr, "hAnsi")) return h_ansi;
  return style.ascii_font;
}

std::optional<std::string> get_effective_color(Element run, const ParagraphStyle& style) {
  if (auto own = read_color(run_rpr(run))) return own;
  return style.color;
}

std::optional<double> get_effective_font_size(Element run, const ParagraphStyle& style) {
  if (auto own = read_size(run_rpr(run))) return own;
  return style.size;
}

bool get_effective_strike(Element run, const ParagraphStyle& style) {
  const xmlNode* rpr = run_rpr(run);
  // Only an on in the run decides here; an off is grouped with unset below and leaves the decision
  // to the style.
  switch (read_on_off(rpr, "strike")) {
    case OnOff::on: return true;
    case OnOff::invalid: throw_unreadable(run, rpr, "strike", kOnOffValues);
    case OnOff::off:
    case OnOff::unset: break;
  }
  return style.strike.value_or(false);
}

// Each of these overloads resolves and reads the paragraph style anew, so a loop over a
// paragraph's runs repeats that work once per run and per property.
bool get_effective_bold(const docx::Document& doc, Element run, Element paragraph) {
  return get_effective_bold(run, read_paragraph_style(doc, paragraph));
}
bool get_effective_italic(const docx::Document& doc, Element run, Element paragraph) {
  return get_effective_italic(run, read_paragraph_style(doc, paragraph));
}
std::optional<std::string_view> get_effective_underline(const docx::Document& doc, Element run,
                                                        Element paragraph) {
  return get_effective_underline(run, read_paragraph_style(doc, paragraph));
}
std::optional<std::string> get_effective_chinese_font(const docx::Document& doc, Element run, Element paragraph) {
  return get_effective_chinese_font(run, read_paragraph_style(doc, paragraph));
}
std::optional<std::string> get_effective_ascii_font(const docx::Document& doc, Element run, Element paragraph) {
  return get_effective_ascii_font(run, read_paragraph_style(doc, paragraph));
}
std::optional<std::string> get_effective_color(const docx::Document& doc, Element run, Element paragraph) {
  return get_effective_color(run, read_paragraph_style(doc, paragraph));
}
std::optional<double> get_effective_font_size(const docx::Document& doc, Element run, Element paragraph) {
  return get_effective_font_size(run, read_paragraph_style(doc, paragraph));
}
bool get_effective_strike(const docx::Document& doc, Element run, Element paragraph) {
  return get_effective_strike(run, read_paragraph_style(doc, paragraph));
}

}  // namespace trv
