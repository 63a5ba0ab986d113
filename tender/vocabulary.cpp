/*
 * Builds, once, the Vocabulary the tender reader matches against. It holds the triggers and cues
 * that find and extend requirement passages, the tables that map role, font, size, unit,
 * alignment, paper and place words to values, and the word lists stance and the grammar use for
 * negation, permission, bounds and context. Every list and table is converted from UTF-8 and
 * sorted longest first, so entry_at's first match is the most specific word. vocabulary() keeps
 * the result in a function-local static built by build() on first call and shared read-only
 * afterwards.
 */
#include "tender/vocabulary.h"

#include <algorithm>
#include <cstdio>

#include "engine/check_model.h"

namespace trv::tender {

namespace {

// Traditional characters (first string) and their simplified forms (second), position by
// position: the characters of the words the reader matches, as reposted tenders write them.
const char* const kTraditional =
    "體號頁邊間單紙張橫豎縱標題級錄碼腳顏劃畫線對齊兩縮進圖設應須為餘釐書寫採裝訂數雙編製計組織許嚴無層節內於與並從後個開規範樣統隸軟華細顯連續側頂寬點"
    "議論適當黃彩藍紅處則類項條購務產際據開設隔貼擇縫裝頁歡準確實價響應負責讀蓋戳鋼筆墨復選權";
// Paired with kTraditional character by character, so both strings must keep the same order and
// length.
const char* const kSimplified =
    "体号页边间单纸张横竖纵标题级录码脚颜划画线对齐两缩进图设应须为余厘书写采装订数双编制计组织许严无层节内于与并从后个开规范样统隶软华细显连续侧顶宽点"
    "议论适当黄彩蓝红处则类项条购务产际据开设隔贴择缝装页欢准确实价响应负责读盖戳钢笔墨复选权";

// Lengths are in code points, and the sort is stable, so words of equal length keep their listed
// order.
std::vector<Text> words(std::initializer_list<const char*> list) {
  std::vector<Text> out;
  for (const char* w : list) out.push_back(from_utf8(w));
  // Longest first, so that "不得设置" is tried before "不得".
  std::stable_sort(out.begin(), out.end(), [](const Text& a, const Text& b) { return a.size() > b.size(); });
  return out;
}

// Only the word is converted. The value stays a UTF-8 std::string, parsed later where it is a
// number, such as a unit factor.
Table table(std::initializer_list<std::pair<const char*, const char*>> rows) {
  Table out;
  for (const auto& [w, v] : rows) out.push_back({from_utf8(w), v});
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.word.size() > b.word.size(); });
  return out;
}

// %g gives the shortest form: 10.5 → "10.5", 5 → "5", 7.5 → "7.5".
std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The size names of the checks' table, each also with "号" and with Arabic digits ("小4号").
Table size_names() {
  Table out;
  // Index 0 is "初" in both arrays, and the loop below starts at 1, so "初" is never rewritten.
  const char* const digits[] = {"初", "1", "2", "3", "4", "5", "6", "7", "8"};
  const char* const chinese[] = {"初", "一", "二", "三", "四", "五", "六", "七", "八"};
  auto add = [&](const std::string& name, double points) {
    const std::string v = number_text(points);
    std::string arabic = name;
    // Only the first occurrence of each numeral is replaced. "小四" gives "小4", and the entries
    // added are "小四", "小四号", "小4" and "小4号", all with the same points.
    for (int i = 1; i < 9; ++i) {
      const std::string c = chinese[i];
      const auto at = arabic.find(c);
      if (at != std::string::npos) arabic.replace(at, c.size(), digits[i]);
    }
    for (const std::string& n : {name, arabic}) {
      out.push_back({from_utf8(n), v});
      // A name that already holds "号", such as "六号", gets no second "号".
      if (n.find("号") == std::string::npos) out.push_back({from_utf8(n + "号"), v});
    }
  };
  // The check model's size table is followed by four smaller sizes with their points given here.
  for (const auto& row : FONT_SIZE_MAP) add(row.name, row.points);
  add("六号", 7.5);
  add("小六", 6.5);
  add("七号", 5.5);
  add("八号", 5);
  // "小四号" and "小4号" come before "四号" (longest first).
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.word.size() > b.word.size(); });
  // A name with no numeral to replace, such as "初号", yields the same word twice in a row. The
  // stable sort keeps the two adjacent, and unique keeps the first.
  out.erase(std::unique(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.word == b.word; }), out.end());
  return out;
}

Vocabulary build() {
  Vocabulary v;
  const Text t = from_utf8(kTraditional), s = from_utf8(kSimplified);
  // Pairs are taken up to the shorter string and sorted by traditional character.
  for (std::size_t i = 0; i < t.size() && i < s.size(); ++i) v.traditional.emplace_back(t[i], s[i]);
  std::sort(v.traditional.begin(), v.traditional.end());

  // In the reader, a strong trigger opens a passage in a short heading or with a companion word. A
  // weak trigger needs a companion in its own paragraph or the next three.
  v.strong_triggers = words({"暗标", "技术标编制", "技术标格式", "技术标排版", "技术标书写", "技术标的编制",
                             "技术文件编制要求", "施工组织设计编制要求", "施工组织设计格式", "施工组织设计的编制",
                             "排版要求", "排版格式", "版式要求", "编排要求", "格式要求"});
  v.weak_triggers = words({"编制要求", "编写要求", "制作要求", "打印要求"});
  v.trigger_companions = words({"字体", "字号", "行距", "页边距", "纸张", "A4", "页码", "页眉"});
  // A paragraph with any cue keeps a passage open and becomes its last read paragraph. Enough
  // paragraphs in a row without one end the passage.
  v.cues = words({"字体", "字号", "号字", "行距", "行间距", "边距", "纸", "幅面", "页码", "页眉", "页脚", "目录",
                  "加粗", "黑色", "彩色", "颜色", "对齐", "缩进", "标题", "正文", "表格", "图", "装订", "A4", "A3",
                  "厘米", "毫米", "cm", "mm", "磅", "空白页", "封面", "份", "双面", "单面", "打印", "宋", "仿宋",
                  "黑体", "楷体", "段落", "段前", "页数", "横向", "纵向", "字符"});

  // Values are role keys, recorded as "roles.<key>.<field>", and SettingsBuilder expands
  // "headings" to heading1–heading4. Longest-first order makes "标题1" and "四级及以下标题" match before
  // "标题" and "四级".
  v.roles = table({
      {"正文", "body"}, {"全文", "body"}, {"所有文字", "body"}, {"全部文字", "body"}, {"内容文字", "body"},
      {"一级标题", "heading1"}, {"1级标题", "heading1"}, {"第一级标题", "heading1"}, {"章标题", "heading1"},
      {"标题1", "heading1"}, {"大标题", "heading1"}, {"一级", "heading1"},
      {"二级标题", "heading2"}, {"2级标题", "heading2"}, {"第二级标题", "heading2"}, {"节标题", "heading2"},
      {"标题2", "heading2"}, {"二级", "heading2"},
      {"三级标题", "heading3"}, {"3级标题", "heading3"}, {"第三级标题", "heading3"}, {"标题3", "heading3"},
      {"三级", "heading3"},
      {"四级标题", "heading4"}, {"4级标题", "heading4"}, {"第四级标题", "heading4"}, {"标题4", "heading4"},
      {"四级及以下标题", "heading4"}, {"五级标题", "heading4"}, {"四级", "heading4"},
      {"标题", "headings"}, {"各级标题", "headings"}, {"章节标题", "headings"}, {"章、节标题", "headings"},
      {"表格", "table"}, {"表内文字", "table"}, {"表格内文字", "table"}, {"表格内", "table"}, {"表中文字", "table"},
      {"目录", "toc"},
      {"页码", "page_number"}, {"页眉", "header_footer"}, {"页脚", "header_footer"},
      {"封面", "other"}, {"图名", "other"}, {"表名", "other"}, {"图表标题", "other"}, {"表头", "other"},
      {"图题", "other"}, {"表题", "other"}, {"附件", "other"}, {"扉页", "other"}, {"目录标题", "other"},
  });
  v.size_names = size_names();
  // Several spellings map to one font name. "仿宋_GB2312" sorts before "仿宋", so it is never cut
  // short to the plain family.
  v.fonts = table({
      {"宋体", "宋体"}, {"新宋体", "新宋体"}, {"仿宋_GB2312", "仿宋_GB2312"}, {"仿宋GB2312", "仿宋_GB2312"},
      {"仿宋-GB2312", "仿宋_GB2312"}, {"仿宋_gb2312", "仿宋_GB2312"}, {"仿宋", "仿宋"},
      {"楷体_GB2312", "楷体_GB2312"}, {"楷体GB2312", "楷体_GB2312"}, {"楷体", "楷体"}, {"黑体", "黑体"},
      {"微软雅黑", "微软雅黑"}, {"方正小标宋简体", "方正小标宋简体"}, {"方正小标宋", "方正小标宋简体"},
      {"小标宋", "方正小标宋简体"}, {"华文中宋", "华文中宋"}, {"华文仿宋", "华文仿宋"}, {"隶书", "隶书"},
      {"等线", "等线"}, {"Times New Roman", "Times New Roman"}, {"TimesNewRoman", "Times New Roman"},
      {"times new roman", "Times New Roman"}, {"新罗马", "Times New Roman"}, {"Arial", "Arial"},
      {"Calibri", "Calibri"},
  });
  v.alignments = table({{"两端对齐", "两端对齐"}, {"左对齐", "左对齐"}, {"右对齐", "右对齐"}, {"分散对齐", "分散对齐"},
                        {"居中对齐", "居中"}, {"中间对齐", "居中"}, {"居中", "居中"}, {"靠左", "左对齐"}});
  v.paper_sizes = table({{"A3", "A3"}, {"A4", "A4"}, {"A5", "A5"}, {"B4", "B4"}, {"B5", "B5"}, {"Letter", "Letter"},
                         {"Legal", "Legal"}});
  // Factors to centimetres, read by measures: "25毫米" gives 25 × 0.1 = 2.5.
  v.cm_units = table({{"厘米", "1"}, {"公分", "1"}, {"cm", "1"}, {"CM", "1"}, {"Cm", "1"}, {"毫米", "0.1"},
                      {"mm", "0.1"}, {"MM", "0.1"}, {"Mm", "0.1"}});
  v.point_units = table({{"磅", "1"}, {"pt", "1"}, {"PT", "1"}, {"Pt", "1"}, {"点", "1"}});
  v.numerals = table({{"一", "1"}, {"两", "2"}, {"二", "2"}, {"三", "3"}, {"四", "4"}});

  // find_any takes the longest word at the earliest position, so "不得设置" reads as "不得" there, and
  // the lone "不" only where nothing longer starts.
  v.negations = words({"不得", "不允许", "不能", "不应", "不可", "不要", "不准", "不宜", "不许", "禁止", "严禁", "杜绝",
                       "勿", "不设", "不加", "不使用", "不采用", "不用", "不出现", "不带", "不含", "不显示", "不标",
                       "不编", "不插入", "无", "取消", "去掉", "不"});
  // "可" also sits inside the negation "不可". Stance tests negations first, so "不可设置" forbids.
  v.permissions = words({"可以", "可", "允许", "不限", "均可", "亦可"});
  v.bounds = words({"不小于", "不得小于", "不低于", "不大于", "不得大于", "不超过", "以上", "以下", "至少", "最小",
                    "最大", "不少于", "以内", "左右", "约"});
  v.alternatives = words({"或", "/", "或者"});
  v.requirement_markers = words({"应", "须", "必须", "不得", "不能", "不应", "不允许", "要求", "采用", "使用", "一律",
                                 "统一", "均", "禁止", "严禁", "需", "装订", "份", "正本", "副本", "页数", "不超过",
                                 "双面", "单面", "打印", "胶装", "为"});

  v.margin_words = words({"页边距", "边距", "页边", "边空", "边界", "天头", "地脚"});
  v.side_rest = words({"其余三边", "其他三边", "其余各边", "其它三边", "其余", "其他", "其它"});
  v.side_all = words({"四边", "四周", "上下左右", "各边"});
  v.side_each = words({"均为", "均", "各为", "各", "都为", "都是"});
  v.line_spacing_words = words({"行间距", "行距", "倍行距", "行高"});
  v.fixed_words = words({"固定值", "固定"});
  v.least_words = words({"最小值", "最小"});
  v.size_context = words({"字号", "号字", "字", "号", "大小", "磅", "pt"});
  v.paper_words = words({"纸", "幅面", "规格", "开本", "版面", "页面", "尺寸"});
  v.portrait_words = words({"竖向", "纵向", "竖版", "竖排", "纵向排版"});
  v.landscape_words = words({"横向", "横版", "横排"});
  v.orientation_exclusions = words({"装订"});
  v.black_words = words({"黑色", "黑白", "单色"});
  v.colour_words = words({"彩色", "其他颜色", "其它颜色", "颜色", "套色"});
  v.colour_context = words({"字", "文字", "颜色", "正文", "字体", "字迹", "文本", "内容"});
  v.colour_exclusions = words({"笔", "墨水", "印章", "公章", "封面", "图", "照片", "签字", "签名"});
  v.bold_words = words({"加粗", "粗体", "黑粗"});
  v.italic_words = words({"斜体", "倾斜"});
  v.underline_words = words({"下划线", "下画线", "底线"});
  v.indent_words = words({"首行缩进", "段首缩进", "首行空", "段首空", "开头空", "首行退", "缩进"});
  v.indent_units = words({"个字符", "字符", "个字", "字", "格"});
  v.page_number_words = words({"页码"});
  v.page_number_asks = words({"须", "应", "必须", "要求", "设置", "插入", "连续", "编", "标注", "标明", "位于", "置于",
                              "统一", "加", "打印", "居中", "注明"});
  v.header_words = words({"页眉"});
  v.footer_words = words({"页脚"});
  v.only_words = words({"仅", "只", "只能", "仅能", "仅限"});
  // After a negation that follows a thing, any of these words makes stance treat the rule as being
  // about what the thing shows, not a ban.
  v.content_words = words({"名称", "信息", "标识", "标志", "单位", "人名", "企业", "logo", "LOGO", "徽标", "字样",
                           "图案", "标记"});
  v.unsettable = words({"双面", "单面", "装订", "胶装", "骑马钉", "正本", "副本", "份数", "页数", "密封", "涂改",
                        "签字", "盖章", "光盘", "U盘", "电子版"});
  // In stance, a place verb right after a negation (or within two code points) marks a ban on
  // placing the thing.
  v.place_verbs = words({"设置", "设", "出现", "有", "加", "标注", "标", "显示", "插入", "编", "带", "使用", "含"});
  v.vertical_places = table({{"底端", "底端"}, {"底部", "底端"}, {"下方", "底端"}, {"下端", "底端"},
                             {"页面下", "底端"}, {"页脚", "底端"}, {"顶端", "顶端"}, {"顶部", "顶端"},
                             {"上方", "顶端"}, {"上端", "顶端"}, {"页眉", "顶端"}, {"右下角", "底端"},
                             {"左下角", "底端"}, {"右上角", "顶端"}, {"左上角", "顶端"}});
  v.horizontal_places = table({{"居中", "居中"}, {"中间", "居中"}, {"正中", "居中"}, {"中部", "居中"},
                               {"右侧", "右侧"}, {"右边", "右侧"}, {"靠右", "右侧"}, {"右端", "右侧"},
                               {"右下角", "右侧"}, {"右上角", "右侧"}, {"左侧", "左侧"}, {"左边", "左侧"},
                               {"靠左", "左侧"}, {"左端", "左侧"}, {"左下角", "左侧"}, {"左上角", "左侧"}});
  v.toc_words = words({"目录"});
  // Stance strips these together with role words when they are listed between a thing and its
  // negation.
  v.picture_words = words({"图片", "插图", "照片", "图像", "图形"});
  v.table_words = words({"表格"});
  v.chart_words = words({"图表"});
  v.blank_page_words = words({"空白页"});
  v.paragraph_spacing_words = words({"段前", "段后", "段间距", "段落间距", "段落间"});
  v.except_open = words({"除"});
  v.except_close = words({"外", "以外"});
  v.except_after = words({"除外"});
  return v;
}

}  // namespace

const Vocabulary& vocabulary() {
  // A function-local static is initialized once, on first call, and C++ makes that initialization
  // thread-safe.
  static const Vocabulary v = build();
  return v;
}

}  // namespace trv::tender
