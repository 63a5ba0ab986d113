// Effective formatting of one run, as the character checks judge it. Two levels are read, in
// this order: the run's own w:rPr, then the w:rPr of its paragraph's style (the paragraph style
// named by w:pStyle, else the document's default paragraph style). Nothing else is consulted:
// no w:basedOn chain, no w:docDefaults, no character style (w:rStyle), no table style, no theme
// fonts and no complex-script variants.
//
// Reading rules: an unreadable value at the style level counts as nothing set there. An on/off
// value (w:b, w:i, w:strike) other than true, false, on, off, 1 and 0, or an underline kind
// outside the standard's list, in the run's own properties throws trv::Error: the document
// cannot be judged and its check ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "docx/document.h"
#include "docx/xml.h"

namespace trv {

// The style level of the lookups, read once for a paragraph and shared by all of its runs.
struct ParagraphStyle {
  docx::Element style;  // the resolved w:style; empty handle when the paragraph has none

  // What the style's own w:rPr sets; absent means not set (or unreadable) at this level.
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> strike;
  std::optional<std::string_view> underline;  // a kind other than none
  std::optional<std::string> east_asia_font;  // non-empty w:eastAsia
  std::optional<std::string> ascii_font;      // non-empty w:ascii (the style's w:hAnsi is not read)
  std::optional<std::string> color;           // as get_effective_color words it
  std::optional<double> size;                 // points
};

// The paragraph's style: the paragraph style whose w:styleId is the paragraph's w:pStyle when
// one exists, else the document's default paragraph style; empty handle when neither exists.
docx::Element resolve_paragraph_style(const docx::Document& doc, docx::Element paragraph);

// The style's own w:rPr; empty handle when the paragraph has no style or the style none.
docx::Element _get_style_font(const docx::Document& doc, docx::Element paragraph);

// Resolves the paragraph's style and reads its run properties, once.
ParagraphStyle read_paragraph_style(const docx::Document& doc, docx::Element paragraph);

// Bold: the run's own w:b when set (an explicit off beats the style's on), else the style's,
// else false.
bool get_effective_bold(docx::Element run, const ParagraphStyle& style);
// Italic: as bold, with w:i.
bool get_effective_italic(docx::Element run, const ParagraphStyle& style);
// Underline kind (single, double, wave …) of the run's own w:u, else of the style's; a w:u
// without w:val or with none sets nothing at its level. Absent when neither level underlines.
std::optional<std::string_view> get_effective_underline(docx::Element run, const ParagraphStyle& style);
// Font names below are the first name of a list ("宋体;SimSun" reads 宋体).
// The first non-empty w:rFonts/@w:eastAsia of the run, then of the style; absent otherwise.
std::optional<std::string> get_effective_chinese_font(docx::Element run, const ParagraphStyle& style);
// The first non-empty of the run's w:ascii, the run's w:hAnsi, the style's w:ascii.
std::optional<std::string> get_effective_ascii_font(docx::Element run, const ParagraphStyle& style);
// Colour of the run's w:color, else of the style's: six upper-case hexadecimal digits
// ("FF0000"), or "主题色:ACCENT_1 (5)" and the like for a theme colour, whatever w:val says.
// "auto", a malformed value or a theme colour outside the table sets nothing at its level.
std::optional<std::string> get_effective_color(docx::Element run, const ParagraphStyle& style);
// Size in points (w:sz half-points / 2) of the run, else of the style; absent otherwise.
std::optional<double> get_effective_font_size(docx::Element run, const ParagraphStyle& style);
// Strike: true when the run's own w:strike is on, else when the style's is on. An explicit off
// in the run does not override the style. w:dstrike is not read.
bool get_effective_strike(docx::Element run, const ParagraphStyle& style);

// The same lookups for one run of `paragraph`, resolving the paragraph's style on each call.
// Where many runs of one paragraph are judged, read the style once with read_paragraph_style.
bool get_effective_bold(const docx::Document& doc, docx::Element run, docx::Element paragraph);
bool get_effective_italic(const docx::Document& doc, docx::Element run, docx::Element paragraph);
std::optional<std::string_view> get_effective_underline(const docx::Document& doc, docx::Element run,
                                                        docx::Element paragraph);
std::optional<std::string> get_effective_chinese_font(const docx::Document& doc, docx::Element run,
                                                      docx::Element paragraph);
std::optional<std::string> get_effective_ascii_font(const docx::Document& doc, docx::Element run,
                                                    docx::Element paragraph);
std::optional<std::string> get_effective_color(const docx::Document& doc, docx::Element run,
                                               docx::Element paragraph);
std::optional<double> get_effective_font_size(const docx::Document& doc, docx::Element run,
                                              docx::Element paragraph);
bool get_effective_strike(const docx::Document& doc, docx::Element run, docx::Element paragraph);

}  // namespace trv
