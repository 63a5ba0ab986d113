// The paragraph and run properties that decide how much room text takes, resolved as Word
// resolves them: document defaults, then the style chain (w:basedOn, the root first), the
// numbering level, then the direct properties. Styles are resolved once and cached.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "docx/document.h"
#include "layout/font_metrics.h"

namespace trv::office {

enum class LineRule { automatic, exact, at_least };

// Lengths in twentieths of a point unless named otherwise.
struct ParagraphLook {
  double font_size = 10.5;  // points, of the paragraph mark
  LineRule line_rule = LineRule::automatic;
  double line = 240;  // 240ths of a line for automatic, else twips
  double before = 0;
  double after = 0;
  std::optional<double> before_lines;  // hundredths of a line, when set
  std::optional<double> after_lines;
  // Spacing chosen automatically, as a web page spaces its paragraphs (HTML imports): `before`
  // and `after` then hold that spacing, and neighbours share it (see layout_lines.h).
  bool before_auto = false;
  bool after_auto = false;
  double indent_left = 0;
  double indent_right = 0;
  double first_line = 0;  // negative for a hanging indent
  std::optional<double> indent_left_chars;  // hundredths of a character, when set
  std::optional<double> indent_right_chars;
  std::optional<double> first_line_chars;  // negative for a hanging indent
  bool page_break_before = false;
  bool keep_next = false;
  bool keep_lines = false;
  bool widow_control = true;
  bool snap_to_grid = true;
  bool contextual_spacing = false;
  // Room taken by the paragraph's borders above and below its text, and between it and a
  // neighbour with the same borders (the two then stand in one box).
  double border_top = 0;
  double border_bottom = 0;
  double border_between = 0;
  std::string style_id;
  int outline_level = 9;  // 0-8 for headings, 9 for body text
  std::string num_id;  // "" or "0": not numbered
  int num_level = 0;
  const FontMetrics* latin = nullptr;  // of the paragraph mark's Latin font, when known
  const FontMetrics* east_asian = nullptr;  // of its East Asian font, when known
};

struct RunLook {
  double font_size = 10.5;  // points
  bool hidden = false;
  const FontMetrics* latin = nullptr;  // of the run's Latin font, when known
  const FontMetrics* east_asian = nullptr;  // of its East Asian font, when known
};

// Width in twips of one side of a border (w:top, w:bottom … of w:pBdr or w:tcBorders; w:sz in
// eighths of a point); 0 where there is none.
double border_width(docx::Element side);

class LayoutStyles {
 public:
  explicit LayoutStyles(const docx::Document& document);
  ~LayoutStyles();
  LayoutStyles(const LayoutStyles&) = delete;
  LayoutStyles& operator=(const LayoutStyles&) = delete;

  // The look of paragraph `p`; `table_style` is the style id of the table it stands in, if any.
  ParagraphLook paragraph(docx::Element p, const std::string& table_style = {}) const;
  RunLook run(docx::Element r, const ParagraphLook& paragraph) const;
  // The document's base font size in points (document defaults and default paragraph
  // style): the character grid counts in it.
  double base_font_size() const;
  // The number label of a numbered paragraph as text ("1.2", "第一章"), and what follows it.
  struct Label {
    double width_em = 0;
    enum class Suffix { tab, space, nothing } suffix = Suffix::tab;
  };
  std::optional<Label> label(const ParagraphLook& paragraph) const;
  // w:defaultTabStop of the settings; 420 when unset.
  double default_tab_stop() const { return default_tab_stop_; }

 private:
  struct Layer;
  struct Numbering;
  const Layer& paragraph_style(const std::string& id) const;
  const Layer& style_only(const std::string& id) const;  // the style chain without the defaults
  const Layer& character_style(const std::string& id, int depth = 0) const;
  const FontMetrics* latin_metrics(const std::optional<std::string>& font, bool bold) const;
  const FontMetrics* east_asian_metrics(const std::optional<std::string>& font) const;
  void build_style(const std::string& id, Layer& out, int depth) const;

  const docx::Document& document_;
  std::unique_ptr<Layer> defaults_;
  std::unique_ptr<Numbering> numbering_;
  double default_tab_stop_ = 420;
  // Automatic spacing before and after: a web page's 14 points, or 5 and 10 points where the
  // settings ask for fixed spacing (w:doNotUseHTMLParagraphAutoSpacing).
  double auto_before_ = 280, auto_after_ = 280;
  std::string minor_latin_, major_latin_;  // the theme's Latin fonts
  std::string minor_east_asian_, major_east_asian_;  // and its fonts for Chinese
  // Fonts not known here by the face the font table says stands in for them: its other name,
  // or Arial, Times New Roman or Courier New by the font's kind (swiss, roman, fixed pitch).
  std::unordered_map<std::string, std::string> stand_ins_;
  // Metrics by font as the properties name it, looked up once each.
  mutable std::unordered_map<std::string, const FontMetrics*> regular_cache_, bold_cache_, east_asian_cache_;
  mutable std::string last_style_id_;  // the paragraph style of the last run looked at
  mutable const Layer* last_style_ = nullptr;
  mutable std::unordered_map<std::string, std::unique_ptr<Layer>> paragraph_styles_;
  mutable std::unordered_map<std::string, std::unique_ptr<Layer>> character_styles_;
  mutable std::unordered_map<std::string, std::unique_ptr<Layer>> style_only_;
};

}  // namespace trv::office
