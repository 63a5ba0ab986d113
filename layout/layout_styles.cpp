/*
 * Resolves the paragraph and run properties that decide how much room text takes, by stacking
 * Layers of optional values, each level overwriting only what it sets. The constructor fills
 * defaults_ from w:docDefaults and reads the numbering, settings, font table and theme parts, each
 * in its own try block, so a part that throws Error leaves only its own data unset. paragraph()
 * stacks the defaults, the style chain, an optional table style, the numbering level and the
 * direct properties, then flattens the result into a ParagraphLook with fallbacks; run() picks
 * each property from the direct properties, the character style or the paragraph style. Resolved
 * styles and font metrics are cached in mutable maps that const methods fill on first use.
 */
#include "layout/layout_styles.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>

#include "docx/error.h"

namespace trv::office {

namespace {

using docx::Element;

// Style chains deeper than this are taken to be loops.
constexpr int kMaxStyleDepth = 16;

// A number as properties write them ("240", "-0.5"); nothing for text that is none or absurd.
std::optional<double> parse_number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // value != value is true only for NaN; infinities fail the ±1e7 bound. Text after a valid number
  // is not checked, so "240pt" gives 240.
  if (error != std::errc() || end == text.data() || value != value || value > 1e7 || value < -1e7) return std::nullopt;
  return value;
}

// An absent attribute and an unparsable one both give nullopt, so either leaves the property unset
// at this level.
std::optional<double> number(Element e, std::string_view name) {
  const auto v = e.attr(name);
  return v ? parse_number(*v) : std::nullopt;
}

// A missing element gives nullopt (not set). A present element without w:val is on; "0", "false"
// and "off" are off, and any other value is on.
std::optional<bool> on_off(Element e) {
  if (!e) return std::nullopt;
  const auto v = e.val();
  return !v || !(*v == "0" || *v == "false" || *v == "off");
}

}  // namespace

// The properties of a run that the layout needs; absent: not set at this level.
struct RunProps {
  std::optional<double> font_size;
  std::optional<std::string> latin_font;  // a family name, or "@" and a theme font ("@minorHAnsi")
  std::optional<std::string> east_asian_font;
  std::optional<bool> bold;
};

// One pass over run properties (runs are many); a run's character style and hidden mark go
// to `style` and `hidden` when asked for.
void read_run_props(Element rpr, RunProps& out, std::optional<std::string>* style = nullptr, bool* hidden = nullptr) {
  rpr.for_each_child([&](Element e) {
    const std::string_view name = e.local_name();
    if (name != "sz" && name != "rFonts" && name != "b" && name != "rStyle" && name != "vanish") return;
    // Elements for which in() is false are skipped, as in read_paragraph.
    if (!e.in()) return;
    if (name == "sz") {
      // w:sz counts half-points: sz="21" gives 10.5 points. Zero, negative or unparsable sizes
      // leave the size unset.
      if (auto sz = number(e, "val"); sz && *sz > 0) out.font_size = *sz / 2;
    } else if (name == "rFonts") {
      // A theme font wins over the named one.
      std::string_view ascii, ascii_theme, east_asia, east_asia_theme;
      // Each attribute keeps its last occurrence. The theme name is checked first below, so
      // asciiTheme="minorHAnsi" with ascii="Calibri" gives "@minorHAnsi".
      e.for_each_attr([&](std::string_view attr, std::string_view value) {
        if (attr == "ascii") ascii = value;
        else if (attr == "asciiTheme") ascii_theme = value;
        else if (attr == "eastAsia") east_asia = value;
        else if (attr == "eastAsiaTheme") east_asia_theme = value;
      });
      if (!ascii_theme.empty()) out.latin_font = "@" + std::string(ascii_theme);
      else if (!ascii.empty()) out.latin_font = std::string(ascii);
      if (!east_asia_theme.empty()) out.east_asian_font = "@" + std::string(east_asia_theme);
      else if (!east_asia.empty()) out.east_asian_font = std::string(east_asia);
    } else if (name == "b") {
      // on_off is never empty here because e exists, so a w:b element always sets bold, either on
      // or off.
      out.bold = on_off(e);
    } else if (name == "rStyle" && style) {
      *style = e.val();
    } else if (name == "vanish" && hidden) {
      *hidden = on_off(e).value_or(false);
    }
  });
}

// A side with no w:val counts as nil. w:sz is in eighths of a point, capped at 96 (12 pt); sz="4"
// gives 4 * 20 / 8 = 10 twips.
double border_width(Element side) {
  const std::string kind = side.attr("val").value_or("nil");
  if (kind == "nil" || kind == "none") return 0;
  return std::clamp(number(side, "sz").value_or(0), 0.0, 96.0) * 20 / 8;
}

namespace {
// Room in twips that a paragraph border (w:top, w:bottom, w:between of w:pBdr) takes: its
// distance from the text (w:space, points) and its width.
double border_room(Element side) {
  // w:space is added only when there is a visible border. For sz="4" and space="1" this is 10 + 1
  // * 20 = 30 twips; with val="none" it is 0 whatever the space.
  const double width = border_width(side);
  return width > 0 ? std::clamp(number(side, "space").value_or(0), 0.0, 31.0) * 20 + width : 0;
}
}  // namespace

// What one level (defaults, a style, the numbering, the paragraph) sets; absent: not set.
struct LayoutStyles::Layer {
  std::optional<double> font_size;
  std::optional<LineRule> line_rule;
  // line is in 240ths of a line for the automatic rule and in twips otherwise; before and after
  // are in twips, and the *_lines fields in hundredths of a line.
  std::optional<double> line, before, after, before_lines, after_lines;
  std::optional<double> indent_left, indent_right, first_line;
  // In hundredths of a character; at the same level they coexist with the twip values (see
  // overlay).
  std::optional<double> indent_left_chars, indent_right_chars, first_line_chars;
  std::optional<bool> page_break_before, keep_next, keep_lines, widow_control, snap_to_grid, contextual_spacing;
  std::optional<bool> before_auto, after_auto;
  std::optional<double> border_top, border_bottom, border_between;
  std::optional<std::string> num_id;
  std::optional<int> num_level, outline_level;
  // The font of Latin text: a family name, or "@" and a theme font ("@minorHAnsi").
  std::optional<std::string> latin_font;
  std::optional<std::string> east_asian_font;  // the same for East Asian text
  std::optional<bool> bold;

  // Run properties enter through RunProps, so a style's rPr and a run's rPr are parsed by the same
  // code.
  void read_run(Element rpr) {
    RunProps props;
    read_run_props(rpr, props);
    take_run(props);
  }
  // Only properties that are set overwrite, so an rPr without w:sz keeps the size from the level
  // below.
  void take_run(const RunProps& props) {
    if (props.font_size) font_size = props.font_size;
    if (props.latin_font) latin_font = props.latin_font;
    if (props.east_asian_font) east_asian_font = props.east_asian_font;
    if (props.bold) bold = props.bold;
  }

  // A null pPr sets nothing; the same holds for the null Element a missing style, numbering level
  // or child gives.
  void read_paragraph(Element ppr) {
    if (!ppr) return;
    // One pass over the properties and their attributes.
    ppr.for_each_child([&](Element e) {
      if (!e.in()) return;
      const std::string_view name = e.local_name();
      if (name == "spacing") {
        read_spacing(e);
      } else if (name == "ind") {
        read_indents(e);
      } else if (name == "pageBreakBefore") {
        page_break_before = on_off(e);
      } else if (name == "outlineLvl") {
        // The value is clamped to 0–9 and truncated, so outlineLvl="12" gives 9, the body-text
        // value.
        if (auto v = number(e, "val")) outline_level = static_cast<int>(std::clamp(*v, 0.0, 9.0));
      } else if (name == "keepNext") {
        keep_next = on_off(e);
      } else if (name == "keepLines") {
        keep_lines = on_off(e);
      } else if (name == "widowControl") {
        widow_control = on_off(e);
      } else if (name == "snapToGrid") {
        snap_to_grid = on_off(e);
      } else if (name == "contextualSpacing") {
        contextual_spacing = on_off(e);
      } else if (name == "pBdr") {
        // Only top, bottom and between are read. A side that is present with val="none" sets the
        // room to 0, which still overrides a border that a lower level inherits.
        e.for_each_child([&](Element side) {
          const std::string_view which = side.local_name();
          if (which == "top") border_top = border_room(side);
          else if (which == "bottom") border_bottom = border_room(side);
          else if (which == "between") border_between = border_room(side);
        });
      } else if (name == "numPr") {
        // numId is kept as text, and "0" is handled later as "not numbered". An ilvl without a
        // numId sets only the level.
        if (auto id = e.child("numId").val()) num_id = *id;
        if (auto level = number(e.child("ilvl"), "val")) num_level = static_cast<int>(*level);
      }
    });
  }

  // When lineRule is absent the rule counts as "auto". A lineRule without a usable line value is
  // dropped, so the rule below stays in force.
  void read_spacing(Element spacing) {
    std::optional<double> line_value;
    std::string_view rule = "auto";
    spacing.for_each_attr([&](std::string_view name, std::string_view value) {
      if (name == "line") line_value = parse_number(value);
      else if (name == "lineRule") rule = value;
      else if (name == "before") { if (auto v = parse_number(value)) before = v; }
      else if (name == "after") { if (auto v = parse_number(value)) after = v; }
      else if (name == "beforeLines") { if (auto v = parse_number(value)) before_lines = v; }
      else if (name == "afterLines") { if (auto v = parse_number(value)) after_lines = v; }
      else if (name == "beforeAutospacing") before_auto = value == "1" || value == "true" || value == "on";
      else if (name == "afterAutospacing") after_auto = value == "1" || value == "true" || value == "on";
    });
    if (line_value) {
      line = *line_value;
      // Any rule other than exact or atLeast, including an unknown one, is treated as automatic.
      line_rule = rule == "exact" ? LineRule::exact : rule == "atLeast" ? LineRule::at_least : LineRule::automatic;
    }
  }

  // Within one w:ind, hanging beats firstLine and hangingChars beats firstLineChars. A twip
  // first-line value clears a character one only when it comes before it, so firstLine="420" with
  // firstLineChars="200" keeps both.
  void read_indents(Element ind) {
    // Later attributes of the same meaning win as before: start over left, end over right.
    std::optional<double> left, start, right, end, left_chars, start_chars, right_chars, end_chars;
    std::optional<double> first, hanging, first_chars, hanging_chars;
    ind.for_each_attr([&](std::string_view name, std::string_view value) {
      std::optional<double>* slot = name == "left" ? &left : name == "start" ? &start : name == "right" ? &right
                                  : name == "end" ? &end : name == "leftChars" ? &left_chars
                                  : name == "startChars" ? &start_chars : name == "rightChars" ? &right_chars
                                  : name == "endChars" ? &end_chars : name == "firstLine" ? &first
                                  : name == "hanging" ? &hanging : name == "firstLineChars" ? &first_chars
                                  : name == "hangingChars" ? &hanging_chars : nullptr;
      // A duplicated attribute keeps its last value, and an unparsable one clears its slot as if
      // it were absent.
      if (slot) *slot = parse_number(value);
    });
    if (left) indent_left = left;
    if (start) indent_left = start;
    if (right) indent_right = right;
    if (end) indent_right = end;
    if (left_chars) indent_left_chars = left_chars;
    if (start_chars) indent_left_chars = start_chars;
    if (right_chars) indent_right_chars = right_chars;
    if (end_chars) indent_right_chars = end_chars;
    if (first) first_line = first, first_line_chars.reset();
    // Hanging indents are stored as negative first-line indents: hanging="420" gives first_line =
    // -420.
    if (hanging) first_line = -*hanging, first_line_chars.reset();
    if (first_chars) first_line_chars = first_chars;
    if (hanging_chars) first_line_chars = -*hanging_chars;
  }

  // Lays `over` on top of this level.
  void overlay(const Layer& over) {
    auto take = [](auto& mine, const auto& theirs) {
      if (theirs) mine = theirs;
    };
    take(font_size, over.font_size);
    take(line_rule, over.line_rule);
    take(line, over.line);
    // Spacing in lines beats spacing in points at the same level and below.
    if (over.before) before = over.before, before_lines.reset();
    if (over.after) after = over.after, after_lines.reset();
    take(before_lines, over.before_lines);
    take(after_lines, over.after_lines);
    // Indents follow the spacing rule: a twip indent at a higher level clears a character indent
    // from below, but a character indent set at the same level survives and takes precedence
    // later.
    if (over.indent_left) indent_left = over.indent_left, indent_left_chars.reset();
    if (over.indent_right) indent_right = over.indent_right, indent_right_chars.reset();
    if (over.first_line) first_line = over.first_line, first_line_chars.reset();
    take(indent_left_chars, over.indent_left_chars);
    take(indent_right_chars, over.indent_right_chars);
    take(first_line_chars, over.first_line_chars);
    take(page_break_before, over.page_break_before);
    take(keep_next, over.keep_next);
    take(keep_lines, over.keep_lines);
    take(widow_control, over.widow_control);
    take(snap_to_grid, over.snap_to_grid);
    take(contextual_spacing, over.contextual_spacing);
    take(before_auto, over.before_auto);
    take(border_top, over.border_top);
    take(border_bottom, over.border_bottom);
    take(border_between, over.border_between);
    take(after_auto, over.after_auto);
    take(num_id, over.num_id);
    take(num_level, over.num_level);
    take(outline_level, over.outline_level);
    take(latin_font, over.latin_font);
    take(east_asian_font, over.east_asian_font);
    take(bold, over.bold);
  }
};

// The Elements in both maps point into xml, so xml has to stay alive as long as the maps do.
struct LayoutStyles::Numbering {
  docx::XmlDocPtr xml;
  std::map<std::string, Element> abstract_of_num;  // numId -> w:abstractNum
  // abstractNumId -> w:abstractNum, filled first so that the w:num entries can be resolved against
  // it.
  std::map<std::string, Element> abstract_by_id;

  // Gives the first w:lvl whose ilvl matches. A level without ilvl counts as -1 and never matches;
  // an unknown numId or level gives a null Element, from which later reads get nothing.
  Element level(const std::string& num_id, int ilvl) const {
    auto it = abstract_of_num.find(num_id);
    if (it == abstract_of_num.end()) return {};
    Element found;
    it->second.for_each_child([&](Element lvl) {
      if (!found && lvl.is("lvl") && number(lvl, "ilvl").value_or(-1) == ilvl) found = lvl;
    });
    return found;
  }
};

LayoutStyles::LayoutStyles(const docx::Document& document)
    : document_(document), defaults_(std::make_unique<Layer>()), numbering_(std::make_unique<Numbering>()) {
  const Element defaults = document.styles_root().child("docDefaults");
  // 10 points is the size used when w:docDefaults sets no w:sz. Because defaults_ always carries a
  // size, every layer built from it has one.
  defaults_->font_size = 10.0;
  defaults_->read_run(defaults.child("rPrDefault").child("rPr"));
  defaults_->read_paragraph(defaults.child("pPrDefault").child("pPr"));

  // Numbering and settings only refine the layout: a part that cannot be read is left out.
  try {
    // Two passes are made, so a w:num can refer to an abstractNum that appears later in the part.
    // A w:num that names an unknown abstractNum is skipped.
    if (auto bytes = document.related_part("numbering")) {
      numbering_->xml = docx::parse_xml(*bytes, "numbering");
      const Element root(xmlDocGetRootElement(numbering_->xml.get()));
      root.for_each_child([&](Element e) {
        if (e.is("abstractNum"))
          if (auto id = e.attr("abstractNumId")) numbering_->abstract_by_id[*id] = e;
      });
      root.for_each_child([&](Element e) {
        if (!e.is("num")) return;
        const auto id = e.attr("numId");
        const auto abstract = e.child("abstractNumId").val();
        if (!id || !abstract) return;
        auto it = numbering_->abstract_by_id.find(*abstract);
        if (it != numbering_->abstract_by_id.end()) numbering_->abstract_of_num[*id] = it->second;
      });
    }
  } catch (const Error&) {
    // The whole numbering is reset, so maps half-filled before the error are not kept. Only Error
    // is caught; other exceptions pass through.
    numbering_ = std::make_unique<Numbering>();
  }
  try {
    if (auto bytes = document.related_part("settings")) {
      const docx::XmlDocPtr xml = docx::parse_xml(*bytes, "settings");
      const Element root(xmlDocGetRootElement(xml.get()));
      // A tab stop under 20 twips is ignored, and the default of 420 stays.
      if (auto tab = number(root.child("defaultTabStop"), "val"); tab && *tab >= 20) default_tab_stop_ = *tab;
      if (on_off(root.child("compat").child("doNotUseHTMLParagraphAutoSpacing")).value_or(false))
        auto_before_ = 100, auto_after_ = 200;
    }
  } catch (const Error&) {
  }
  try {
    if (auto bytes = document.related_part("fontTable")) {
      const docx::XmlDocPtr xml = docx::parse_xml(*bytes, "fontTable");
      Element(xmlDocGetRootElement(xml.get())).for_each_child([&](Element font) {
        const std::string name = font.attr("name").value_or("");
        if (!font.is("font") || name.empty() || font_metrics(name, false)) return;
        const std::string other = font.child("altName").val().value_or("");
        const std::string kind = font.child("family").val().value_or("auto");
        const bool fixed = font.child("pitch").val().value_or("") == "fixed";
        std::string stand_in = !other.empty() && font_metrics(other, false) ? other
                               : fixed && kind == "modern"                 ? "Courier New"
                               : kind == "swiss"                           ? "Arial"
                               : kind == "roman"                           ? "Times New Roman"
                                                                           : "";
        if (!stand_in.empty()) stand_ins_[name] = std::move(stand_in);
      });
    }
  } catch (const Error&) {
  }
  // The theme names the fonts that "minorHAnsi" and "majorHAnsi" stand for.
  try {
    if (auto bytes = document.related_part("theme")) {
      const docx::XmlDocPtr xml = docx::parse_xml(*bytes, "theme");
      constexpr const char* kDrawing = "http://schemas.openxmlformats.org/drawingml/2006/main";
      Element(xmlDocGetRootElement(xml.get())).walk([&](Element e) {
        // The East Asian font: the scheme's own, or else the one it names for Simplified Chinese.
        auto east_asian = [&](Element scheme) {
          // An empty w:ea typeface falls back to the w:font with script "Hans". When there is
          // none, the result is the empty string.
          std::string font = scheme.child("ea", kDrawing).attr("typeface", nullptr).value_or("");
          scheme.for_each_child([&](Element f) {
            if (font.empty() && f.is("font", kDrawing) && f.attr("script", nullptr) == "Hans")
              font = f.attr("typeface", nullptr).value_or("");
          });
          return font;
        };
        // If the theme holds several font schemes, the last one visited wins.
        if (e.is("minorFont", kDrawing)) {
          minor_latin_ = e.child("latin", kDrawing).attr("typeface", nullptr).value_or("");
          minor_east_asian_ = east_asian(e);
        }
        if (e.is("majorFont", kDrawing)) {
          major_latin_ = e.child("latin", kDrawing).attr("typeface", nullptr).value_or("");
          major_east_asian_ = east_asian(e);
        }
        // The callback returns false at minorFont and majorFont and true at every other element.
        return !(e.is("minorFont", kDrawing) || e.is("majorFont", kDrawing));
      });
    }
  } catch (const Error&) {
  }
}

// Defined here rather than in the header because unique_ptr needs Layer and Numbering to be
// complete types at the point of destruction.
LayoutStyles::~LayoutStyles() = default;

const FontMetrics* LayoutStyles::east_asian_metrics(const std::optional<std::string>& font) const {
  if (!font) return nullptr;
  // Looked up once per font: the same few fonts come back run after run.
  if (const auto found = east_asian_cache_.find(*font); found != east_asian_cache_.end()) return found->second;
  std::string_view name = *font;
  if (!name.empty() && name[0] == '@') name = name.rfind("@major", 0) == 0 ? major_east_asian_ : minor_east_asian_;
  return east_asian_cache_.emplace(*font, font_metrics(name, false)).first->second;
}

const FontMetrics* LayoutStyles::latin_metrics(const std::optional<std::string>& font, bool bold) const {
  if (!font) return nullptr;
  // Regular and bold faces are cached separately, since the same name gives different metrics for
  // each.
  auto& cache = bold ? bold_cache_ : regular_cache_;
  if (const auto found = cache.find(*font); found != cache.end()) return found->second;
  std::string name = *font;
  if (!name.empty() && name[0] == '@') name = name.rfind("@major", 0) == 0 ? major_latin_ : minor_latin_;
  const FontMetrics* metrics = font_metrics(name, bold);
  if (!metrics)
    if (const auto stand_in = stand_ins_.find(name); stand_in != stand_ins_.end())
      metrics = font_metrics(stand_in->second, bold);
  return cache.emplace(*font, metrics).first->second;
}

// The recursion reaches the root style first and each child is overlaid afterwards, so the nearest
// style wins. A basedOn pointing to itself is skipped; longer loops stop once depth passes
// kMaxStyleDepth. An unknown id leaves out unchanged.
void LayoutStyles::build_style(const std::string& id, Layer& out, int depth) const {
  const Element style = document_.style(id);
  if (!style || depth > kMaxStyleDepth) return;
  if (auto parent = style.child("basedOn").val(); parent && *parent != id) build_style(*parent, out, depth + 1);
  Layer own;
  own.read_run(style.child("rPr"));
  own.read_paragraph(style.child("pPr"));
  out.overlay(own);
}

// The stored Layer is owned through a unique_ptr, so the returned reference stays valid as the map
// grows.
const LayoutStyles::Layer& LayoutStyles::style_only(const std::string& id) const {
  auto it = style_only_.find(id);
  if (it != style_only_.end()) return *it->second;
  auto layer = std::make_unique<Layer>();
  build_style(id, *layer, 0);
  return *style_only_.emplace(id, std::move(layer)).first->second;
}

const LayoutStyles::Layer& LayoutStyles::paragraph_style(const std::string& id) const {
  auto it = paragraph_styles_.find(id);
  if (it != paragraph_styles_.end()) return *it->second;
  // The layer starts from a copy of the document defaults, so everything the style chain leaves
  // unset keeps its default value.
  auto layer = std::make_unique<Layer>(*defaults_);
  build_style(id, *layer, 0);
  return *paragraph_styles_.emplace(id, std::move(layer)).first->second;
}

const LayoutStyles::Layer& LayoutStyles::character_style(const std::string& id, int depth) const {
  auto it = character_styles_.find(id);
  if (it != character_styles_.end()) return *it->second;
  auto layer = std::make_unique<Layer>();
  const Element style = document_.style(id);
  if (style && depth <= kMaxStyleDepth) {
    // Unlike build_style, the parent's resolved layer is taken from the cache, and only rPr is
    // read.
    if (auto parent = style.child("basedOn").val(); parent && *parent != id) *layer = character_style(*parent, depth + 1);
    Layer own;
    own.read_run(style.child("rPr"));
    layer->overlay(own);
  }
  return *character_styles_.emplace(id, std::move(layer)).first->second;
}

ParagraphLook LayoutStyles::paragraph(Element p, const std::string& table_style) const {
  const Element ppr = p.child("pPr");
  std::string style_id;
  // Without a w:pStyle, the document's default paragraph style is used. If there is none, the id
  // is "" and the layer is just the defaults.
  if (auto id = ppr.child("pStyle").val()) style_id = *id;
  else if (const Element def = document_.default_paragraph_style()) style_id = def.attr("styleId").value_or("");

  // In a table the table style's paragraph properties come between the document defaults
  // and the paragraph's style.
  Layer layer = table_style.empty() ? paragraph_style(style_id) : *defaults_;
  if (!table_style.empty()) {
    layer.overlay(style_only(table_style));
    // The table style never sets the paragraph mark's size. A table style at 9 pt under a 10.5 pt
    // paragraph style still gives 10.5; the paragraph style's own chain is then overlaid without
    // its size.
    layer.font_size = paragraph_style(style_id).font_size;  // sizes stay the paragraph style's
    Layer own = style_only(style_id);
    own.font_size.reset();
    layer.overlay(own);
  }
  Layer direct;
  direct.read_paragraph(ppr);
  direct.read_run(ppr.child("rPr"));
  // A direct numId beats the style's, so a direct numId of "0" turns off numbering that the style
  // would give. The level comes from the same source order and falls back to 0.
  const std::string num_id = direct.num_id.value_or(layer.num_id.value_or(""));
  if (!num_id.empty() && num_id != "0") {
    const int level = direct.num_level.value_or(layer.num_level.value_or(0));
    Layer numbered;
    // The level's pPr, usually its indents, sits above the style and below the direct properties.
    // Its num_id is cleared so it cannot change which list applies.
    numbered.read_paragraph(numbering_->level(num_id, level).child("pPr"));
    numbered.num_id.reset();
    layer.overlay(numbered);
  }
  layer.overlay(direct);

  ParagraphLook look;
  look.font_size = layer.font_size.value_or(10.5);
  look.line_rule = layer.line_rule.value_or(LineRule::automatic);
  look.line = layer.line.value_or(240);
  // Zero or negative automatic spacing falls back to single (240). Exact and at-least values are
  // kept as they are.
  if (look.line_rule == LineRule::automatic && look.line <= 0) look.line = 240;
  look.before = layer.before.value_or(0);
  look.after = layer.after.value_or(0);
  look.before_lines = layer.before_lines;
  look.after_lines = layer.after_lines;
  look.before_auto = layer.before_auto.value_or(false);
  look.after_auto = layer.after_auto.value_or(false);
  // Automatic spacing replaces both the point value and any line-based value.
  if (look.before_auto) look.before = auto_before_, look.before_lines.reset();
  if (look.after_auto) look.after = auto_after_, look.after_lines.reset();
  look.indent_left = layer.indent_left.value_or(0);
  look.indent_right = layer.indent_right.value_or(0);
  look.first_line = layer.first_line.value_or(0);
  look.indent_left_chars = layer.indent_left_chars;
  look.indent_right_chars = layer.indent_right_chars;
  look.first_line_chars = layer.first_line_chars;
  look.page_break_before = layer.page_break_before.value_or(false);
  look.keep_next = layer.keep_next.value_or(false);
  look.keep_lines = layer.keep_lines.value_or(false);
  // Widow control and grid snapping are on unless some level turns them off.
  look.widow_control = layer.widow_control.value_or(true);
  look.snap_to_grid = layer.snap_to_grid.value_or(true);
  look.contextual_spacing = layer.contextual_spacing.value_or(false);
  look.border_top = layer.border_top.value_or(0);
  look.border_bottom = layer.border_bottom.value_or(0);
  look.border_between = layer.border_between.value_or(0);
  look.style_id = std::move(style_id);
  look.num_id = layer.num_id.value_or("");
  look.num_level = layer.num_level.value_or(0);
  // 9 means body text when no level sets an outline level.
  look.outline_level = layer.outline_level.value_or(9);
  look.latin = latin_metrics(layer.latin_font, layer.bold.value_or(false));
  look.east_asian = east_asian_metrics(layer.east_asian_font);
  return look;
}

RunLook LayoutStyles::run(Element r, const ParagraphLook& paragraph) const {
  // Runs are many: their few properties are picked from the levels, not copied with them, and
  // the paragraph style of the runs before is kept at hand.
  if (!last_style_ || last_style_id_ != paragraph.style_id) {
    // The pointer stays valid because paragraph_styles_ holds its entries through unique_ptr and
    // never removes them.
    last_style_ = &paragraph_style(paragraph.style_id);
    last_style_id_ = paragraph.style_id;
  }
  const Layer& base = *last_style_;
  RunProps direct;
  std::optional<std::string> style;
  bool hidden = false;
  read_run_props(r.child("rPr"), direct, &style, &hidden);
  const Layer* character = style ? &character_style(*style) : nullptr;
  // For each property the order is: the run's own rPr, then its character style, then the
  // paragraph style including the defaults. The paragraph mark's direct rPr plays no part.
  auto pick = [&](const auto& mine, auto member) -> const auto& {
    if (mine) return mine;
    if (character && character->*member) return character->*member;
    return base.*member;
  };
  RunLook look;
  // base always has a size, at least the constructor's 10 points, so a run with no w:sz anywhere
  // gets that size rather than 10.5.
  look.font_size = pick(direct.font_size, &Layer::font_size).value_or(10.5);
  look.latin = latin_metrics(pick(direct.latin_font, &Layer::latin_font), pick(direct.bold, &Layer::bold).value_or(false));
  look.east_asian = east_asian_metrics(pick(direct.east_asian_font, &Layer::east_asian_font));
  // Only a direct w:vanish hides a run; a style's w:vanish is not read.
  look.hidden = hidden;
  return look;
}

// The style is chosen as paragraph() chooses it for a paragraph without w:pStyle.
double LayoutStyles::base_font_size() const {
  std::string id;
  if (const Element def = document_.default_paragraph_style()) id = def.attr("styleId").value_or("");
  return paragraph_style(id).font_size.value_or(10.5);
}

std::optional<LayoutStyles::Label> LayoutStyles::label(const ParagraphLook& paragraph) const {
  if (paragraph.num_id.empty() || paragraph.num_id == "0") return std::nullopt;
  const Element lvl = numbering_->level(paragraph.num_id, paragraph.num_level);
  if (!lvl) return std::nullopt;
  const std::string format = lvl.child("numFmt").val().value_or("decimal");
  if (format == "none") return std::nullopt;
  // For these formats each number counts as one full-width character; for all others it counts as
  // half an em.
  const bool wide_digits = format.find("chinese") != std::string::npos || format.find("ideograph") != std::string::npos ||
                           format.find("japanese") != std::string::npos || format.find("Fullwidth") != std::string::npos;
  Label label;
  const Text text = from_utf8(lvl.child("lvlText").val().value_or(""));
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each %1–%9 placeholder counts as a single digit whatever the number is. "%0" or a trailing
    // "%" counts as ordinary text.
    if (text[i] == U'%' && i + 1 < text.size() && text[i + 1] >= U'1' && text[i + 1] <= U'9') {
      label.width_em += wide_digits ? 1.0 : 0.5;
      ++i;
    } else {
      // Characters below U+2E80 count as half an em, and the rest as one em. "%1.%2" in decimal
      // gives 1.5 em, and "第%1章" in chineseCounting gives 3 em.
      label.width_em += text[i] < 0x2E80 ? 0.5 : 1.0;
    }
  }
  const std::string suffix = lvl.child("suff").val().value_or("tab");
  // A missing or unknown w:suff means a tab.
  label.suffix = suffix == "space" ? Label::Suffix::space : suffix == "nothing" ? Label::Suffix::nothing : Label::Suffix::tab;
  return label;
}

}  // namespace trv::office
