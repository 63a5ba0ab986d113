#include "layout/layout_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "layout/body_items.h"
#include "layout/layout_lines.h"

namespace trv::office {

namespace {

using docx::Element;

// Word's default cell margins: 0.19 cm left and right, none above and below.
constexpr double kCellMargin = 108;
// A nesting deeper than this is laid out as empty.
constexpr int kMaxNesting = 8;

double number(Element e, std::string_view name, double fallback) {
  const auto v = e.attr(name);
  if (!v || v->empty()) return fallback;
  const double value = std::strtod(v->c_str(), nullptr);
  return std::isfinite(value) && std::fabs(value) < 1e6 ? value : fallback;
}

double cell_content(Element container, const LayoutStyles& styles, const PageGeometry& geometry, double width,
                    RowBox& into, int depth, const std::string& table_style);

std::vector<RowBox> rows_of(Element tbl, const LayoutStyles& styles, const PageGeometry& geometry, double width,
                            int depth) {
  std::vector<double> grid;
  tbl.child("tblGrid").for_each_child([&](Element col) {
    if (col.is("gridCol")) grid.push_back(std::max(0.0, number(col, "w", 0)));
  });
  double grid_total = 0;
  for (double w : grid) grid_total += w;
  // A grid wider than the room is squeezed, as Word does on opening.
  const double scale = grid_total > width * 1.05 && grid_total > 0 ? width / grid_total : 1.0;
  // Cell margins: the table's, each side of a cell may set its own (Word's default: 0.19 cm left
  // and right, none above and below).
  const Element margins = tbl.child("tblPr").child("tblCellMar");
  const double left = number(margins.child("left"), "w", kCellMargin);
  const double right = number(margins.child("right"), "w", kCellMargin);
  const double top = number(margins.child("top"), "w", 0);
  const double bottom = number(margins.child("bottom"), "w", 0);
  // Spacing between cells (w:tblCellSpacing, half the distance between two cells) runs above
  // and below every cell.
  const double spacing = 2 * std::max(0.0, number(tbl.child("tblPr").child("tblCellSpacing"), "w", 0));
  const std::string table_style = tbl.child("tblPr").child("tblStyle").val().value_or("");

  std::vector<RowBox> rows;
  for_each_block_item(tbl, [&](Element tr) {
    if (!tr.is("tr")) return;
    RowBox row;
    const Element trpr = tr.child("trPr");
    row.cant_split = static_cast<bool>(trpr.child("cantSplit")) && trpr.child("cantSplit").val().value_or("1") != "0";
    row.header = static_cast<bool>(trpr.child("tblHeader")) && trpr.child("tblHeader").val().value_or("1") != "0";
    std::size_t column = static_cast<std::size_t>(std::max(0.0, number(trpr.child("gridBefore"), "val", 0)));
    std::vector<Element> cells;
    for_each_block_item(tr, [&](Element tc) {
      if (tc.is("tc")) cells.push_back(tc);
    });
    double tallest = 0;
    for (Element tc : cells) {
      const Element tcpr = tc.child("tcPr");
      const std::size_t span = static_cast<std::size_t>(std::clamp(number(tcpr.child("gridSpan"), "val", 1), 1.0, 64.0));
      double cell_width = 0;
      for (std::size_t k = column; k < column + span && k < grid.size(); ++k) cell_width += grid[k] * scale;
      if (cell_width <= 0) {
        const Element w = tcpr.child("tcW");
        const std::string type = w.attr("type").value_or("dxa");
        const double value = number(w, "w", 0);
        cell_width = type == "dxa" ? value : type == "pct" ? width * value / 5000 : 0;
      }
      if (cell_width <= 0) cell_width = width / static_cast<double>(std::max<std::size_t>(1, cells.size()));
      column += span;
      const Element own = tcpr.child("tcMar");
      const double margin = number(own.child("left"), "w", left) + number(own.child("right"), "w", right);
      double h = cell_content(tc, styles, geometry, std::max(200.0, cell_width - margin), row, depth + 1,
                              table_style) +
                 number(own.child("top"), "w", top) + number(own.child("bottom"), "w", bottom);
      // Cells set apart by spacing draw their own borders, inside the row.
      if (spacing > 0) h += border_width(tcpr.child("tcBorders").child("top")) + border_width(tcpr.child("tcBorders").child("bottom"));
      // A cell that continues a vertical merge is empty; the merge's first cell is counted
      // in its own row.
      tallest = std::max(tallest, h);
    }
    const Element tr_height = trpr.child("trHeight");
    const double fixed = number(tr_height, "val", 0);
    row.height = tr_height.attr("hRule").value_or("atLeast") == "exact" && fixed > 0 ? fixed : std::max(tallest + spacing, fixed);
    rows.push_back(std::move(row));
  });
  return rows;
}

double cell_content(Element container, const LayoutStyles& styles, const PageGeometry& geometry, double width,
                    RowBox& into, int depth, const std::string& table_style) {
  double height = 0;
  if (depth > kMaxNesting) return height;
  // Spacing between the paragraphs of a cell as in the body, except that Word adds no automatic
  // (web page) spacing in table cells: a schedule imported from HTML keeps its rows tight.
  FlowSpacing spacing;
  for_each_block_item(container, [&](Element e) {
    if (e.is("p")) {
      ParagraphLook look = styles.paragraph(e, table_style);
      if (look.before_auto) look.before = 0;
      if (look.after_auto) look.after = 0;
      const MeasuredParagraph measured = measure_paragraph(e, look, styles, geometry, width);
      height += spacing.before(look, geometry) + space_after(look, geometry);
      for (const Line& line : measured.lines) height += line_height(line, look, geometry);
      into.pictures += static_cast<int>(measured.picture_lines.size());
      into.notes.insert(into.notes.end(), measured.notes.begin(), measured.notes.end());
    } else if (e.is("tbl")) {
      spacing.part();
      for (const RowBox& row : rows_of(e, styles, geometry, width, depth)) {
        height += row.height;
        into.pictures += row.pictures;
        into.notes.insert(into.notes.end(), row.notes.begin(), row.notes.end());
      }
    }
  });
  return height;
}

}  // namespace

std::vector<RowBox> measure_rows(Element tbl, const LayoutStyles& styles, const PageGeometry& geometry, double width) {
  return rows_of(tbl, styles, geometry, width, 0);
}

double block_height(Element container, const LayoutStyles& styles, const PageGeometry& geometry, double width,
                    RowBox& into) {
  return cell_content(container, styles, geometry, width, into, 0, {});
}

}  // namespace trv::office
