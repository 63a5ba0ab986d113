// An in-process automation server that plays a word processor for the Wine tests of the COM
// client. Registered in a test Wine prefix under the ProgID Word.Application, it answers the
// calls the office bridge makes through IDispatch (GetIDsOfNames, then Invoke with positional
// and named arguments) and writes every call to the file named by TRV_FAKE_WORD_LOG.
//
// Its document, whatever file is opened: TRV_FAKE_WORD_PARAGRAPHS paragraphs of the main
// story (paragraph i is on page (i - 1) / 10 + 1 and reads "段落{i}"), one table on page 1, one
// inline picture on page 2, and ComputeStatistics(2) answers the last page with text plus one,
// so that one page is blank. Paragraph TRV_FAKE_WORD_FAILING fails its Information call.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Counts of live objects and server locks, read by DllCanUnloadNow and logged on detach.
std::atomic<long> live_objects{0};
std::atomic<long> server_locks{0};

// {6F1E0B52-9C3A-4D7E-8B11-2A5C7D9E0F31}
const CLSID kClsid = {0x6f1e0b52, 0x9c3a, 0x4d7e, {0x8b, 0x11, 0x2a, 0x5c, 0x7d, 0x9e, 0x0f, 0x31}};

// Falls back when the variable is unset or 32 characters or longer; _wtoi gives 0 for text that is
// not a number.
int env_int(const wchar_t* name, int fallback) {
  wchar_t buffer[32];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 32);
  return n > 0 && n < 32 ? _wtoi(buffer) : fallback;
}

void log_line(const std::wstring& line) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"TRV_FAKE_WORD_LOG", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  // Opened in append mode for each line and closed straight after, so every line written so far is
  // on disk if the process ends abruptly.
  FILE* f = _wfopen(path, L"ab");
  if (!f) return;
  // The size includes the terminating zero, which is then replaced by the newline.
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), size, nullptr, nullptr);
  utf8.back() = '\n';
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  std::fclose(f);
}

// Logs booleans, 4- and 2-byte integers and strings by value, and any other type as "vt" followed
// by its number.
std::wstring describe(const VARIANT& v) {
  switch (v.vt) {
    case VT_BOOL: return v.boolVal ? L"true" : L"false";
    case VT_I4: return std::to_wstring(v.lVal);
    case VT_I2: return std::to_wstring(v.iVal);
    case VT_BSTR: return std::wstring(L"\"") + (v.bstrVal ? v.bstrVal : L"") + L"\"";
    default: return L"vt" + std::to_wstring(v.vt);
  }
}

class Object;
// One call as the server sees it: positional arguments first to last, named ones by name.
struct Call {
  WORD flags;
  std::vector<VARIANT> positional;
  std::map<std::wstring, VARIANT> named;
};
using Handler = std::function<HRESULT(const Call&, VARIANT*)>;

// A late-bound object: its members by name, each with a handler; DISPIDs are member positions.
class Object : public IDispatch {
 public:
  // The name prefixes every log line this object writes.
  explicit Object(std::wstring name) : name_(std::move(name)) { ++live_objects; }
  virtual ~Object() { --live_objects; }

  // A member's DISPID is its position plus one, in the order members are added.
  void member(const std::wstring& name, Handler handler) {
    names_.push_back(name);
    handlers_.push_back(std::move(handler));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Counting starts at one, the reference held by whoever made the object.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  // Members and, after them, the names of named arguments: both are answered in one call.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      const std::vector<std::wstring>& table = i == 0 ? names_ : argument_names();
      for (std::size_t k = 0; k < table.size(); ++k)
        if (_wcsicmp(table[k].c_str(), names[i]) == 0) ids[i] = static_cast<DISPID>(k + (i == 0 ? 1 : 1000));
      if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    }
    // One log line per failed lookup, naming only the member.
    if (result != S_OK) log_line(L"unknown name " + name_ + L"." + names[0]);
    return result;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT*) override {
    // Rejects DISPIDs outside 1 to the member count, including the 1000 range meant for arguments.
    if (id < 1 || static_cast<std::size_t>(id) > handlers_.size()) return DISP_E_MEMBERNOTFOUND;
    Call call{flags, {}, {}};
    const UINT named = params->cNamedArgs;
    // Named arguments fill the first cNamedArgs slots of rgvarg, in the order of
    // rgdispidNamedArgs; a property put's value goes to the front of the positional list.
    for (UINT i = 0; i < named; ++i) {
      const DISPID arg = params->rgdispidNamedArgs[i];
      if (arg == DISPID_PROPERTYPUT) call.positional.push_back(params->rgvarg[i]);
      else if (arg >= 1000 && static_cast<std::size_t>(arg - 1000) < argument_names().size())
        call.named[argument_names()[static_cast<std::size_t>(arg - 1000)]] = params->rgvarg[i];
      else return DISP_E_PARAMNOTFOUND;
    }
    // Positional arguments are stored last-first, so walking down restores call order: Open(path,
    // false) has path in rgvarg[1] and false in rgvarg[0].
    for (UINT i = params->cArgs; i > named; --i) call.positional.push_back(params->rgvarg[i - 1]);

    const std::wstring& member = names_[static_cast<std::size_t>(id - 1)];
    // " =" marks a property put in the log.
    std::wstring line = name_ + L"." + member + (flags & DISPATCH_PROPERTYPUT ? L" =" : L"");
    for (const VARIANT& v : call.positional) line += L" " + describe(v);
    for (const auto& [name, v] : call.named) line += L" " + name + L"=" + describe(v);
    log_line(line);

    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = handlers_[static_cast<std::size_t>(id - 1)](call, &value);
    // A handler's DISP_E_EXCEPTION is filled out with a source and a description for the client to
    // show.
    if (hr == DISP_E_EXCEPTION && excep) {
      std::memset(excep, 0, sizeof *excep);
      excep->bstrSource = SysAllocString(L"FakeWord");
      excep->bstrDescription = SysAllocString(L"此段的页码无法读取");
      excep->scode = E_FAIL;
    }
    // The value reaches the caller only on success; otherwise VariantClear frees it, releasing any
    // object the handler made.
    if (SUCCEEDED(hr) && result) *result = value;
    else VariantClear(&value);
    return hr;
  }

 private:
  // Named arguments every object accepts; their index plus 1000 is their DISPID.
  static const std::vector<std::wstring>& argument_names() {
    static const std::vector<std::wstring> names = {L"ReadOnly", L"ConfirmConversions", L"AddToRecentFiles",
                                                    L"FileFormat"};
    return names;
  }

  std::wstring name_;
  std::atomic<ULONG> refs_{1};
  std::vector<std::wstring> names_;
  std::vector<Handler> handlers_;
};

// Hands `object` (holding one reference) to the caller as the call's result.
HRESULT give(Object* object, VARIANT* out) {
  out->vt = VT_DISPATCH;
  out->pdispVal = object;
  return S_OK;
}
HRESULT give(long value, VARIANT* out) {
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}
HRESULT give(const std::wstring& text, VARIANT* out) {
  out->vt = VT_BSTR;
  out->bstrVal = SysAllocString(text.c_str());
  return out->bstrVal ? S_OK : E_OUTOFMEMORY;
}

// The i-th positional argument as a long, or −1 when it is missing or will not convert, which the
// handlers then refuse.
long argument_long(const Call& call, std::size_t i) {
  if (i >= call.positional.size()) return -1;
  VARIANT v;
  VariantInit(&v);
  VARIANT source = call.positional[i];  // a shallow copy: VariantChangeType only reads it
  if (FAILED(VariantChangeType(&v, &source, 0, VT_I4))) return -1;
  return v.lVal;
}

// Information answers the page only for its first argument equal to 1; a failing range raises the
// exception on any call.
Object* make_range(long page, const std::wstring& text, bool failing) {
  auto* range = new Object(L"Range");
  range->member(L"Information", [page, failing](const Call& call, VARIANT* out) {
    if (failing) return DISP_E_EXCEPTION;
    return argument_long(call, 0) == 1 ? give(page, out) : E_INVALIDARG;
  });
  range->member(L"Text", [text](const Call&, VARIANT* out) { return give(text, out); });
  return range;
}

// A collection of `count` items; item i (from 1) has the range that `range_of` makes.
Object* make_collection(const std::wstring& name, long count, std::function<Object*(long)> range_of) {
  auto* collection = new Object(name);
  collection->member(L"Count", [count](const Call&, VARIANT* out) { return give(count, out); });
  collection->member(L"Item", [name, count, range_of](const Call& call, VARIANT* out) {
    const long i = argument_long(call, 0);
    if (i < 1 || i > count) return DISP_E_BADINDEX;
    auto* item = new Object(name + L"(" + std::to_wstring(i) + L")");
    item->member(L"Range", [range_of, i](const Call&, VARIANT* out) { return give(range_of(i), out); });
    return give(item, out);
  });
  return collection;
}

Object* make_document() {
  const long paragraphs = env_int(L"TRV_FAKE_WORD_PARAGRAPHS", 0);
  const long failing = env_int(L"TRV_FAKE_WORD_FAILING", 0);
  // 25 paragraphs give page (24) / 10 + 1 = 3, so ComputeStatistics(2) answers 4; with no
  // paragraphs the last page is 1 and the answer is 2.
  const long last_page = paragraphs > 0 ? (paragraphs - 1) / 10 + 1 : 1;
  auto* document = new Object(L"Document");
  document->member(L"ComputeStatistics", [last_page](const Call& call, VARIANT* out) {
    return argument_long(call, 0) == 2 ? give(last_page + 1, out) : E_INVALIDARG;
  });
  document->member(L"Paragraphs", [paragraphs, failing](const Call&, VARIANT* out) {
    return give(make_collection(L"Paragraphs", paragraphs, [failing](long i) {
                  // Paragraph 11 is on page 2 and reads "段落11\r"; with the failing index left at 0
                  // no paragraph fails, since items start at 1.
                  return make_range((i - 1) / 10 + 1, L"段落" + std::to_wstring(i) + L"\r", i == failing);
                }),
                out);
  });
  document->member(L"Tables", [](const Call&, VARIANT* out) {
    // The table sits on page 1, the picture on page 2.
    return give(make_collection(L"Tables", 1, [](long) { return make_range(1, L"表格\r\a", false); }), out);
  });
  document->member(L"InlineShapes", [](const Call&, VARIANT* out) {
    return give(make_collection(L"InlineShapes", 1, [](long) { return make_range(2, L"/", false); }), out);
  });
  document->member(L"Close", [](const Call&, VARIANT*) { return S_OK; });
  document->member(L"SaveAs2", [](const Call&, VARIANT*) { return S_OK; });
  return document;
}

Object* make_application() {
  auto* app = new Object(L"Application");
  // Puts are accepted and ignored; a get always answers false.
  app->member(L"Visible", [](const Call& call, VARIANT* out) {
    if (call.flags & DISPATCH_PROPERTYPUT) return S_OK;
    out->vt = VT_BOOL;
    out->boolVal = VARIANT_FALSE;
    return S_OK;
  });
  app->member(L"DisplayAlerts", [](const Call& call, VARIANT* out) {
    return call.flags & DISPATCH_PROPERTYPUT ? S_OK : give(0L, out);
  });
  app->member(L"Documents", [](const Call&, VARIANT* out) {
    auto* documents = new Object(L"Documents");
    documents->member(L"Count", [](const Call&, VARIANT* out) { return give(0L, out); });
    // A first argument that is not a string is refused; each Open builds a new document from the
    // environment as it is at that moment.
    documents->member(L"Open", [](const Call& call, VARIANT* out) {
      if (call.positional.empty() || call.positional[0].vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
      return give(make_document(), out);
    });
    return give(documents, out);
  });
  app->member(L"Quit", [](const Call&, VARIANT*) { return S_OK; });
  return app;
}

class Factory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is a static object, so its counts are fixed and it is never deleted.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    log_line(L"create");
    Object* app = make_application();
    // The new application holds one reference; QueryInterface adds the caller's and Release drops
    // the creator's, so the caller ends up with the only one, and on failure the Release deletes
    // the object.
    const HRESULT hr = app->QueryInterface(riid, out);
    app->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    lock ? ++server_locks : --server_locks;
    return S_OK;
  }
};

Factory factory;

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  // Only the class registered as kClsid is served.
  if (clsid != kClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(riid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  // Unloading is allowed only once every object is gone and no lock is held.
  return live_objects == 0 && server_locks == 0 ? S_OK : S_FALSE;
}

// The objects still alive when the process lets the server go: every reference the client took
// must have been released by then.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) log_line(L"live objects " + std::to_wstring(live_objects.load()));
  return TRUE;
}
