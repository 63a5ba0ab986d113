/*
 * Detects special character formatting in WordprocessingML runs and paragraphs by inspecting
 * libxml2 nodes. The per-run tests look at a run's w:rPr and its descendants for borders, shading,
 * text effects, ruby, emphasis marks or EQ fields, and highlight. scan_paragraph_special_formats
 * walks a paragraph's element tree in document order and feeds every element to a FieldScanner.
 * The scanner tracks fldChar begin/end pairs, gathering instruction text and displayed text
 * between them, and emits a SpecialFormat for each ruby and for each EQ field that draws a circled
 * or phonetic character. An Error thrown while a field is examined ends the walk, but the formats
 * found before it are kept.
 */
#include "engine/format_detectors.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>
#include <string_view>

#include "docx/error.h"
#include "engine/raw_xml.h"
#include "engine/text_helpers.h"
#include "engine/unicode_regex.h"

namespace trv {

namespace {

using docx::Element;

// Only ASCII letters matter to the comparisons below (none, nil, pct, eq, \o …); no other
// character lower-cases into one of them, so ASCII folding decides exactly as Unicode does.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Plain byte search, so UTF-8 needles such as "○" match their byte sequence.
bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

const xmlNode* rpr_of(Element run) { return xml::child_any_ns(run.node(), "rPr"); }

// A w:val that is set to something other than none or normal (w:effect, w:em).
bool val_is_active(const xmlNode* e) {
  const auto v = xml::own_attr(e, "val");
  // A missing or empty w:val counts as inactive. Other values are compared case-insensitively, so
  // "None" is also inactive.
  if (!v || v.view().empty()) return false;
  const std::string lower = ascii_lower(v.view());
  return lower != "none" && lower != "normal";
}

// Only element children count, so text or comment nodes alone do not make an element non-empty.
bool has_child_element(const xmlNode* n) {
  for (const xmlNode* c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return true;
  return false;
}

bool has_content_or_attributes(const xmlNode* n) { return n->properties != nullptr || has_child_element(n); }

// The w14:textFill that Word writes for ordinary black text: solid fill of scheme colour tx1.
bool is_default_text_fill(const xmlNode* fill) {
  // The fill must be a w14 element whose solid fill's scheme colour is exactly tx1. Any other
  // shape of fill is treated as not the default.
  if (!xml::has_name(fill, "textFill", docx::kW14)) return false;
  const xmlNode* scheme = xml::child(xml::child(fill, "solidFill", docx::kW14), "schemeClr", docx::kW14);
  const auto v = xml::attr(scheme, "val", docx::kW14);
  return v && v.view() == "tx1";
}

bool is_text_effect_element(const xmlNode* e) {
  // An outline, shadow or 3-D element counts only when it carries attributes or child elements, so
  // an empty tag is ignored.
  if (xml::has_local_name(e, "textOutline") || xml::has_local_name(e, "textShadow") ||
      xml::has_local_name(e, "scene3d") || xml::has_local_name(e, "sp3d"))
    return has_content_or_attributes(e);
  // textEffects counts only when it holds at least one child element.
  if (xml::has_local_name(e, "textEffects")) return has_child_element(e);
  if (xml::has_local_name(e, "textFill")) return !is_default_text_fill(e) && has_content_or_attributes(e);
  return false;
}

// Compared exactly and case-sensitively, so any value not in this list, such as "none", is not a
// highlight.
constexpr std::array<std::string_view, 16> kHighlightColours = {
    "black",    "blue",      "cyan",     "green",       "magenta",   "red",      "yellow",   "white",
    "darkBlue", "darkCyan",  "darkGreen", "darkMagenta", "darkRed", "darkYellow", "darkGray", "lightGray",
};

std::string element_text(const xmlNode* n) {
  std::string out;
  xml::append_own_text(n, out);
  return out;
}

// Full Unicode lower case (the field's base text keeps it: Ä becomes ä).
Text unicode_lower(const std::string& utf8) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
  // Lowercasing with the root locale keeps the result independent of the machine's locale.
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return from_utf8(out);
}

// The last argument before the closing parenthesis that ends a field code.
const UnicodeRegex& field_argument_pattern() {
  // Example: for the lowered code "eq \o\ac(○,字)" the last argument is "字". The lazy match and the
  // \s* on each side leave blanks out, and an argument holding a comma or parenthesis cannot
  // match.
  static const UnicodeRegex pattern(R"(,\s*([^,()]+?)\s*\)\s*$)");
  return pattern;
}

// The EQ field state of one paragraph.
class FieldScanner {
 public:
  explicit FieldScanner(std::vector<SpecialFormat>& out) : out_(out) {}

  // Each begin clears what was gathered, so at end only the code since the latest begin is
  // examined. An end without a begin emits nothing.
  void visit(const xmlNode* e) {
    if (xml::has_local_name(e, "ruby")) {
      ruby(e);
    } else if (xml::has_local_name(e, "fldChar")) {
      const auto type = xml::own_attr(e, "fldCharType");
      if (!type) return;
      if (type.view() == "begin") {
        in_field_ = true;
        pieces_.clear();
        field_text_.clear();
      } else if (type.view() == "end") {
        if (in_field_) end_field();
        in_field_ = false;
        pieces_.clear();
      }
    } else if (in_field_ && xml::has_local_name(e, "instrText")) {
      // Instruction text outside a field is not collected.
      xml::append_own_text(e, pieces_);
    } else if (in_field_ && xml::has_local_name(e, "t")) {
      // The displayed text is kept as the base when the code gives no final argument.
      xml::append_own_text(e, field_text_);
    }
  }

 private:
  void ruby(const xmlNode* e) {
    std::string base;
    if (const xmlNode* rb = xml::child_any_ns(e, "rubyBase"))
      xml::any_in_tree(rb, [&](const xmlNode* n) {
        if (n != rb && xml::has_local_name(n, "t")) xml::append_own_text(n, base);
        return false;
      });
    // Every ruby yields a format, and an empty base falls back to a default label.
    out_.push_back({kRubyFormat, base.empty() ? T("拼音") : from_utf8(base)});
  }

  void end_field() {
    const Text code = unicode_lower(pieces_);
    // The code must contain "eq" somewhere after lowercasing, or the field is ignored.
    if (code.find(U"eq") == Text::npos) return;
    const bool circled = code.find(U'□') != Text::npos || code.find(U'○') != Text::npos;
    const bool phonetic = !circled && (code.find(U"hps") != Text::npos || code.find(U"\\up") != Text::npos);
    if (!circled && !phonetic) return;
    Text base;
    if (auto m = field_argument_pattern().search(code)) base = strip(m->group(1).text);
    else base = from_utf8(field_text_);
    if (circled) out_.push_back({kEqCircledFormat, base.empty() ? T("带圈字符") : base});
    else out_.push_back({kEqRubyFormat, base.empty() ? T("拼音") : base});
  }

  std::vector<SpecialFormat>& out_;
  bool in_field_ = false;
  std::string pieces_;      // the field code gathered so far, UTF-8
  std::string field_text_;  // the w:t texts since the field began, UTF-8
};

}  // namespace

// Any w:bdr in the run properties counts, whatever its attributes.
bool has_character_border(Element run) { return xml::child_any_ns(rpr_of(run), "bdr") != nullptr; }

bool has_character_shading(Element run) {
  const xmlNode* shd = xml::child_any_ns(rpr_of(run), "shd");
  if (!shd) return false;
  const auto fill_attr = xml::own_attr(shd, "fill");
  const auto val_attr = xml::own_attr(shd, "val");
  const std::string fill = ascii_lower(fill_attr.view());
  const std::string pattern = ascii_lower(val_attr.view());
  // Fill and pattern are lowercased first, so "FFFFFF" and "Clear" match here.
  const bool blank_fill = fill.empty() || fill == "auto" || fill == "ffffff" || fill == "none";
  const bool no_pattern = pattern == "nil" || pattern == "none";
  // A clear or empty pattern over a blank fill draws nothing.
  if ((no_pattern || pattern == "clear") && blank_fill) return false;
  // Example: a clear pattern with fill "FF0000" gives "ff0000", which is not blank and not an
  // empty pattern, so shading is reported.
  if (!blank_fill && !no_pattern) return true;
  // A percentage or solid pattern shades even over a blank fill, as in pct10 with fill auto.
  if (pattern.compare(0, 3, "pct") == 0 || pattern == "solid") return true;
  return pattern == "clear" && !blank_fill;
}

bool has_text_effect(Element run) {
  const xmlNode* rpr = rpr_of(run);
  if (!rpr) return false;
  if (val_is_active(xml::child_any_ns(rpr, "effect"))) return true;
  // Either an active w:effect or any effect element anywhere below the run properties is enough.
  return xml::any_in_tree(rpr, is_text_effect_element);
}

// A ruby anywhere in the run's subtree counts, not only a direct child.
bool has_ruby(Element run) {
  return xml::any_in_tree(run.node(), [](const xmlNode* n) { return xml::has_local_name(n, "ruby"); });
}

bool has_circled_char(Element run) {
  const xmlNode* root = run.node();
  // An emphasis mark with an active value counts as circled.
  if (xml::any_in_tree(root, [](const xmlNode* n) { return xml::has_local_name(n, "em") && val_is_active(n); }))
    return true;
  return xml::any_in_tree(root, [](const xmlNode* n) {
    if (!xml::has_local_name(n, "instrText")) return false;
    const std::string code = ascii_lower(element_text(n));
    // The EQ code must contain "eq" together with one of \o, \ac or ○. ASCII lowercasing leaves
    // the UTF-8 bytes of ○ unchanged, so the byte search still finds it.
    return contains(code, "eq") && (contains(code, "\\o") || contains(code, "\\ac") || contains(code, "○"));
  });
}

bool has_highlight(Element run) {
  const auto v = xml::own_attr(xml::child_any_ns(rpr_of(run), "highlight"), "val");
  if (!v) return false;
  // The value must be one of the sixteen listed names exactly.
  for (std::string_view colour : kHighlightColours)
    if (v.view() == colour) return true;
  return false;
}

std::vector<SpecialFormat> scan_paragraph_special_formats(Element paragraph) {
  std::vector<SpecialFormat> out;
  FieldScanner scanner(out);
  try {
    xml::any_in_tree(paragraph.node(), [&](const xmlNode* e) {
      scanner.visit(e);
      return false;
    });
  } catch (const Error&) {
    // A field code the expression engine gives up on: keep what was found before it.
  }
  return out;
}

}  // namespace trv
