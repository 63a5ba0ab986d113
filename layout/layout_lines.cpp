#include "layout/layout_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unicode/utf8.h>

namespace trv::office {

namespace {

using docx::Element;

constexpr const char* kMath = "http://schemas.openxmlformats.org/officeDocument/2006/math";
constexpr const char* kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr const char* kVml = "urn:schemas-microsoft-com:vml";
constexpr double kEmuPerTwip = 635;
// Single line height in ems, as measured against Word's saved layouts: Chinese fonts and
// Western ones.
constexpr double kEastAsianLine = 1.15;
constexpr double kWesternLine = 1.15;

double twips_of_emu(Element extent, std::string_view name) {
  const auto v = extent.attr(name, nullptr);
  if (!v) return 0;
  const double emu = std::strtod(v->c_str(), nullptr);
  return std::isfinite(emu) && emu > 0 ? std::min(emu / kEmuPerTwip, 1e6) : 0;
}

// "width:415.5pt;height:31pt" of a VML shape, in twips.
double vml_length(const std::string& style, const std::string& name) {
  const auto at = style.find(name + ":");
  if (at == std::string::npos) return 0;
  char* end = nullptr;
  const char* start = style.c_str() + at + name.size() + 1;
  const double value = std::strtod(start, &end);
  if (!std::isfinite(value) || value <= 0) return 0;
  const std::string unit(end, std::min<std::size_t>(2, std::strlen(end)));
  const double twips = unit == "in" ? value * 1440 : unit == "cm" ? value * 567 : unit == "mm" ? value * 56.7
                       : unit == "px" ? value * 15 : value * 20;
  return std::min(twips, 1e6);
}

// Text that ends this close to the margin still fits (sums of widths are not exact).
constexpr double kTolerance = 0.01;

// Fills lines from left to right. Latin words move to the next line whole; East Asian text
// breaks between any two characters.
class LineBuilder {
 public:
  LineBuilder(double first_width, double width, double first_x, double tab_stop)
      : first_width_(first_width), width_(width), tab_stop_(tab_stop), x_(first_x) {
    lines_.emplace_back();
  }

  // `count` East Asian characters in a row (no ideographic space among them): each a full
  // character wide with the grid's extra room, breaking anywhere. The same as `character` for
  // each, a line at a time.
  void east_asian_text(std::size_t count, double size, double char_extra, const FontMetrics* font) {
    open();
    const double w = size * 20 + char_extra;
    while (count > 0) {
      if (x_ + w > available() + kTolerance && x_ > 0) new_line();
      std::size_t take = 1;  // fits, or begins an empty line
      const double room = available() + kTolerance - (x_ + w);
      if (w > 0 && room >= w) take += static_cast<std::size_t>(std::min(room / w, static_cast<double>(count - 1)));
      x_ += w * static_cast<double>(take);
      count -= take;
      word_ = 0;
      Line& line = lines_.back();
      line.font_size = std::max(line.font_size, size);
      line.has_east_asian = true;
      if (font) line.east_asian_line_em = std::max(line.east_asian_line_em, font->line_em);
    }
  }

  void character(char32_t c, double size, double char_extra, const FontMetrics* latin = nullptr,
                 const FontMetrics* east_asian_font = nullptr) {
    open();
    const bool east_asian = is_east_asian(c);
    const std::optional<double> known = latin && !east_asian ? known_width(*latin, c) : std::nullopt;
    double w = (east_asian ? 1.0 : known.value_or(char_em(c))) * size * 20;
    if (east_asian) w += char_extra;
    if (c == U' ' || c == 0x3000) {
      x_ += w;  // a space may hang past the margin
      word_ = 0;
      return;
    }
    if (x_ + w > available() + kTolerance && x_ > 0) {
      const bool carry = !east_asian && word_ > 0 && word_ < x_ && word_ + w <= width_;
      const double carried = carry ? word_ : 0;
      new_line();
      x_ = carried;
      if (carry) lines_.back().font_size = size;
    }
    x_ += w;
    word_ = east_asian ? 0 : word_ + w;
    Line& line = lines_.back();
    line.font_size = std::max(line.font_size, size);
    line.has_east_asian = line.has_east_asian || east_asian;
    if (known) line.western_line_em = std::max(line.western_line_em, latin->line_em);
    if (east_asian && east_asian_font) line.east_asian_line_em = std::max(line.east_asian_line_em, east_asian_font->line_em);
  }

  void tab(double size) {
    open();
    const double next = (std::floor(x_ / tab_stop_) + 1) * tab_stop_;
    if (next > available()) {
      new_line();
      x_ = 0;
    } else {
      x_ = next;
    }
    word_ = 0;
    lines_.back().font_size = std::max(lines_.back().font_size, size);
  }

  void line_break(double size) {
    open();
    lines_.back().font_size = std::max(lines_.back().font_size, size);
    new_line();
  }

  void page_break() {
    open();
    lines_.back().page_break_after = true;
    lines_.back().break_only = x_ <= 0 && lines_.back().font_size <= 0 && lines_.back().picture <= 0;
    break_pending_ = true;
  }

  void picture(double width, double height) {
    open();
    if (x_ + width > available() && x_ > 0) new_line();
    x_ += std::min(width, available());
    word_ = 0;
    lines_.back().picture = std::max(lines_.back().picture, height);
  }

  int current_line() const { return static_cast<int>(lines_.size()) - (break_pending_ ? 0 : 1); }
  bool break_pending() const { return break_pending_; }
  std::vector<Line> take() { return std::move(lines_); }

 private:
  double available() const { return lines_.size() == 1 ? first_width_ : width_; }
  // Content after a page break opens the line after it.
  void open() {
    if (!break_pending_) return;
    break_pending_ = false;
    new_line();
  }
  void new_line() {
    lines_.emplace_back();
    x_ = 0;
    word_ = 0;
  }

  double first_width_;
  double width_;
  double tab_stop_;
  double x_;
  double word_ = 0;
  bool break_pending_ = false;
  std::vector<Line> lines_;
};

double char_unit(const ParagraphLook& look, const PageGeometry& geometry) {
  return look.font_size * 20 + geometry.char_extra;
}

}  // namespace

bool is_east_asian(char32_t c) {
  if (c < 0x2014) return false;  // Latin and the rest below the first range: most text, one test
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0x20000 && c <= 0x3FFFF) || c == 0x2014 || c == 0x2026 || c == 0x201C || c == 0x201D ||
         c == 0x2018 || c == 0x2019 || (c >= 0x2460 && c <= 0x24FF) || (c >= 0x25A0 && c <= 0x27BF);
}

double char_em(char32_t c) {
  if (c >= U'0' && c <= U'9') return 0.5;
  if (c >= U'a' && c <= U'z') return (c == U'i' || c == U'l' || c == U'j' || c == U't' || c == U'f') ? 0.3
                                     : (c == U'm' || c == U'w') ? 0.75 : 0.5;
  if (c >= U'A' && c <= U'Z') return (c == U'I') ? 0.35 : (c == U'M' || c == U'W') ? 0.9 : 0.67;
  if (c == U' ') return 0.25;
  if (c < 0x80) return (c == U'.' || c == U',' || c == U':' || c == U';' || c == U'\'' || c == U'!' || c == U'|')
                           ? 0.27 : 0.4;
  if (is_east_asian(c)) return 1.0;
  if (c >= 0xFF61 && c <= 0xFFDC) return 0.5;
  return 0.55;
}

MeasuredParagraph measure_paragraph(Element p, const ParagraphLook& look, const LayoutStyles& styles,
                                    const PageGeometry& geometry, double width) {
  const double unit = char_unit(look, geometry);
  const double left = look.indent_left_chars ? *look.indent_left_chars / 100 * unit : look.indent_left;
  const double right = look.indent_right_chars ? *look.indent_right_chars / 100 * unit : look.indent_right;
  const double first = look.first_line_chars ? *look.first_line_chars / 100 * unit : look.first_line;
  const double text_width = std::max(unit, width - left - right);
  double first_x = std::max(-left, first);
  if (const auto label = styles.label(look)) {
    first_x += label->width_em * look.font_size * 20;
    const double tab = styles.default_tab_stop();
    if (label->suffix == LayoutStyles::Label::Suffix::tab)
      first_x = first_x <= 0 ? 0 : (std::floor(first_x / tab) + 1) * tab;
    else if (label->suffix == LayoutStyles::Label::Suffix::space)
      first_x += look.font_size * 5;
  }
  // The first line is as wide as the others; it begins further in or out.
  LineBuilder builder(text_width, text_width, first_x, styles.default_tab_stop());
  MeasuredParagraph out;
  double size = look.font_size;
  const FontMetrics* latin = look.latin;
  const FontMetrics* east_asian_font = look.east_asian;
  bool hidden = false;

  auto off_flow = [&](Element e) {
    e.walk([&](Element inner) {
      const bool picture = inner.is("inline", docx::kWP);
      if (picture) out.picture_lines.push_back(builder.current_line());
      return !picture;
    });
  };
  // Text is decoded as it is laid out; runs of Chinese characters go a line at a time.
  auto add_text = [&](Element t) {
    if (hidden) return;
    for (xmlNode* n = t.node()->children; n; n = n->next) {
      if ((n->type != XML_TEXT_NODE && n->type != XML_CDATA_SECTION_NODE) || !n->content) continue;
      const auto* s = reinterpret_cast<const uint8_t*>(n->content);
      const auto length = static_cast<int32_t>(std::min<std::size_t>(std::strlen(reinterpret_cast<const char*>(s)), INT32_MAX));
      std::size_t chinese = 0;
      auto flush = [&] {
        if (chinese > 0) builder.east_asian_text(chinese, size, geometry.char_extra, east_asian_font);
        chinese = 0;
      };
      for (int32_t i = 0; i < length;) {
        UChar32 c = s[i];
        if (c < 0x80) ++i;
        else U8_NEXT(s, i, length, c);
        const char32_t code = c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
        if (code != 0x3000 && is_east_asian(code)) {
          ++chinese;
          continue;
        }
        flush();
        builder.character(code, size, geometry.char_extra, latin, east_asian_font);
      }
      flush();
    }
  };

  p.walk([&](Element e) {
    if (e.ns() == docx::kW) {
      const std::string_view name = e.local_name();
      if (name == "pPr" || name == "rPr" || name == "instrText") return false;
      if (name == "r") {
        const RunLook run = styles.run(e, look);
        size = run.font_size;
        latin = run.latin;
        east_asian_font = run.east_asian;
        hidden = run.hidden;
        return true;
      }
      if (name == "t" || name == "delText") {
        add_text(e);
        return false;
      }
      if (name == "tab" || name == "ptab") {
        if (!hidden) builder.tab(size);
        return false;
      }
      if (name == "br") {
        const std::string type = e.attr("type").value_or("textWrapping");
        if (type == "page" || (type == "column" && geometry.columns == 1)) builder.page_break();
        else if (!hidden) builder.line_break(size);
        return false;
      }
      if (name == "cr") {
        if (!hidden) builder.line_break(size);
        return false;
      }
      if (name == "footnoteReference" || name == "endnoteReference") {
        // The note's number, raised and smaller; about one digit wide.
        if (!hidden) builder.character(U'1', size, geometry.char_extra);
        out.notes.push_back({builder.current_line(), e.attr("id").value_or(""), name == "endnoteReference"});
        return false;
      }
      if (name == "sym" || name == "noBreakHyphen") {
        if (!hidden) builder.character(name == "sym" ? U'\u25A1' : U'-', size, geometry.char_extra);
        return false;
      }
      if (name == "object" || name == "pict") {
        // A VML shape (an older picture, an embedded object) stands in the line unless it is
        // positioned on the page.
        Element shape = e.descendant("group", kVml);
        if (!shape) shape = e.descendant("shape", kVml);
        const std::string style = shape.attr("style", nullptr).value_or("");
        if (shape && style.find("position:absolute") == std::string::npos)
          builder.picture(vml_length(style, "width"), vml_length(style, "height"));
        off_flow(e);
        return false;
      }
      if (name == "txbxContent") {
        off_flow(e);
        return false;
      }
      return true;
    }
    if (e.is("inline", docx::kWP)) {
      const Element extent = e.child("extent", docx::kWP);
      builder.picture(twips_of_emu(extent, "cx"), twips_of_emu(extent, "cy"));
      out.picture_lines.push_back(builder.current_line());
      return false;
    }
    if (e.is("anchor", docx::kWP) || e.is("Fallback", kMarkupCompatibility)) {
      off_flow(e);
      return false;
    }
    if (e.is("t", kMath)) {
      add_text(e);
      return false;
    }
    return true;
  });
  out.ends_with_page_break = builder.break_pending();
  out.lines = builder.take();
  // The paragraph mark sits on the last line.
  Line& last = out.lines.back();
  last.font_size = std::max(last.font_size, look.font_size);
  if (look.latin) last.western_line_em = std::max(last.western_line_em, look.latin->line_em);
  if (look.east_asian) last.east_asian_line_em = std::max(last.east_asian_line_em, look.east_asian->line_em);
  for (Line& line : out.lines)
    if (line.font_size <= 0) line.font_size = look.font_size;
  return out;
}

double line_height(const Line& line, const ParagraphLook& look, const PageGeometry& geometry) {
  const double western = line.western_line_em > 0 ? line.western_line_em : kWesternLine;
  const double east_asian = line.east_asian_line_em > 0 ? line.east_asian_line_em : kEastAsianLine;
  const double text = line.font_size * 20 * (line.has_east_asian ? east_asian : western);
  const double single = std::max(text, line.picture);
  const bool grid = geometry.line_grid && look.snap_to_grid;
  switch (look.line_rule) {
    case LineRule::exact:
      // An exact height clips what is taller, pictures included.
      return std::max(20.0, look.line);
    case LineRule::at_least:
      return std::max({look.line, grid ? std::max(single, geometry.line_pitch) : single});
    case LineRule::automatic:
      break;
  }
  // On the grid a line is at least one pitch, and a multiple is a multiple of the pitch. A line
  // of Chinese text takes as many whole pitches as its text needs (a heading of 三号 on the usual
  // grid takes two); Western text and pictures widen the line by their own height times the
  // multiple.
  const double multiple = std::clamp(look.line / 240, 0.06, 20.0);
  if (!grid) return single * multiple;
  const double pitches = geometry.line_pitch * multiple;
  if (line.has_east_asian && line.picture <= text)
    return std::max(pitches, std::ceil((text - 0.5) / geometry.line_pitch) * geometry.line_pitch);
  return std::max(pitches, single * multiple);
}

namespace {
// The spacing asked for above and below the paragraph, its borders aside.
double spacing_before(const ParagraphLook& look, const PageGeometry& geometry) {
  return std::max(0.0, look.before_lines ? *look.before_lines / 100 * geometry.line_pitch : look.before);
}
double spacing_after(const ParagraphLook& look, const PageGeometry& geometry) {
  return std::max(0.0, look.after_lines ? *look.after_lines / 100 * geometry.line_pitch : look.after);
}
}  // namespace

double space_before(const ParagraphLook& look, const PageGeometry& geometry) {
  return spacing_before(look, geometry) + look.border_top;
}

double space_after(const ParagraphLook& look, const PageGeometry& geometry) {
  return spacing_after(look, geometry) + look.border_bottom;
}

namespace {
// Neighbours with the same borders stand in one box: no bottom border between them, no top
// border, the border between them instead.
bool same_box(const ParagraphLook& above, const ParagraphLook& below) {
  return (above.border_top > 0 || above.border_bottom > 0 || above.border_between > 0) &&
         above.border_top == below.border_top && above.border_bottom == below.border_bottom &&
         above.border_between == below.border_between && above.indent_left == below.indent_left &&
         above.indent_right == below.indent_right;
}
}  // namespace

double space_between(const ParagraphLook& above, const ParagraphLook& below, const PageGeometry& geometry) {
  const bool same_style = above.style_id == below.style_id;
  const double borders = same_box(above, below) ? below.border_between : above.border_bottom + below.border_top;
  const double after = above.contextual_spacing && same_style ? 0 : spacing_after(above, geometry);
  const double before = below.contextual_spacing && same_style ? 0 : spacing_before(below, geometry);
  // Automatic (web page) spacing leaves none between the items of a list; numbered headings
  // are headings, not list items.
  if (above.after_auto && below.before_auto) {
    const auto list_item = [](const ParagraphLook& look) {
      return !look.num_id.empty() && look.num_id != "0" && look.outline_level >= 9;
    };
    if (list_item(above) && list_item(below)) return borders;
  }
  return borders + std::max(after, before);
}

double FlowSpacing::before(const ParagraphLook& look, const PageGeometry& geometry) {
  const double before = above_ ? space_between(*above_, look, geometry) - above_after_ : space_before(look, geometry);
  above_ = look;
  above_after_ = space_after(look, geometry);
  return before;
}

}  // namespace trv::office
