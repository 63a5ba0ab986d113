/*
 * Applies the corrected copy's formatting fixes to an open document and writes the result as a new
 * file. Fixer::run collects the body paragraphs (with their roles) and then the table-cell
 * paragraphs. It first rewrites paragraph styles used by a single role, then fixes each non-blank
 * paragraph's text, runs and paragraph properties, and finally the page setup. Every fix is
 * tallied in one FixRecord, and the styles part and main part are marked changed so that saving
 * writes them. generate_fixed_copy runs this fix, saves to a temporary name inside the output
 * folder, and moves that file to the first free numbered name.
 */
#include "output/fixed_copy.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <set>
#include <unordered_map>

#include "docx/error.h"
#include "docx/temp_files.h"
#include "engine/check_options.h"
#include "engine/checker.h"
#include "engine/format_detectors.h"
#include "engine/paragraph_roles.h"
#include "engine/role_rules.h"
#include "engine/run_format.h"
#include "engine/text_helpers.h"
#include "output/atomic_file.h"
#include "output/fix_sections.h"
#include "output/fix_text.h"
#include "output/wml_edit.h"

namespace trv {

namespace fs = std::filesystem;
using docx::Element;

namespace {

// Removes every child element of `parent` with this local name; a null parent leaves nothing to
// do.
void remove_children(Element parent, const char* local) {
  if (!parent) return;
  for (Element c : parent.children(local)) wml::remove(c.node());
}

// The w:rFonts of a w:rPr, made where the schema orders it when missing.
Element fonts_of(Element rpr) {
  // set_run_property places a missing element in schema order but gives it a w:val, which w:rFonts
  // does not carry, so that attribute is removed again.
  if (Element fonts = rpr.child("rFonts")) return fonts;
  wml::set_run_property(rpr, "rFonts", "");
  Element fonts = rpr.child("rFonts");
  wml::remove_w_attr(fonts, "val");
  return fonts;
}

// w:sz counts half-points and lround rounds halves away from zero: 10.5 pt gives "21", 12 gives
// "24", 10.25 gives 20.5 and so "21".
std::string half_points(double points) { return std::to_string(std::lround(points * 2.0)); }

// The first name of a font list, as run_format reads it.
std::string first_font(const std::string& list) { return list.substr(0, list.find(';')); }

// Only the four heading roles count; body and table paragraphs do not.
bool is_heading_role(Role role) {
  return role == Role::heading1 || role == Role::heading2 || role == Role::heading3 || role == Role::heading4;
}

// Lowercasing works byte by byte, so only ASCII letters change: "Heading 2" matches "heading",
// while "标题" is matched in the name as written. A style without a w:name reads as "" and is no
// heading.
bool is_heading_style(Element style) {
  const std::string name = style.child("name").val().value_or("");
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("heading") != std::string::npos || name.find("标题") != std::string::npos;
}

// Maps one alignment bit to its w:jc value; kAlignLeft and any unlisted value give "left".
const char* jc_of(unsigned bit) {
  switch (bit) {
    case kAlignCenter: return "center";
    case kAlignRight: return "right";
    case kAlignJustify: return "both";
    case kAlignDistribute: return "distribute";
    default: return "left";
  }
}

// Returns the lowest bit set among the alignment bits up to kAlignDistribute, so when several
// alignments are allowed the lowest one becomes the target; no bit set gives kAlignLeft.
unsigned first_bit(unsigned bits) {
  for (unsigned bit = 1; bit <= kAlignDistribute; bit <<= 1)
    if (bits & bit) return bit;
  return kAlignLeft;
}

// Elements of a w:rPr that the extra-format check reads as a text effect.
constexpr const char* kEffects[] = {"effect", "textOutline", "textShadow", "scene3d", "sp3d", "textEffects", "textFill",
                                    "glow",   "reflection",  "props3d"};

// `next` is saved before a removal so the walk goes on past the removed node; elements not listed
// in kEffects and non-element nodes stay.
void remove_effects(Element rpr) {
  for (xmlNode* c = rpr.node()->children; c;) {
    xmlNode* next = c->next;
    if (c->type == XML_ELEMENT_NODE)
      for (const char* local : kEffects)
        if (Element(c).local_name() == local) {
          wml::remove(c);
          break;
        }
    c = next;
  }
}

// Holds the state of one pass over one document: the record being built, the cache of styles read,
// and flags for the current paragraph and for which parts changed. run is meant to be called once.
class Fixer {
 public:
  Fixer(docx::Document& doc, const CheckConfig& config, bool punctuation)
      : doc_(doc), config_(config), options_(parse_check_options(config)) {
    // Punctuation is rewritten only when three things hold: it was requested, check 9 is enabled,
    // and the settings allow Chinese punctuation only.
    punctuation_ = punctuation && on(9) && options_.punctuation == Punctuation::chinese_only;
  }

  FixRecord run() {
    // Paragraphs are told apart by role only where the settings name roles, as the checks do.
    const auto roles = options_.roles.in_use ? body_paragraph_roles(doc_)
                                             : std::vector<Role>(doc_.paragraphs().size(), Role::body);
    const auto& paragraphs = doc_.paragraphs();
    // These are the texts as first read, so their positions match the paragraphs before any fix
    // below changes them.
    const auto& texts = doc_.paragraph_texts();
    // Whitespace at the start is judged on the text as it was read: taken before anything changes.
    std::vector<bool> leading(paragraphs.size());
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
      leading[i] = !texts[i].empty() && (texts[i][0] == U' ' || texts[i][0] == U'\u3000' || texts[i][0] == U'\t');

    // Each paragraph with text and the role it plays: the body's, then the table cells'.
    std::vector<std::pair<Element, Role>> all;
    // Runs parallel to `all`: the body paragraph's index for body entries, -1 for table-cell
    // paragraphs, which are not recorded in FixRecord::paragraphs.
    std::vector<int> index;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
      all.emplace_back(paragraphs[i], roles[i]);
      index.push_back(static_cast<int>(i));
    }
    // A cell node that appears more than once in the row lists is taken only once, so its
    // paragraphs are not fixed and counted twice.
    std::set<xmlNode*> seen_cells;
    for (const docx::Table& table : doc_.tables())
      for (const docx::TableRow& row : table.rows)
        for (Element cell : row.cells)
          if (seen_cells.insert(cell.node()).second)
            for (Element p : docx::paragraphs_of(cell)) {
              all.emplace_back(p, Role::table);
              index.push_back(-1);
            }

    // Styles are fixed before any run, so style_of later caches the corrected styles and fix_runs
    // can drop run values that the style now gets right.
    fix_styles(all);
    for (std::size_t k = 0; k < all.size(); ++k) {
      const auto [p, role] = all[k];
      const int pi = index[k];
      // count() sets this flag, so after the paragraph's fixes it tells whether anything in this
      // paragraph changed.
      changed_here_ = false;
      // Punctuation is replaced one character for another, so the positions title_space_span finds
      // in this same text still hold after fix_punctuation.
      const Text text = pi >= 0 ? texts[static_cast<std::size_t>(pi)] : docx::paragraph_text(p);
      // Blank paragraphs (white space only, or empty) get no fix at all, not even spacing or
      // alignment.
      if (is_blank(text)) continue;
      if (punctuation_) fix_punctuation(p, text);
      if (pi >= 0 && on(18)) fix_title_space(p, text);
      fix_runs(p, role);
      fix_line_spacing(p);
      // Table paragraphs get spacing and alignment fixes but no first-line indent, title-space or
      // leading-space fix.
      if (pi >= 0) {
        fix_paragraph_spacing(p);
        fix_alignment(p, role);
        fix_indent(p, role);
        if (leading[static_cast<std::size_t>(pi)] && on(14)) strip_leading_space(p);
      } else {
        fix_paragraph_spacing(p);
        fix_alignment(p, role);
      }
      // Body entries come first in increasing order, so the recorded indices stay ascending.
      if (changed_here_ && pi >= 0) record_.paragraphs.push_back(pi);
    }
    // Page-setup fixes report into the same record; a change there also requires the main part to
    // be saved.
    if (fix_page_setup(doc_, config_, options_, record_)) main_changed_ = true;
    // The styles part is marked only when fix_styles changed a style; count() never sets
    // styles_changed_.
    if (doc_.styles_root() && styles_changed_) doc_.mark_changed(doc_.styles_root());
    if (main_changed_) doc_.mark_changed(Element(xmlDocGetRootElement(doc_.main_xml())));
    return record_;
  }

 private:
  // Checks are identified by number in the enabled set of the configuration.
  bool on(int check) const { return config_.enabled_checks.count(check) > 0; }
  // The colour fix applies only when check 4 is on and the text must be black.
  bool color_on() const { return on(4) && options_.text_color == TextColor::black_only; }

  // Each fix adds one to its kind and one to its check, and flags both the paragraph and the main
  // part as changed.
  void count(const char* kind, int check) {
    ++record_.by_kind[kind];
    ++record_.by_check[check];
    changed_here_ = true;
    main_changed_ = true;
  }

  // The paragraph's w:pStyle id, or "" when it has none; fix_styles treats "" as the default
  // paragraph style.
  std::string style_key(Element p) const { return p.child("pPr").child("pStyle").val().value_or(""); }

  // A style used by paragraphs of one role only is made right for that role in its own run
  // properties, once; a style shared by roles is left, and its paragraphs' runs carry the fix.
  void fix_styles(const std::vector<std::pair<Element, Role>>& all) {
    // Maps each style key to the set of roles that use it. A key used by both heading1 and body
    // holds two roles and is skipped below.
    std::map<std::string, std::set<Role>> users;
    for (const auto& [p, role] : all) users[style_key(p)].insert(role);
    for (const auto& [key, roles] : users) {
      if (roles.size() != 1) continue;
      const Role role = *roles.begin();
      const Element style = key.empty() ? doc_.default_paragraph_style() : doc_.style(key);
      if (!style) continue;
      const Element rpr = style.child("rPr");
      if (!rpr) continue;
      const RoleRules& rules = options_.roles.of(role);
      bool changed = false;
      auto note = [&](const char* kind, int check) {
        ++record_.by_kind[kind];
        ++record_.by_check[check];
        changed = true;
      };
      const Element fonts = rpr.child("rFonts");
      // A font is only corrected where the style already names one; a style without w:rFonts or
      // with an empty attribute is not given one.
      const std::string chinese = to_utf8(rules.chinese_font), english = to_utf8(rules.english_font);
      if (on(6) && fonts) {
        const auto font = fonts.attr("eastAsia");
        if (font && !font->empty() && first_font(*font) != chinese) {
          wml::set_w_attr(fonts, "eastAsia", chinese);
          note("中文字体", 6);
        }
      }
      if (on(7) && fonts) {
        const auto font = fonts.attr("ascii");
        if (font && !font->empty() && first_font(*font) != english) {
          wml::set_w_attr(fonts, "ascii", english);
          wml::set_w_attr(fonts, "hAnsi", english);
          note("英文字体", 7);
        }
      }
      // A style named as a heading but used by a non-heading role keeps its size, matching the
      // exemption in fix_runs.
      if (on(8) && !rules.sizes.empty() && (!is_heading_style(style) || is_heading_role(role))) {
        const auto sz = rpr.child("sz").val();
        char* end = nullptr;
        // "21" parses to 10.5 pt. Text left after the number (a non-zero *end) keeps the size from
        // being judged, so nothing is changed.
        const double points = sz ? std::strtod(sz->c_str(), &end) / 2.0 : 0;
        if (sz && end && *end == 0 && !rules.size_allowed(points)) {
          wml::set_run_property(rpr, "sz", half_points(rules.sizes.front()));
          if (rpr.child("szCs")) wml::set_run_property(rpr, "szCs", half_points(rules.sizes.front()));
          note("字号", 8);
        }
      }
      if (color_on()) {
        const ParagraphStyle read = read_style(style);
        // A theme colour reads as "theme", which is never "000000", so it is removed as well.
        if (read.color && *read.color != "000000") {
          remove_children(rpr, "color");
          note("颜色", 4);
        }
      }
      if (on(13)) {
        const ParagraphStyle read = read_style(style);
        // Strike is forbidden whatever the rules say, so it is removed in every case; bold, italic
        // and underline are removed only where their rule forbids them.
        if ((rules.bold == FormatRule::forbidden && read.bold.value_or(false)) ||
            (rules.italic == FormatRule::forbidden && read.italic.value_or(false)) ||
            (rules.underline == FormatRule::forbidden && read.underline) || read.strike.value_or(false)) {
          if (rules.bold == FormatRule::forbidden) remove_children(rpr, "b");
          if (rules.italic == FormatRule::forbidden) remove_children(rpr, "i");
          if (rules.underline == FormatRule::forbidden) remove_children(rpr, "u");
          remove_children(rpr, "strike");
          note("附加格式", 13);
        }
      }
      if (changed) {
        ++record_.styles;
        styles_changed_ = true;
      }
    }
  }

  // The run properties of a style, read as the checks read them.
  ParagraphStyle read_style(Element style) {
    // Reads a style's run properties the way the checks do, as described in the lines that follow.
    ParagraphStyle read;
    read.style = style;
    const Element rpr = style.child("rPr");
    auto on_off = [&](const char* local) -> std::optional<bool> {
      const Element e = rpr.child(local);
      if (!e) return std::nullopt;
      // A toggle element without w:val means on; only "0", "false" and "off" turn it off.
      const std::string v = e.val().value_or("true");
      if (v == "0" || v == "false" || v == "off") return false;
      return true;
    };
    read.bold = on_off("b");
    read.italic = on_off("i");
    read.strike = on_off("strike");
    const auto u = rpr.child("u").val();
    // Any w:u value other than "none" reads as single underline; a w:u without w:val reads as not
    // underlined.
    if (u && *u != "none") read.underline = std::string_view("single");
    const Element color = rpr.child("color");
    if (color.has_attr("themeColor")) read.color = "theme";
    else if (const auto v = color.val(); v && *v != "auto" && v->size() == 6) {
      std::string upper = *v;
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
      read.color = upper;
    }
    return read;
  }

  // Each paragraph style read once, after the styles were fixed, by the w:pStyle that names it.
  struct StyleLevel {
    ParagraphStyle read;
    bool heading = false;
  };
  // The cache is keyed by pStyle id alone, so the first paragraph read for a key stands for every
  // paragraph with that key. The first call happens in fix_runs, after fix_styles.
  const StyleLevel& style_of(Element p) {
    const Element id = p.child("pPr").child("pStyle");
    std::string key = id ? id.val().value_or("") : std::string();
    auto it = styles_read_.find(key);
    if (it == styles_read_.end()) {
      StyleLevel level{read_paragraph_style(doc_, p), false};
      level.heading = level.read.style && is_heading_style(level.read.style);
      it = styles_read_.emplace(std::move(key), std::move(level)).first;
    }
    return it->second;
  }

  // A run's own value is wrong: removed when its style then gives the right one, else set.
  void fix_runs(Element p, Role role) {
    const RoleRules& rules = options_.roles.of(role);
    const StyleLevel& level = style_of(p);
    const ParagraphStyle& style = level.read;
    // Size is not checked when the rules list no sizes, or when the paragraph has a heading-named
    // style but plays a non-heading role.
    const bool size_exempt = rules.sizes.empty() || (level.heading && !is_heading_role(role));
    const std::string chinese = to_utf8(rules.chinese_font), english = to_utf8(rules.english_font);
    Text text;
    for (Element run : docx::runs_of(p)) {
      text.clear();
      docx::append_run_text(text, run);
      // Runs holding only white space keep their formatting.
      if (is_blank(text)) continue;
      Element rpr = run.child("rPr");
      // Creates the run's w:rPr only when a value has to be set, so removals alone never add an
      // empty rPr.
      auto props = [&] {
        if (!rpr) rpr = wml::run_properties(run);
        return rpr;
      };
      if (color_on()) {
        const auto color = get_effective_color(run, style);
        if (color && *color != "000000") {
          // The run's own colour is removed first. Only when the colour still in effect is not
          // black is an explicit 000000 added.
          remove_children(rpr, "color");
          const auto after = get_effective_color(run, style);
          if (after && *after != "000000") wml::set_run_property(props(), "color", "000000");
          count("颜色", 4);
        }
      }
      if (on(6) && has_chinese(text)) {
        const auto font = get_effective_chinese_font(run, style);
        if (font && *font != chinese) {
          // When the style's first east-Asian font is already right and the run overrides it, the
          // override is removed; otherwise the run gets its own eastAsia font.
          const bool style_right = style.east_asia_font && first_font(*style.east_asia_font) == chinese;
          const Element fonts = rpr.child("rFonts");
          if (style_right && fonts.has_attr("eastAsia")) wml::remove_w_attr(fonts, "eastAsia");
          else wml::set_w_attr(fonts_of(props()), "eastAsia", chinese);
          count("中文字体", 6);
        }
      }
      if (on(7) && has_english_or_digit(text)) {
        const auto font = get_effective_ascii_font(run, style);
        if (font && *font != english) {
          const bool style_right = style.ascii_font && first_font(*style.ascii_font) == english;
          const Element fonts = rpr.child("rFonts");
          // ascii and hAnsi are removed or set together, so the two never disagree after the fix.
          if (style_right && (fonts.has_attr("ascii") || fonts.has_attr("hAnsi"))) {
            wml::remove_w_attr(fonts, "ascii");
            wml::remove_w_attr(fonts, "hAnsi");
          } else {
            const Element own = fonts_of(props());
            wml::set_w_attr(own, "ascii", english);
            wml::set_w_attr(own, "hAnsi", english);
          }
          count("英文字体", 7);
        }
      }
      if (on(8) && !size_exempt) {
        const auto size = get_effective_font_size(run, style);
        if (size && !rules.size_allowed(*size)) {
          // Example with sizes {12, 10.5}: a 14 pt run in a 12 pt style loses its own sz and szCs;
          // in a 14 pt style it is set to "24". szCs is only updated where the run already has
          // one.
          const bool style_right = style.size && rules.size_allowed(*style.size);
          if (style_right) {
            remove_children(rpr, "sz");
            remove_children(rpr, "szCs");
          } else {
            wml::set_run_property(props(), "sz", half_points(rules.sizes.front()));
            if (rpr.child("szCs")) wml::set_run_property(rpr, "szCs", half_points(rules.sizes.front()));
          }
          count("字号", 8);
        }
      }
      // rpr is passed by reference, so an rPr created through props() is seen by the lookups that
      // follow.
      if (on(13)) fix_extra(run, rpr, props, style, rules);
    }
  }

  template <class Props>
  void fix_extra(Element run, Element& rpr, Props&& props, const ParagraphStyle& style, const RoleRules& rules) {
    bool fixed = false;
    // Forbidden and in effect: the run's element is removed, and if the style still turns it on,
    // an explicit "0" is set. Required and not in effect: any run value such as "0" is replaced by
    // "1".
    auto rule_on_off = [&](FormatRule rule, const char* local, bool present) {
      if (rule == FormatRule::forbidden && present) {
        remove_children(rpr, local);
        // The run's explicit off beats its style's on.
        if (std::string_view(local) == "b" ? get_effective_bold(run, style) : get_effective_italic(run, style))
          wml::set_run_property(props(), local, "0");
        fixed = true;
      } else if (rule == FormatRule::required && !present) {
        remove_children(rpr, local);
        wml::set_run_property(props(), local, "1");
        fixed = true;
      }
    };
    rule_on_off(rules.bold, "b", get_effective_bold(run, style));
    rule_on_off(rules.italic, "i", get_effective_italic(run, style));
    const bool underlined = get_effective_underline(run, style).has_value();
    // Only a run's own w:u is removed, so an underline that comes from the style alone stays.
    if (rules.underline == FormatRule::forbidden && underlined && rpr.child("u")) {
      remove_children(rpr, "u");
      fixed = true;
    } else if (rules.underline == FormatRule::required && !underlined) {
      wml::set_run_property(props(), "u", "single");
      fixed = true;
    }
    if (rpr && get_effective_strike(run, style) && rpr.child("strike")) {
      remove_children(rpr, "strike");
      fixed = true;
    }
    // Border, shading, highlight and text effects are all removed from the run's own rPr whenever
    // the run shows them.
    if (has_character_border(run)) remove_children(rpr, "bdr"), fixed = true;
    if (has_character_shading(run)) remove_children(rpr, "shd"), fixed = true;
    if (has_highlight(run)) remove_children(rpr, "highlight"), fixed = true;
    if (has_text_effect(run)) remove_effects(rpr), fixed = true;
    // Emphasis marks are formatting alone; an enclosed character made by a field is text and stays.
    if (const auto em = rpr.child("em").val(); em && *em != "none" && *em != "normal") remove_children(rpr, "em"), fixed = true;
    if (fixed) count("附加格式", 13);
  }

  // Only paragraphs with their own w:line are judged; spacing that is inherited, or that has an
  // unknown lineRule, is left alone.
  void fix_line_spacing(Element p) {
    if (!on(12)) return;
    const Element spacing = p.child("pPr").child("spacing");
    const auto line = twips_attr(spacing, "line");
    if (!line) return;
    const std::string rule = spacing.attr("lineRule").value_or("auto");
    if (rule != "exact" && rule != "atLeast" && rule != "auto") return;
    const LineSpacingTarget& target = options_.line_spacing;
    const bool multiple = rule == "auto";
    // With "auto" the value counts 240ths of a line, so 360 gives 1.5 lines; with "exact" or
    // "atLeast" it counts twentieths of a point, so 560 gives 28 pt.
    const double value = multiple ? static_cast<double>(*line) / 240.0 : static_cast<double>(*line) / 20.0;
    // The spacing is kept when its kind matches the target and it lies within 0.5 pt or 0.02 lines
    // of it, so an "atLeast" value can satisfy a fixed target.
    if (target.fixed != multiple &&
        std::fabs(value - target.value) <= (target.fixed ? 0.5 : 0.02))
      return;
    // A fixed target of 28 pt writes 560 with "exact"; a multiple of 1.5 writes 360 with "auto".
    wml::set_w_attr(spacing, "line", std::to_string(std::lround(target.value * (target.fixed ? 20.0 : 240.0))));
    wml::set_w_attr(spacing, "lineRule", target.fixed ? "exact" : "auto");
    count("行距", 12);
  }

  void fix_paragraph_spacing(Element p) {
    // Runs only when the settings forbid paragraph spacing; a zero or missing value is left as it
    // is.
    if (!on(15) || options_.layout.paragraph_spacing_allowed) return;
    const Element spacing = p.child("pPr").child("spacing");
    bool fixed = false;
    for (const char* side : {"before", "after"}) {
      const auto v = twips_attr(spacing, side);
      if (!v || *v <= 0) continue;
      wml::set_w_attr(spacing, side, "0");
      // The line-based and automatic forms take precedence in Word: they go with it.
      wml::remove_w_attr(spacing, side == std::string_view("before") ? "beforeLines" : "afterLines");
      wml::remove_w_attr(spacing, side == std::string_view("before") ? "beforeAutospacing" : "afterAutospacing");
      fixed = true;
    }
    if (fixed) count("段落间距", 15);
  }

  // The alignment the check reads: the paragraph's own, else along its style chain when roles
  // are in use.
  std::string alignment(Element p) const {
    const Element ppr = p.child("pPr");
    if (auto jc = ppr.child("jc").val()) return *jc;
    if (!options_.roles.in_use) return "left";
    std::string next = ppr.child("pStyle").val().value_or(doc_.default_paragraph_style().attr("styleId").value_or(""));
    for (int depth = 0; depth < 16 && !next.empty(); ++depth) {
      const Element style = doc_.style(next);
      if (!style) break;
      if (auto jc = style.child("pPr").child("jc").val()) return *jc;
      next = style.child("basedOn").val().value_or("");
    }
    return "left";
  }

  void fix_alignment(Element p, Role role) {
    if (!on(14)) return;
    const RoleRules& rules = options_.roles.of(role);
    const std::string jc = alignment(p);
    // Without roles only "left" or "start" pass; with roles the value's bit must be among the
    // allowed alignments.
    const bool accepted = options_.roles.in_use ? (alignment_bit(jc) & rules.alignments) != 0 : jc == "left" || jc == "start";
    if (accepted) return;
    const unsigned target = options_.roles.in_use ? first_bit(rules.alignments) : kAlignLeft;
    // Creates w:pPr and w:jc when they are missing.
    wml::set_w_attr(wml::paragraph_child(wml::paragraph_properties(p), "jc"), "val", jc_of(target));
    count("对齐方式", 14);
  }

  void fix_indent(Element p, Role role) {
    if (!on(14)) return;
    const RoleRules& rules = options_.roles.of(role);
    // A role without a first-line rule, or a paragraph whose indent cannot be read, is left as it
    // is.
    if (!rules.first_line_indent) return;
    const auto indent = get_first_line_chars(doc_, p);
    if (!indent || *indent == *rules.first_line_indent) return;
    const Element ind = wml::paragraph_child(wml::paragraph_properties(p), "ind");
    // firstLine and the hanging forms are removed so that only firstLineChars, set to the rule's
    // value, decides the indent.
    for (const char* a : {"firstLine", "hanging", "hangingChars"}) wml::remove_w_attr(ind, a);
    wml::set_w_attr(ind, "firstLineChars", std::to_string(*rules.first_line_indent));
    count("首行缩进", 14);
  }

  void fix_punctuation(Element p, const Text& text) {
    const int replaced = replace_paragraph_chars(p, chinese_punctuation(text));
    // Each replaced character is one fix, so the kind "标点" counts characters, not paragraphs.
    for (int k = 0; k < replaced; ++k) count("标点", 9);
  }

  // The white space after a heading's number, where the check judges the paragraph a heading:
  // short, in a heading style, or with a bold run (read before the bold is fixed).
  void fix_title_space(Element p, const Text& text) {
    const auto span = title_space_span(text);
    if (!span) return;
    // Paragraphs of 40 characters or fewer, not counting their leading white space, are candidates
    // without further tests.
    const std::size_t stripped = text.size() - leading_white_space_length(text);
    bool candidate = stripped <= 40;
    if (!candidate) {
      const ParagraphStyle style = read_paragraph_style(doc_, p);
      candidate = style.style && is_heading_style(style.style);
      // Bold is read here from the unmodified runs because fix_runs runs later in this paragraph's
      // sequence.
      for (Element run : docx::runs_of(p)) candidate = candidate || get_effective_bold(run, style);
    }
    if (candidate && erase_paragraph_text(p, span->first, span->second)) count("标题编号空格", 18);
  }

  // Spaces, ideographic spaces and tabs before the paragraph's first other character.
  void strip_leading_space(Element p) {
    // Walks the runs in order: tabs are removed, and leading spaces are cut from w:t. The walk
    // stops at the first character that is not white space, or at any other element such as a
    // break.
    bool fixed = false;
    for (Element run : docx::runs_of(p)) {
      for (xmlNode* c = run.node()->children; c;) {
        xmlNode* next = c->next;
        const Element e(c);
        if (!e || e.is("rPr")) {
          c = next;
          continue;
        }
        if (e.is("tab")) {
          wml::remove(c);
          fixed = true;
          c = next;
          continue;
        }
        if (!e.is("t")) goto done;
        Text t = wml::t_text(e);
        std::size_t k = 0;
        while (k < t.size() && (t[k] == U' ' || t[k] == U'\u3000' || t[k] == U'\t')) ++k;
        // A w:t made only of white space is left empty and the walk goes on to the next node.
        if (k > 0) {
          wml::set_t_text(e, TextView(t).substr(k));
          fixed = true;
        }
        if (k < t.size()) goto done;
        c = next;
      }
    }
  done:
    if (fixed) count("段首空白", 14);
  }

  docx::Document& doc_;
  const CheckConfig& config_;
  CheckOptions options_;
  FixRecord record_;
  std::map<std::string, StyleLevel> styles_read_;
  bool punctuation_ = false;
  bool changed_here_ = false;
  bool main_changed_ = false;
  bool styles_changed_ = false;
};

// The static counter makes names differ within the process, and the random part makes them differ
// across processes; the leading dot starts a name many systems hide.
fs::path temporary_name(const fs::path& folder) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  return folder / fs::u8path(".修正版." + std::to_string(random()) + "-" + std::to_string(counter++) + ".tmp");
}

}  // namespace

// Sums by_kind only; by_check counts the same fixes again by check number and is not added.
int FixRecord::total() const {
  int sum = 0;
  for (const auto& [kind, n] : by_kind) sum += n;
  return sum;
}

// A fresh Fixer per call, so no cache or record carries over between documents.
FixRecord fix_document(docx::Document& doc, const CheckConfig& config, bool punctuation) {
  return Fixer(doc, config, punctuation).run();
}

// "标书.docx" with stamp "x" gives "标书_修正版_x.docx"; an empty stamp gives "标书_修正版.docx".
fs::path fixed_copy_name(const fs::path& source, const std::string& stamp) {
  return fs::u8path(source.stem().u8string() + "_修正版" + (stamp.empty() ? "" : "_" + stamp) +
                    source.extension().u8string());
}

FixedCopy generate_fixed_copy(const fs::path& docx_path, const fs::path& output_dir, const CheckConfig& config,
                              const FixOptions& options) {
  docx::Document doc(docx_path);
  return generate_fixed_copy(doc, output_dir, config, options);
}

FixedCopy generate_fixed_copy(docx::Document& doc, const fs::path& output_dir, const CheckConfig& config,
                              const FixOptions& options) {
  FixedCopy out;
  // Errors raised by the fix get a prefix for the user; other exceptions pass through unchanged.
  try {
    out.record = fix_document(doc, config, options.punctuation);
  } catch (const Error& e) {
    throw Error("无法生成修正版：" + std::string(e.what()));
  }
  // The copy is written under a temporary name in the output folder first, so the final name
  // appears only once the save is complete.
  TempPath temp(temporary_name(output_dir));
  doc.save(temp.path());
  const std::string name =
      fixed_copy_name(options.named_after.empty() ? doc.path() : options.named_after, options.stamp).u8string();
  // The name is numbered by n until a free one is found, and write failures carry the given
  // message prefix.
  out.path = move_to_new_name(
      temp.path(), output_dir, [&](int n) { return numbered_file_name(name, n); }, "无法写入修正版：");
  // Release follows a successful move, because the temporary file has then become the named copy.
  temp.release();
  return out;
}

}  // namespace trv
