#include "layout/page_layout.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "layout/body_items.h"
#include "layout/layout_lines.h"
#include "layout/layout_notes.h"
#include "layout/layout_section.h"
#include "layout/layout_styles.h"
#include "layout/layout_tables.h"
#include "layout/section_starts.h"

namespace trv::office {

namespace {

using docx::Element;

// Less room than this at the foot of a page is not used to begin a row that may break.
constexpr double kMinimumRowPart = 400;

class Flow {
 public:
  explicit Flow(const docx::Document& document)
      : styles_(document), notes_(document, styles_), sections_(document.sections()) {
    begin_section(0);
  }

  void block(Element container, bool in_body) {
    for_each_block_item(container, [&](Element e) {
      if (e.is("p")) paragraph(e, in_body && e.parent() == container);
      else if (e.is("tbl")) table(e, in_body && e.parent() == container);
    });
  }

  LaidOutPages finish() {
    endnotes();
    open_item();
    while (out_.section_starts.size() < sections_.size()) out_.section_starts.push_back(page_);
    out_.total = page_;
    return std::move(out_);
  }

 private:
  double capacity() const { return geometry_.text_height * geometry_.columns; }

  void new_page() {
    ++page_;
    used_ = 0;
    page_has_footnotes_ = false;
  }

  // Room that the footnotes of `refs` (those on `line`, or all of them when `line` is negative)
  // take at the foot of the current page, the separator included when they are its first.
  double footnote_room(const std::vector<NoteReference>& refs, int line) {
    double room = 0;
    for (const NoteReference& ref : refs)
      if (!ref.endnote && (line < 0 || ref.line == line)) room += notes_.footnote(ref.id, geometry_, geometry_.column_width);
    if (room > 0 && !page_has_footnotes_) room += notes_.separator(geometry_, geometry_.column_width);
    return room;
  }

  // The endnotes that `refs` cite, kept for the end in the order of their first citation.
  void keep_endnotes(const std::vector<NoteReference>& refs) {
    for (const NoteReference& ref : refs)
      if (ref.endnote && notes_.endnote(ref.id) && endnote_ids_.insert(ref.id).second) endnotes_.push_back(ref.id);
  }

  // The endnotes, after the last of the body, under their separator. By index: an endnote that
  // cites one not cited before adds it to the end while they are laid out.
  void endnotes() {
    if (endnotes_.empty()) return;
    if (const Element separator = notes_.endnote_separator()) block(separator, false);
    for (std::size_t i = 0; i < endnotes_.size(); ++i) block(notes_.endnote(endnotes_[i]), false);
  }

  // Geometry of section `index`; its header and footer are those it references or, where it
  // references none of a kind, those of the section before.
  void begin_section(std::size_t index) {
    section_ = index;
    const Element section = index < sections_.size() ? sections_[index] : Element();
    bool own_header = false, own_footer = false;
    section.for_each_child([&](Element ref) {
      own_header = own_header || ref.is("headerReference");
      own_footer = own_footer || ref.is("footerReference");
    });
    has_header_ = has_header_ || own_header;
    has_footer_ = has_footer_ || own_footer;
    geometry_ = page_geometry(section, has_header_, has_footer_, styles_.base_font_size());
    section_pending_ = true;
  }

  // Before the first line of an item: a waiting page break or section start takes effect.
  void open_item() {
    if (break_pending_) {
      break_pending_ = false;
      if (!page_fresh_) new_page();
    }
    if (section_pending_) {
      section_pending_ = false;
      if (section_ < sections_.size()) {
        const Element section = sections_[section_];
        numbers_.begin_section(section, page_);
        if (section_ > 0 && numbers_.needs_blank(geometry_.start, page_)) {
          new_page();
          numbers_.begin_section(section, page_);
        }
      }
      if (out_.section_starts.size() <= section_) out_.section_starts.resize(section_ + 1, page_);
    }
    page_fresh_ = false;
  }

  void end_section_after(Element p) {
    if (!p.child("pPr").child("sectPr")) return;
    begin_section(section_ + 1);
    if (geometry_.start != SectionStart::continuous && geometry_.start != SectionStart::next_column)
      break_pending_ = true;
  }

  void paragraph(Element p, bool in_body) {
    const ParagraphLook look = styles_.paragraph(p);
    if (look.page_break_before && used_ > 0) break_pending_ = true;
    const bool starts_on_break = break_pending_;
    open_item();
    const MeasuredParagraph measured = measure_paragraph(p, look, styles_, geometry_, geometry_.column_width);
    keep_endnotes(measured.notes);

    std::vector<double> heights;
    heights.reserve(measured.lines.size());
    double lines_total = 0;
    for (const Line& line : measured.lines) {
      heights.push_back(line_height(line, look, geometry_));
      lines_total += heights.back();
    }
    const double before = spacing_.before(look, geometry_);
    const double after = space_after(look, geometry_);

    const int first_page = page_;
    const double used_before = used_;
    if (used_ > 0) used_ = std::max(0.0, used_ + before);
    else if (starts_on_break || page_ == 1) used_ += std::max(0.0, before);

    // Lines go on the page while they fit; a paragraph split over pages keeps at least two
    // lines on each side when widow control is on.
    std::vector<int> line_pages(heights.size(), page_);
    const std::size_t n = heights.size();
    std::size_t k = 0;
    bool first_break = true;
    while (k < n) {
      const double notes = measured.notes.empty() ? 0 : footnote_room(measured.notes, static_cast<int>(k));
      if (used_ + heights[k] + notes <= capacity() + 0.5 || used_ <= 0 || measured.lines[k].break_only) {
        line_pages[k] = page_;
        used_ += heights[k] + notes;
        page_has_footnotes_ = page_has_footnotes_ || notes > 0;
        if (measured.lines[k].page_break_after && k + 1 < n) new_page();
        ++k;
        continue;
      }
      if (first_break) {
        first_break = false;
        std::size_t back = 0;
        if (look.keep_lines && lines_total <= capacity()) back = k;
        else if (look.widow_control && n >= 2 && k == 1) back = 1;
        else if (look.widow_control && n >= 3 && k == n - 1 && k >= 2) back = 1;
        k -= back;
      }
      new_page();
      if (k == 0) keep_with_previous();
    }
    used_ += after;
    if (used_ > capacity()) used_ = capacity();

    const int last_page = line_pages.empty() ? page_ : line_pages.back();
    if (in_body) out_.paragraphs.push_back(last_page);
    for (int line : measured.picture_lines)
      out_.pictures.push_back(line_pages[std::clamp<std::size_t>(line, 0, n - 1)]);

    // Remember the paragraph for a following one that its keep-with-next should pull along.
    previous_keep_ = look.keep_next && first_page == last_page && used_before > 0 ? std::optional<Kept>(Kept{
                         in_body ? static_cast<int>(out_.paragraphs.size()) - 1 : -1,
                         static_cast<int>(out_.pictures.size()) - static_cast<int>(measured.picture_lines.size()),
                         static_cast<int>(out_.pictures.size()), used_ - used_before, last_page})
                                                                                 : std::nullopt;
    if (measured.ends_with_page_break) break_pending_ = true;
    end_section_after(p);
  }

  // A heading kept with the paragraph that just moved to a new page moves along with it.
  void keep_with_previous() {
    if (!previous_keep_ || previous_keep_->page != page_ - 1 || previous_keep_->height >= capacity()) return;
    if (previous_keep_->paragraph >= 0) out_.paragraphs[previous_keep_->paragraph] = page_;
    for (int i = previous_keep_->pictures_from; i < previous_keep_->pictures_to; ++i) out_.pictures[i] = page_;
    used_ += previous_keep_->height;
    previous_keep_.reset();
  }

  void table(Element tbl, bool in_body) {
    open_item();
    previous_keep_.reset();
    spacing_.part();
    const std::vector<RowBox> rows = measure_rows(tbl, styles_, geometry_, geometry_.column_width);
    double header = 0;
    bool in_header = true;
    for (const RowBox& row : rows) {
      in_header = in_header && row.header;
      if (in_header) header += row.height;
      keep_endnotes(row.notes);
      const double notes = row.notes.empty() ? 0 : footnote_room(row.notes, -1);
      const double h = row.height + notes;
      if (used_ + h > capacity() + 0.5 && used_ > 0) {
        const bool split = !row.cant_split && capacity() - used_ >= kMinimumRowPart;
        if (!split || h <= capacity() - used_ + kMinimumRowPart) {
          new_page();
          if (!in_header) used_ += std::min(header, capacity() / 2);
        }
      }
      double remaining = h;
      while (used_ + remaining > capacity() + 0.5) {
        remaining -= std::max(0.0, capacity() - used_);
        new_page();
        if (!in_header) used_ += std::min(header, capacity() / 2);
      }
      used_ += remaining;
      page_has_footnotes_ = page_has_footnotes_ || notes > 0;
      for (int i = 0; i < row.pictures; ++i) out_.pictures.push_back(page_);
    }
    if (in_body) out_.tables.push_back(page_);
  }

  struct Kept {
    int paragraph;
    int pictures_from;
    int pictures_to;
    double height;
    int page;
  };

  LayoutStyles styles_;
  LayoutNotes notes_;
  bool page_has_footnotes_ = false;
  std::vector<std::string> endnotes_;  // referenced, in the order of their first reference
  std::set<std::string> endnote_ids_;
  const std::vector<Element>& sections_;
  std::size_t section_ = 0;
  PageGeometry geometry_;
  PageNumbers numbers_;
  bool has_header_ = false;
  bool has_footer_ = false;
  int page_ = 1;
  double used_ = 0;
  bool page_fresh_ = true;
  bool break_pending_ = false;
  bool section_pending_ = true;
  FlowSpacing spacing_;
  std::optional<Kept> previous_keep_;
  LaidOutPages out_;
};

}  // namespace

LaidOutPages estimate_layout(const docx::Document& document) {
  Flow flow(document);
  if (document.body()) flow.block(document.body(), true);
  return flow.finish();
}

}  // namespace trv::office
