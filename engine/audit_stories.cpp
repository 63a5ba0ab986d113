/*
 * Walks the XML of one story part and gathers every text a sensitive word could hide in: paragraph
 * text sorted by container, deleted text, field codes, hidden text, control names, picture
 * descriptions, hyperlink targets, and the text of linked chart and SmartArt parts. visit
 * dispatches on the element kind. paragraph fills one ParagraphTexts through scan and run, then
 * emits pieces and the hidden or vanishing findings, while drawing_attributes handles drawing
 * markup. Everything goes into the shared StoryHarvest, and the part's relationships are read
 * once, on first need. The covered flag marks content the body's own check already reads, so only
 * what that check skips becomes a piece.
 */
#include "engine/audit_stories.h"

#include <array>

#include "docx/error.h"

namespace trv::audit {

using docx::Element;

namespace {

// libxml2 refuses deeper trees without XML_PARSE_HUGE; this only guards the recursion itself.
constexpr int kMaxDepth = 512;

// Where text inside a paragraph sits: what the body's check reads directly, or a container
// that it does not enter.
enum Container { kDirect = 0, kControl = 1, kInserted = 2, kOther = 3, kDeleted = 4 };
// Indexed by Container from kControl to kOther; kDirect needs no place of its own, and kDeleted
// lies past the array because deleted text is collected apart.
constexpr std::array<const char*, 4> kContainerPlaces = {"", "内容控件", "修订中插入的文字", "域结果及标记文字"};

// An absent element means off. A present one without w:val means on, and only "false", "0" and
// "off" turn it off.
bool on_off(Element e) {
  if (!e) return false;
  const std::string v = e.val().value_or("true");
  return v != "false" && v != "0" && v != "off";
}

void append_t(Text& out, Element t) {
  // Only the direct text and CDATA children are appended; text inside nested elements is not.
  for (xmlNode* n = t.node()->children; n; n = n->next)
    if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
      append_utf8(out, reinterpret_cast<const char*>(n->content));
}

void join(Text& out, const Text& more) {
  if (more.empty()) return;
  // Pieces are joined with a single space, and an empty piece changes nothing: "" then "a" gives
  // "a", not " a".
  if (!out.empty()) out.push_back(U' ');
  out += more;
}

}  // namespace

// Places nest as "base / what"; with an empty base only the new segment is left.
Text sub_place(const Text& base, std::string_view what) {
  if (base.empty()) return from_utf8(what);
  return base + T(" / ") + from_utf8(what);
}

// Accumulators of one paragraph. visible holds the text of each container from kDirect to kOther,
// and white and tiny hold vanishing text. The style is read at the first visible run and reused
// for the rest.
struct StoryWalker::ParagraphTexts {
  std::array<Text, 4> visible;
  Text deleted, instr, hidden, white, tiny;
  bool style_read = false;
  ParagraphStyle style;
};

// doc_ may be null; runs are then judged without a paragraph style.
StoryWalker::StoryWalker(const docx::ZipReader& package, std::string part_name, const docx::Document* doc,
                         StoryHarvest& harvest)
    : package_(package), part_name_(std::move(part_name)), doc_(doc), harvest_(harvest) {}

// Relationships are read on first use and cached, so a part without links, charts or objects never
// has them read. rels_ is not changed afterwards, so the returned pointer stays valid while the
// walker lives.
const Relationship* StoryWalker::relationship(const std::string& id) {
  if (!rels_read_) {
    rels_ = relationships_of(package_, part_name_);
    rels_read_ = true;
  }
  auto it = rels_.find(id);
  return it == rels_.end() ? nullptr : &it->second;
}

void StoryWalker::add_piece(const Text& place, int page, Text text, Element paragraph) {
  // Empty texts are dropped here, so callers may pass whatever they gathered.
  if (text.empty()) return;
  harvest_.pieces.push_back({place, page, std::move(text), paragraph});
}

void StoryWalker::walk(Element container, const Text& place, int page, bool covered) {
  // No paragraph yet; it is set when a w:p is entered.
  Context ctx{place, page, covered, {}};
  visit_children(container, ctx, 0);
}

// Unlike walk, this visits the element itself rather than only its children, so a single paragraph
// or table can be the start.
void StoryWalker::walk_element(Element e, const Text& place, int page, bool covered) {
  Context ctx{place, page, covered, {}};
  visit(e, ctx, 0);
}

void StoryWalker::visit_children(Element e, const Context& ctx, int depth) {
  e.for_each_child([&](Element c) { visit(c, ctx, depth + 1); });
}

void StoryWalker::visit(Element e, const Context& ctx, int depth) {
  // Subtrees deeper than kMaxDepth are skipped without a note.
  if (depth > kMaxDepth) return;
  if (e.is("AlternateContent", kMarkup)) {
    // The choice and its fallback hold the same content twice: read the choice only.
    Element choice = e.child("Choice", kMarkup);
    visit_children(choice ? choice : e.child("Fallback", kMarkup), ctx, depth);
    return;
  }
  if (e.is("p")) return paragraph(e, ctx, depth);
  if (e.is("tbl")) return table(e, ctx, depth);
  if (e.is("sdt")) {
    Text names;
    Element props = e.child("sdtPr");
    join(names, from_utf8(props.child("alias").val().value_or("")));
    join(names, from_utf8(props.child("tag").val().value_or("")));
    // A control's names are not read by the body's check, so in covered content they get the place
    // "内容控件", and its content is walked as uncovered under that place.
    const Text place = ctx.covered ? T("内容控件") : ctx.place;
    add_piece(sub_place(place, "名称"), ctx.page, std::move(names), ctx.paragraph);
    Context inner{place, ctx.page, false, ctx.paragraph};
    return visit_children(e.child("sdtContent"), inner, depth);
  }
  if (e.is("txbxContent")) {
    // Text boxes are never covered, so their paragraphs always become pieces; in covered content
    // the place is "文本框" alone.
    Context inner{sub_place(ctx.covered ? Text() : ctx.place, "文本框"), ctx.page, false, ctx.paragraph};
    return visit_children(e, inner, depth);
  }
  drawing_attributes(e, ctx);
  visit_children(e, ctx, depth);
}

void StoryWalker::table(Element tbl, const Context& ctx, int depth) {
  tbl.for_each_child([&](Element tr) {
    // Rows and cells are unwrapped by hand; any other child, such as table or row properties, goes
    // through visit. Depth grows by one per level.
    if (!tr.is("tr")) return visit(tr, ctx, depth + 1);
    tr.for_each_child([&](Element tc) {
      if (!tc.is("tc")) return visit(tc, ctx, depth + 2);
      tc.for_each_child([&](Element c) {
        // A nested table in a covered cell is walked uncovered under "嵌套表格", so its paragraphs
        // become pieces, while the cell's own paragraphs stay covered.
        if (c.is("tbl") && ctx.covered) {
          // The body's check reads the paragraphs of a cell, not those of a table inside it.
          Context nested{T("嵌套表格"), ctx.page, false, ctx.paragraph};
          return table(c, nested, depth + 3);
        }
        visit(c, ctx, depth + 3);
      });
    });
  });
}

void StoryWalker::paragraph(Element p, const Context& outer, int depth) {
  Context ctx = outer;
  ctx.paragraph = p;
  ParagraphTexts texts;
  scan(p, texts, kDirect, ctx, depth);

  // Uncovered: all containers form one piece at the paragraph's place. Covered: direct text is
  // left to the body's check, and each other container becomes a piece named after the container.
  if (!ctx.covered) {
    Text all;
    for (const Text& t : texts.visible) all += t;
    add_piece(ctx.place, ctx.page, std::move(all), p);
  } else {
    for (int c = kControl; c <= kOther; ++c)
      add_piece(from_utf8(kContainerPlaces[static_cast<std::size_t>(c)]), ctx.page,
                std::move(texts.visible[static_cast<std::size_t>(c)]), p);
  }
  // Deleted, field-code and hidden text become pieces whether or not the paragraph is covered.
  add_piece(sub_place(ctx.place, "修订中删除的文字"), ctx.page, texts.deleted, p);
  add_piece(sub_place(ctx.place, "域代码"), ctx.page, texts.instr, p);
  const Text hidden_place = sub_place(ctx.place, "隐藏文字");
  add_piece(hidden_place, ctx.page, texts.hidden, p);

  // The whole text serves as both content and keyword, so the marked copy marks all of it.
  auto add_finding = [&](AuditCategory category, const Text& place, Text text, const char* description) {
    if (text.empty()) return;
    AuditFinding f;
    f.category = category;
    f.place = place;
    f.page = ctx.page;
    f.content = text;
    f.keyword = std::move(text);
    f.description = T(description);
    f.paragraph = p;
    harvest_.findings.push_back(std::move(f));
  };
  // Hidden text is therefore reported twice: as a piece for the word search and as a finding of
  // its own.
  add_finding(AuditCategory::hidden_text, hidden_place, texts.hidden,
              "隐藏文字：阅读和打印时看不见，但仍保存在文件中");
  add_finding(AuditCategory::vanishing_text, sub_place(ctx.place, "与页面同色的文字"), texts.white,
              "文字颜色与页面颜色相同，读者看不见，但仍保存在文件中");
  add_finding(AuditCategory::vanishing_text, sub_place(ctx.place, "极小字号的文字"), texts.tiny,
              "文字小于2磅，读者几乎看不见，但仍保存在文件中");
}

void StoryWalker::scan(Element e, ParagraphTexts& texts, int container, const Context& ctx, int depth) {
  if (depth > kMaxDepth) return;
  // Outside any container the new one takes over; inside one, the outer container is kept, except
  // that deletion always wins. Example: an insertion inside a control stays kControl, a deletion
  // inside it becomes kDeleted.
  auto inner = [&](int wanted) { return container == kDirect || wanted == kDeleted ? wanted : container; };
  e.for_each_child([&](Element c) {
    if (c.is("r")) return run(c, texts, container, ctx, depth + 1);
    if (c.is("hyperlink")) {
      Text target;
      // The target comes from the part's relationship, joined with the tooltip, and is a piece
      // even in covered text; the link's own text is scanned further in the same container.
      if (auto id = c.attr("id", docx::kR))
        if (const Relationship* rel = relationship(*id)) target = from_utf8(rel->target);
      join(target, from_utf8(c.attr("tooltip").value_or("")));
      add_piece(sub_place(ctx.place, "超链接地址"), ctx.page, std::move(target), ctx.paragraph);
      return scan(c, texts, container, ctx, depth + 1);
    }
    if (c.is("sdt")) {
      Text names;
      join(names, from_utf8(c.child("sdtPr").child("alias").val().value_or("")));
      join(names, from_utf8(c.child("sdtPr").child("tag").val().value_or("")));
      add_piece(sub_place(ctx.covered ? T("内容控件") : ctx.place, "名称"), ctx.page, std::move(names),
                ctx.paragraph);
      // depth grows by two because the sdtContent level is passed over.
      return scan(c.child("sdtContent"), texts, inner(kControl), ctx, depth + 2);
    }
    if (c.is("ins") || c.is("moveTo")) return scan(c, texts, inner(kInserted), ctx, depth + 1);
    if (c.is("del") || c.is("moveFrom")) return scan(c, texts, kDeleted, ctx, depth + 1);
    if (c.is("fldSimple")) {
      // A simple field's instruction is field-code text, while its displayed result is scanned as
      // kOther.
      join(texts.instr, from_utf8(c.attr("instr").value_or("")));
      return scan(c, texts, inner(kOther), ctx, depth + 1);
    }
    if (c.is("smartTag") || c.is("customXml") || c.is("bdo") || c.is("dir"))
      return scan(c, texts, inner(kOther), ctx, depth + 1);
    if (c.is("commentRangeStart")) {
      // Records the page where the comment's range starts, keyed by comment id; emplace keeps the
      // first page recorded for an id.
      harvest_.comment_pages.emplace(c.attr("id").value_or(""), ctx.page);
      return;
    }
    if (c.is("AlternateContent", kMarkup)) {
      Element choice = c.child("Choice", kMarkup);
      return scan(choice ? choice : c.child("Fallback", kMarkup), texts, container, ctx, depth + 1);
    }
  });
}

void StoryWalker::run(Element r, ParagraphTexts& texts, int container, const Context& ctx, int depth) {
  Element props = r.child("rPr");
  // Hiddenness is judged from the run's own properties, vanish or specVanish.
  const bool hidden = on_off(props.child("vanish")) || on_off(props.child("specVanish"));
  Text text;
  r.for_each_child([&](Element c) {
    // Children outside WordprocessingML are skipped, except markup-compatibility blocks, which are
    // visited like drawing content.
    if (c.ns() != docx::kW) {
      if (c.is("AlternateContent", kMarkup)) visit(c, ctx, depth + 1);
      return;
    }
    const std::string_view name = c.local_name();
    // Deleted and field-code text go straight to their own accumulators, whatever the run's
    // formatting; t, tabs and breaks build the run's text.
    if (name == "t") append_t(text, c);
    else if (name == "delText") append_t(texts.deleted, c);
    else if (name == "instrText" || name == "delInstrText") append_t(texts.instr, c);
    else if (name == "tab" || name == "ptab") text.push_back(U'\t');
    else if (name == "br" || name == "cr") text.push_back(U'\n');
    else if (name == "footnoteReference") harvest_.footnote_pages.emplace(c.attr("id").value_or(""), ctx.page);
    else if (name == "endnoteReference") harvest_.endnote_pages.emplace(c.attr("id").value_or(""), ctx.page);
    else if (name == "commentReference") harvest_.comment_pages.emplace(c.attr("id").value_or(""), ctx.page);
    else if (name == "drawing" || name == "pict" || name == "object") visit(c, ctx, depth + 1);
  });
  if (text.empty()) return;
  // Order matters: deletion is tested before hiddenness, so hidden deleted text counts only as
  // deleted, and hidden text is never tested for vanishing.
  if (container == kDeleted) {
    texts.deleted += text;
    return;
  }
  if (hidden) {
    texts.hidden += text;
    return;
  }
  texts.visible[static_cast<std::size_t>(container)] += text;

  // Vanishing text: the page's colour, or a size no reader sees.
  if (!texts.style_read) {
    // Read once per paragraph; without a document the default ParagraphStyle is used.
    if (doc_) texts.style = read_paragraph_style(*doc_, ctx.paragraph);
    texts.style_read = true;
  }
  // A colour equal to page_colour_ makes the text white; only otherwise is the size tested, with
  // 12 pt taken when none is known. Example: a 1.5 pt run is tiny, a 2 pt run is not.
  if (get_effective_color(r, texts.style).value_or("") == page_colour_) texts.white += text;
  else if (get_effective_font_size(r, texts.style).value_or(12.0) < 2.0) texts.tiny += text;
}

void StoryWalker::drawing_attributes(Element e, const Context& ctx) {
  // DrawingML non-visual properties and VML shapes or image data carry title, description and alt
  // text; only the DrawingML ones add their name.
  const bool doc_pr = e.is("docPr", docx::kWP) || e.is("cNvPr", kDrawingPicture) || e.is("cNvPr", kWordShape);
  if (doc_pr || e.is("shape", kVml) || e.is("imagedata", kVml)) {
    Text text;
    for (const char* name : {"title", "descr", "alt"}) join(text, from_utf8(e.attr(name, nullptr).value_or("")));
    join(text, from_utf8(e.attr("title", kVmlOffice).value_or("")));
    if (doc_pr) join(text, from_utf8(e.attr("name", nullptr).value_or("")));
    // In covered content the place is "图片说明" alone.
    add_piece(sub_place(ctx.covered ? Text() : ctx.place, "图片说明"), ctx.page, std::move(text), ctx.paragraph);
    return;
  }
  if (e.is("hlinkClick", kDrawing)) {
    Text target;
    if (auto id = e.attr("id", docx::kR))
      if (const Relationship* rel = relationship(*id)) target = from_utf8(rel->target);
    join(target, from_utf8(e.attr("tooltip", nullptr).value_or("")));
    add_piece(sub_place(ctx.place, "超链接地址"), ctx.page, std::move(target), ctx.paragraph);
    return;
  }
  // The chart's own part is read for its cell values and text runs.
  if (e.is("chart", kChart)) {
    if (auto id = e.attr("id", docx::kR))
      related_part_text(*id, sub_place(ctx.covered ? Text() : ctx.place, "图表"), ctx,
                        [](Element t) { return t.is("v", kChart) || t.is("t", kDrawing); });
    return;
  }
  // For SmartArt the data model part named by r:dm supplies the text runs.
  if (e.is("relIds", kDiagram)) {
    if (auto id = e.attr("dm", docx::kR))
      related_part_text(*id, sub_place(ctx.covered ? Text() : ctx.place, "SmartArt"), ctx,
                        [](Element t) { return t.is("t", kDrawing); });
    return;
  }
  // The ProgID and the relationship target of an embedded or linked object form one piece.
  if (e.is("OLEObject", kVmlOffice)) {
    Text text = from_utf8(e.attr("ProgID", nullptr).value_or(""));
    if (auto id = e.attr("id", docx::kR))
      if (const Relationship* rel = relationship(*id)) join(text, from_utf8(rel->target));
    add_piece(sub_place(ctx.covered ? Text() : ctx.place, "内嵌对象"), ctx.page, std::move(text), ctx.paragraph);
  }
}

void StoryWalker::related_part_text(const std::string& rel_id, const Text& place, const Context& ctx,
                                    const std::function<bool(Element)>& wanted) {
  const Relationship* rel = relationship(rel_id);
  // External targets are not read; only parts inside this package.
  if (!rel || rel->external) return;
  try {
    const auto bytes = read_bounded(package_, rel->target, kMaxXmlPartBytes);
    if (!bytes) return;
    const docx::XmlDocPtr xml = docx::parse_xml(*bytes, rel->target);
    Text text;
    Element root(xmlDocGetRootElement(xml.get()));
    // The root is tested apart from the walk. Each wanted element adds its whole text content,
    // joined with single spaces.
    if (wanted(root)) join(text, from_utf8(root.text_content()));
    root.walk([&](Element t) {
      if (!wanted(t)) return true;
      join(text, from_utf8(t.text_content()));
      return false;
    });
    add_piece(place, ctx.page, std::move(text), ctx.paragraph);
  } catch (const Error& e) {
    // A broken chart or diagram part is recorded as unreadable with its place and part name, and
    // the walk goes on.
    harvest_.unreadable.push_back(to_utf8(place) + "（" + rel->target + "）：" + e.what());
  }
}

}  // namespace trv::audit
