// A stand-in for Microsoft Word and WPS Office behind the automation interfaces: scripted
// documents and failures, a record of every call, and the checks that every document the
// program opened was closed, every instance it started was quit, and every attached instance
// was given back as it was found.
//
// It behaves as Word does where the program relies on it: Documents.Open of a missing file
// fails, Documents.Open of a document that is already open returns that document, Quit closes
// every document, and objects of a quit instance or a closed document are disconnected.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docx/text.h"
#include "office/automation.h"
#include "office/office_platform.h"

namespace trv::office::fake {

// One item of a collection: a paragraph, a table or an inline shape.
struct FakeItem {
  int page = 1;
  std::string text;  // Range.Text as the suite gives it (UTF-8), e.g. "正文\r", a cell's "\r\a"
  bool fails = false;  // Range.Information and Range.Text fail for this item
};

struct FakeDocument {
  std::vector<FakeItem> paragraphs;
  std::vector<FakeItem> tables;
  std::vector<FakeItem> inline_shapes;
  int pages = 1;
};

// One registered class.
struct FakeSuite {
  bool registered = true;  // create succeeds
  bool running = false;    // attach finds the user's instance
  // The user's instance: its settings and the documents it has open (absolute paths).
  bool visible = true;
  std::int64_t display_alerts = -1;
  std::vector<std::string> user_documents;
  // What Application.Build answers.
  std::string build = "16.0.17328.20162";
  // Members whose calls fail on this suite's objects, e.g. "Visible", "Open", "SaveAs2".
  std::set<std::string> failing;
};

class FakeOffice {
 public:
  struct Instance {
    std::string prog_id;
    bool started = false;  // by the program; false for the user's instance
    bool running = true;
    bool visible = true;
    std::int64_t display_alerts = -1;
    std::vector<std::string> open;  // absolute paths, in opening order
    std::set<std::string> opened_by_program;
  };

  // By ProgID; a ProgID without an entry is not registered.
  std::map<std::string, FakeSuite> suites;
  // The content the suite sees for a file, by absolute path; a file without an entry is an
  // empty one-page document.
  std::map<std::string, FakeDocument> documents;
  // Every call, in order: "attach P", "create P", "Obj.Member", "Obj.Member=value",
  // "Obj.Member(args, Name:=value)".
  std::vector<std::string> calls;
  std::vector<std::unique_ptr<Instance>> instances;
  int live_objects = 0;
  int live_clients = 0;
  std::vector<std::string> faults;  // misuse seen while it happened

  // A platform whose automation client is this fake.
  OfficePlatform platform(std::ostream* diagnostics = nullptr, bool windows = true);

  // Calls without the ones that only reach an object (Documents, Paragraphs, Item, Range).
  std::vector<std::string> significant_calls() const;
  // Calls whose text starts with `prefix`.
  std::vector<std::string> calls_starting(const std::string& prefix) const;
  // Everything left as it should not be: instances started and still running, documents the
  // program opened still open, attached instances not given back, objects not released.
  std::vector<std::string> problems() const;

  Instance* user_instance(const std::string& prog_id);
  // Texts of the calls that only reached an object (property gets and Item).
  std::set<std::string> navigation_calls;
};

namespace detail {

inline std::string render(const Arg& arg) {
  if (const bool* b = std::get_if<bool>(&arg)) return *b ? "true" : "false";
  if (const std::int32_t* n = std::get_if<std::int32_t>(&arg)) return std::to_string(*n);
  return "\"" + to_utf8(std::get<Text>(arg)) + "\"";
}

inline std::string render_call(const std::string& label, CallKind kind, const std::string& member,
                               const std::vector<Arg>& args, const std::vector<NamedArg>& named) {
  std::string s = label + "." + member;
  if (kind == CallKind::property_put) return s + "=" + (args.empty() ? std::string("?") : render(args[0]));
  if (kind == CallKind::property_get && args.empty()) return s;
  s += "(";
  bool first = true;
  for (const Arg& a : args) s += (first ? "" : ", ") + render(a), first = false;
  for (const NamedArg& a : named) s += (first ? "" : ", ") + a.name + ":=" + render(a.value), first = false;
  return s + ")";
}

[[noreturn]] inline void refuse(const std::string& member, const std::string& why) {
  throw AutomationError("调用 " + member + " 失败", why);
}

class FakeObject : public Dispatch {
 public:
  FakeObject(FakeOffice& office, FakeOffice::Instance& instance, std::string label)
      : office_(office), instance_(instance), label_(std::move(label)) {
    ++office_.live_objects;
  }
  ~FakeObject() override { --office_.live_objects; }

  Result invoke(CallKind kind, const std::string& member, const std::vector<Arg>& args,
                const std::vector<NamedArg>& named) final {
    const std::string text = render_call(label_, kind, member, args, named);
    office_.calls.push_back(text);
    if (!instance_.running) refuse(member, "被调用的对象已与其客户端断开连接 (0x80010108)");
    if (office_.suites.at(instance_.prog_id).failing.count(member)) {
      before_failing(member, args);
      refuse(member, "模拟的失败");
    }
    Result r = handle(kind, member, args, named);
    if (std::holds_alternative<Object>(r) && (kind == CallKind::property_get || member == "Item"))
      office_.navigation_calls.insert(text);
    return r;
  }

 protected:
  virtual Result handle(CallKind kind, const std::string& member, const std::vector<Arg>& args,
                        const std::vector<NamedArg>& named) = 0;
  // Lets a failing call do part of its work first (a save that writes, then fails).
  virtual void before_failing(const std::string& member, const std::vector<Arg>& args) {}
  Object make(std::unique_ptr<FakeObject> o) { return o; }

  FakeOffice& office_;
  FakeOffice::Instance& instance_;
  std::string label_;
};

inline const FakeItem& item_of(const FakeDocument& doc, const std::string& collection, int index) {
  const auto& items = collection == "Paragraphs" ? doc.paragraphs
                      : collection == "Tables"   ? doc.tables
                                                 : doc.inline_shapes;
  return items.at(static_cast<std::size_t>(index - 1));
}

inline bool is_open(const FakeOffice::Instance& instance, const std::string& path) {
  for (const auto& p : instance.open)
    if (p == path) return true;
  return false;
}

class FakeRange : public FakeObject {
 public:
  FakeRange(FakeOffice& o, FakeOffice::Instance& i, std::string path, std::string collection, int index)
      : FakeObject(o, i, collection + "(" + std::to_string(index) + ").Range"),
        path_(std::move(path)), collection_(std::move(collection)), index_(index) {}

 protected:
  Result handle(CallKind kind, const std::string& member, const std::vector<Arg>& args,
                const std::vector<NamedArg>&) override {
    if (!is_open(instance_, path_)) refuse(member, "文档已关闭");
    const FakeItem& item = item_of(office_.documents[path_], collection_, index_);
    if (item.fails) refuse(member, "模拟的单项失败");
    if (member == "Information") {
      if (args.size() != 1 || std::get<std::int32_t>(args[0]) != 1) refuse(member, "未模拟的信息类型");
      return std::int64_t{item.page};
    }
    if (member == "Text" && kind == CallKind::property_get) return from_utf8(item.text);
    refuse(member, "未知成员");
  }

 private:
  std::string path_, collection_;
  int index_;
};

class FakeItemObject : public FakeObject {
 public:
  FakeItemObject(FakeOffice& o, FakeOffice::Instance& i, std::string path, std::string collection, int index)
      : FakeObject(o, i, collection + "(" + std::to_string(index) + ")"),
        path_(std::move(path)), collection_(std::move(collection)), index_(index) {}

 protected:
  Result handle(CallKind, const std::string& member, const std::vector<Arg>&, const std::vector<NamedArg>&) override {
    if (member != "Range") refuse(member, "未知成员");
    return make(std::make_unique<FakeRange>(office_, instance_, path_, collection_, index_));
  }

 private:
  std::string path_, collection_;
  int index_;
};

class FakeCollection : public FakeObject {
 public:
  FakeCollection(FakeOffice& o, FakeOffice::Instance& i, std::string path, std::string collection)
      : FakeObject(o, i, collection), path_(std::move(path)), collection_(std::move(collection)) {}

 protected:
  Result handle(CallKind, const std::string& member, const std::vector<Arg>& args,
                const std::vector<NamedArg>&) override {
    const FakeDocument& doc = office_.documents[path_];
    const auto size = collection_ == "Paragraphs" ? doc.paragraphs.size()
                      : collection_ == "Tables"   ? doc.tables.size()
                                                  : doc.inline_shapes.size();
    if (member == "Count") return static_cast<std::int64_t>(size);
    if (member == "Item") {
      const int index = args.size() == 1 ? std::get<std::int32_t>(args[0]) : 0;
      if (index < 1 || static_cast<std::size_t>(index) > size) refuse(member, "集合所要求的成员不存在");
      return make(std::make_unique<FakeItemObject>(office_, instance_, path_, collection_, index));
    }
    refuse(member, "未知成员");
  }

 private:
  std::string path_, collection_;
};

class FakeDocumentObject : public FakeObject {
 public:
  FakeDocumentObject(FakeOffice& o, FakeOffice::Instance& i, std::string path)
      : FakeObject(o, i, "Document"), path_(std::move(path)) {}

 protected:
  Result handle(CallKind, const std::string& member, const std::vector<Arg>& args,
                const std::vector<NamedArg>& named) override {
    if (!is_open(instance_, path_)) refuse(member, "文档已关闭");
    if (member == "ComputeStatistics") {
      if (args.size() != 1 || std::get<std::int32_t>(args[0]) != 2) refuse(member, "未模拟的统计类型");
      return std::int64_t{office_.documents[path_].pages};
    }
    if (member == "SaveAs2") {
      if (named.size() != 1 || named[0].name != "FileFormat") refuse(member, "缺少 FileFormat");
      save(args);
      return std::monostate{};
    }
    if (member == "Close") {
      auto& open = instance_.open;
      for (auto it = open.begin(); it != open.end(); ++it)
        if (*it == path_) {
          open.erase(it);
          break;
        }
      return std::monostate{};
    }
    if (member == "Paragraphs" || member == "Tables" || member == "InlineShapes")
      return make(std::make_unique<FakeCollection>(office_, instance_, path_, member));
    refuse(member, "未知成员");
  }

  void before_failing(const std::string& member, const std::vector<Arg>& args) override {
    if (member == "SaveAs2") save(args);
  }

 private:
  void save(const std::vector<Arg>& args) {
    const std::string target = args.empty() ? std::string() : to_utf8(std::get<Text>(args[0]));
    std::ofstream(std::filesystem::u8path(target), std::ios::binary) << "PK fake docx of " << path_;
    // The document now has the new name.
    for (auto& p : instance_.open)
      if (p == path_) p = target;
    if (instance_.opened_by_program.count(path_)) instance_.opened_by_program.insert(target);
    path_ = target;
  }

  std::string path_;
};

class FakeDocuments : public FakeObject {
 public:
  FakeDocuments(FakeOffice& o, FakeOffice::Instance& i) : FakeObject(o, i, "Documents") {}

 protected:
  Result handle(CallKind, const std::string& member, const std::vector<Arg>& args,
                const std::vector<NamedArg>& named) override {
    if (member == "Count") return static_cast<std::int64_t>(instance_.open.size());
    if (member != "Open") refuse(member, "未知成员");
    const std::string path = args.empty() ? std::string() : to_utf8(std::get<Text>(args[0]));
    if (!is_open(instance_, path)) {
      std::error_code ec;
      if (!std::filesystem::exists(std::filesystem::u8path(path), ec)) refuse(member, "找不到文件 " + path);
      instance_.open.push_back(path);
      instance_.opened_by_program.insert(path);
    }
    return make(std::make_unique<FakeDocumentObject>(office_, instance_, path));
  }
};

class FakeApp : public FakeObject {
 public:
  FakeApp(FakeOffice& o, FakeOffice::Instance& i) : FakeObject(o, i, i.prog_id) {}

 protected:
  Result handle(CallKind kind, const std::string& member, const std::vector<Arg>& args,
                const std::vector<NamedArg>&) override {
    if (member == "Visible") {
      if (kind == CallKind::property_put) instance_.visible = std::get<bool>(args.at(0));
      return instance_.visible;
    }
    if (member == "DisplayAlerts") {
      if (kind == CallKind::property_put) instance_.display_alerts = std::get<std::int32_t>(args.at(0));
      return instance_.display_alerts;
    }
    if (member == "Documents") return make(std::make_unique<FakeDocuments>(office_, instance_));
    if (member == "Build" && kind == CallKind::property_get) return from_utf8(office_.suites.at(instance_.prog_id).build);
    if (member == "Quit") {
      instance_.running = false;
      instance_.open.clear();
      return std::monostate{};
    }
    refuse(member, "未知成员");
  }
};

class FakeClient : public AutomationBackend {
 public:
  explicit FakeClient(FakeOffice& office) : office_(office) { ++office_.live_clients; }
  ~FakeClient() override {
    if (office_.live_objects != 0) office_.faults.push_back("automation client released before its objects");
    --office_.live_clients;
  }

  Object attach(const std::string& prog_id) override {
    office_.calls.push_back("attach " + prog_id);
    auto* instance = office_.user_instance(prog_id);
    if (!instance) return nullptr;
    return std::make_unique<FakeApp>(office_, *instance);
  }

  Object create(const std::string& prog_id) override {
    office_.calls.push_back("create " + prog_id);
    auto it = office_.suites.find(prog_id);
    if (it == office_.suites.end() || !it->second.registered)
      throw AutomationError("无法启动 " + prog_id, "无效的类字符串 (0x800401F3)");
    auto instance = std::make_unique<FakeOffice::Instance>();
    instance->prog_id = prog_id;
    instance->started = true;
    instance->visible = false;  // an automation instance starts hidden
    instance->display_alerts = -1;
    office_.instances.push_back(std::move(instance));
    return std::make_unique<FakeApp>(office_, *office_.instances.back());
  }

 private:
  FakeOffice& office_;
};

}  // namespace detail

inline OfficePlatform FakeOffice::platform(std::ostream* diagnostics, bool windows) {
  OfficePlatform p;
  p.windows = windows;
  p.make_backend = [this]() -> std::unique_ptr<AutomationBackend> {
    return std::make_unique<detail::FakeClient>(*this);
  };
  p.pid = 4242;
  p.diagnostics = diagnostics;
  return p;
}

inline FakeOffice::Instance* FakeOffice::user_instance(const std::string& prog_id) {
  auto it = suites.find(prog_id);
  if (it == suites.end() || !it->second.running) return nullptr;
  for (auto& instance : instances)
    if (instance->prog_id == prog_id && !instance->started) return instance->running ? instance.get() : nullptr;
  auto instance = std::make_unique<Instance>();
  instance->prog_id = prog_id;
  instance->visible = it->second.visible;
  instance->display_alerts = it->second.display_alerts;
  instance->open = it->second.user_documents;
  instances.push_back(std::move(instance));
  return instances.back().get();
}

inline std::vector<std::string> FakeOffice::significant_calls() const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (!navigation_calls.count(c)) out.push_back(c);
  return out;
}

inline std::vector<std::string> FakeOffice::calls_starting(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

inline std::vector<std::string> FakeOffice::problems() const {
  std::vector<std::string> out = faults;
  if (live_objects != 0) out.push_back(std::to_string(live_objects) + " objects not released");
  if (live_clients != 0) out.push_back("automation client not released");
  for (const auto& instance : instances) {
    if (instance->started && instance->running) out.push_back(instance->prog_id + " started and not quit");
    if (instance->started) continue;
    const FakeSuite& suite = suites.at(instance->prog_id);
    if (!instance->running) out.push_back(instance->prog_id + ": the user's instance was quit");
    if (instance->visible != suite.visible) out.push_back(instance->prog_id + ": visibility not given back");
    if (instance->display_alerts != suite.display_alerts) out.push_back(instance->prog_id + ": alerts not given back");
    for (const auto& path : instance->open)
      if (instance->opened_by_program.count(path)) out.push_back(path + " left open in the user's instance");
    for (const auto& path : suite.user_documents)
      if (!detail::is_open(*instance, path)) out.push_back(path + ": the user's document was closed");
  }
  return out;
}

}  // namespace trv::office::fake
