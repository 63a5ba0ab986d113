// Windows only: elsewhere this file is empty.
#ifdef _WIN32

#include "office/com_automation.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <cstdio>
#include <string>
#include <vector>

#include "office/utf16.h"

namespace trv::office {

namespace {

// --- Owners of COM resources -------------------------------------------------------------

struct ReleaseUnknown {
  // Accepts null, so an owner that never received a pointer releases nothing; the same deleter
  // serves IDispatch pointers, as both derive from IUnknown.
  void operator()(IUnknown* p) const noexcept {
    if (p) p->Release();
  }
};
using UnknownPtr = std::unique_ptr<IUnknown, ReleaseUnknown>;
using DispatchPtr = std::unique_ptr<IDispatch, ReleaseUnknown>;

struct FreeBstr {
  void operator()(OLECHAR* s) const noexcept { SysFreeString(s); }
};
using BstrPtr = std::unique_ptr<OLECHAR, FreeBstr>;

// Frees buffers that FormatMessageW allocated for FORMAT_MESSAGE_ALLOCATE_BUFFER.
struct FreeLocal {
  void operator()(void* p) const noexcept { LocalFree(p); }
};

// VARIANTARGs cleared together, whatever happens after they were filled.
class VariantArray {
 public:
  // Every slot starts as VT_EMPTY, so the destructor can clear all of them, including slots never
  // filled when fill throws part way.
  explicit VariantArray(std::size_t n) : values_(n) {
    for (VARIANTARG& v : values_) VariantInit(&v);
  }
  ~VariantArray() {
    for (VARIANTARG& v : values_) VariantClear(&v);
  }
  VariantArray(const VariantArray&) = delete;
  VariantArray& operator=(const VariantArray&) = delete;
  VARIANTARG& operator[](std::size_t i) { return values_[i]; }
  // Null when there are no arguments, matching a DISPPARAMS with cArgs 0.
  VARIANTARG* data() { return values_.empty() ? nullptr : values_.data(); }
  UINT size() const { return static_cast<UINT>(values_.size()); }

 private:
  std::vector<VARIANTARG> values_;
};

class VariantGuard {
 public:
  // Initialised before use, so VariantClear is correct whether or not Invoke ever wrote a result.
  VariantGuard() { VariantInit(&value); }
  ~VariantGuard() { VariantClear(&value); }
  VariantGuard(const VariantGuard&) = delete;
  VariantGuard& operator=(const VariantGuard&) = delete;
  VARIANT value;
};

// The strings a failed Invoke hands back are the caller's to free.
class ExcepInfoGuard {
 public:
  // Zeroed so the destructor frees only the strings Invoke actually set; SysFreeString ignores
  // null.
  ExcepInfoGuard() { ZeroMemory(&info, sizeof info); }
  ~ExcepInfoGuard() {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
  ExcepInfoGuard(const ExcepInfoGuard&) = delete;
  ExcepInfoGuard& operator=(const ExcepInfoGuard&) = delete;
  EXCEPINFO info;
};

// --- Texts -------------------------------------------------------------------------------

std::u16string wide(const std::string& utf8) { return utf16_from_utf8(utf8); }

// OLECHAR and char16_t both hold UTF-16 units on Windows, so the cast only relabels the buffer.
std::string utf8_of(const OLECHAR* s, std::size_t n) {
  return utf8_from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(s), n));
}

// Strips the line break and spaces that system messages end with.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// Returns empty when the system has no text for hr, so reason_of falls back to the bare code.
std::string system_message(HRESULT hr) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Owned at once so LocalFree runs on every path; unique_ptr skips its deleter when buffer stayed
  // null.
  std::unique_ptr<void, FreeLocal> owner(buffer);
  return n && buffer ? trimmed(utf8_of(buffer, n)) : std::string();
}

std::string hresult_code(HRESULT hr) {
  char code[16];
  // Always eight hex digits: E_OUTOFMEMORY prints as 0x8007000E, 11 characters with the
  // terminator, within the 16-byte buffer.
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return code;
}

// "{suite's or system's text} (0x…)"
std::string reason_of(HRESULT hr, const EXCEPINFO* excep) {
  HRESULT code = hr;
  std::string text;
  // For DISP_E_EXCEPTION the suite's own code replaces the generic one: scode wins, otherwise a
  // nonzero wCode becomes an error HRESULT in the dispatch facility.
  if (excep && hr == DISP_E_EXCEPTION) {
    if (excep->scode) code = excep->scode;
    else if (excep->wCode) code = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, excep->wCode);
    if (excep->bstrDescription) text = trimmed(utf8_of(excep->bstrDescription, SysStringLen(excep->bstrDescription)));
  }
  // Without a description from the suite, the system's text for the chosen code is used; if that
  // is empty too, only the hex code remains.
  if (text.empty()) text = system_message(code);
  return text.empty() ? hresult_code(code) : text + " (" + hresult_code(code) + ")";
}

// Every COM failure in this file ends here, as an AutomationError with `what` as its message and
// the decoded reason.
[[noreturn]] void fail(const std::string& what, HRESULT hr, const EXCEPINFO* excep = nullptr) {
  throw AutomationError(what, reason_of(hr, excep));
}

// --- Values ------------------------------------------------------------------------------

void fill(VARIANTARG& v, const Arg& arg) {
  // Arg has three alternatives, so whatever is neither bool nor int32 is Text and the std::get
  // below cannot throw.
  if (const bool* b = std::get_if<bool>(&arg)) {
    v.vt = VT_BOOL;
    v.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const std::int32_t* n = std::get_if<std::int32_t>(&arg)) {
    v.vt = VT_I4;
    v.lVal = *n;
  } else {
    const std::u16string text = to_utf16(std::get<Text>(arg));
    BSTR s = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
    // v is still VT_EMPTY when allocation fails, so clearing the array afterwards stays correct.
    if (!s) fail("分配字符串", E_OUTOFMEMORY);
    v.vt = VT_BSTR;
    v.bstrVal = s;  // freed by the VariantArray
  }
}

// Declared ahead because read creates Objects before ComDispatch is defined.
Object wrap(IDispatch* dispatch);  // takes over one reference

// Empty and null become monostate, objects become owned Objects, and any other type is coerced to
// a 32-bit integer or fails the call.
Result read(VARIANT& v, const std::string& member) {
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return std::monostate{};
    case VT_BOOL:
      return v.boolVal != VARIANT_FALSE;
    case VT_BSTR:
      return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(v.bstrVal), SysStringLen(v.bstrVal)));
    case VT_DISPATCH:
      // A null object reference reads as nothing, which as_object then rejects.
      if (!v.pdispVal) return std::monostate{};
      v.pdispVal->AddRef();  // the VariantGuard releases its own reference
      return wrap(v.pdispVal);
    case VT_UNKNOWN: {
      if (!v.punkVal) return std::monostate{};
      IDispatch* dispatch = nullptr;
      // An IUnknown result is usable only if it also exposes IDispatch; the reference
      // QueryInterface adds is the one wrap takes over.
      const HRESULT hr = v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
      if (FAILED(hr)) fail("调用 " + member + " 失败", hr);
      return wrap(dispatch);
    }
    default: {
      VariantGuard number;
      // Other types go through VariantChangeType; a value that cannot be converted to VT_I4 fails
      // the call.
      const HRESULT hr = VariantChangeType(&number.value, &v, 0, VT_I4);
      if (FAILED(hr)) fail("调用 " + member + " 失败", hr);
      return std::int64_t{number.value.lVal};
    }
  }
}

// --- IDispatch ---------------------------------------------------------------------------

class ComDispatch final : public Dispatch {
 public:
  // Takes over one reference, released by DispatchPtr when the Object is dropped.
  explicit ComDispatch(IDispatch* dispatch) : dispatch_(dispatch) {}

  Result invoke(CallKind kind, const std::string& member, const std::vector<Arg>& args,
                const std::vector<NamedArg>& named) override {
    const std::string what = "调用 " + member + " 失败";
    // Checked before any COM call, because the put branch below reads args[0] and names only that
    // one value.
    if (kind == CallKind::property_put && (args.size() != 1 || !named.empty()))
      throw AutomationError(what, "属性赋值只接受一个值");

    // The member's DISPID first, then those of the named arguments.
    std::vector<std::u16string> names{wide(member)};
    // One GetIDsOfNames call resolves the member and its named arguments together, so ids[0] is
    // the member and ids[1 + i] belongs to named argument i.
    for (const NamedArg& arg : named) names.push_back(wide(arg.name));
    std::vector<LPOLESTR> name_pointers;
    // These pointers point into `names`, which must not grow or change until GetIDsOfNames
    // returns.
    for (std::u16string& name : names) name_pointers.push_back(reinterpret_cast<LPOLESTR>(name.data()));
    std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
    HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, name_pointers.data(), static_cast<UINT>(names.size()),
                                          LOCALE_USER_DEFAULT, ids.data());
    if (FAILED(hr)) fail(what, hr);

    // One slot per argument; for a put that is exactly the one value.
    VariantArray values(args.size() + named.size());
    std::vector<DISPID> named_ids;
    // put_id must outlive Invoke, because params keeps its address.
    DISPID put_id = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    WORD flags = 0;
    if (kind == CallKind::property_put) {
      fill(values[0], args[0]);
      params.rgdispidNamedArgs = &put_id;  // a put names its value
      params.cNamedArgs = 1;
      flags = DISPATCH_PROPERTYPUT;
    } else {
      // named_ids is built in the same slot order as the values, so each DISPID lines up with its
      // argument.
      const std::vector<ArgSlot> order = dispatch_arg_order(args.size(), named.size());
      for (std::size_t slot = 0; slot < order.size(); ++slot) {
        if (order[slot].named) {
          fill(values[slot], named[order[slot].index].value);
          named_ids.push_back(ids[1 + order[slot].index]);
        } else {
          fill(values[slot], args[order[slot].index]);
        }
      }
      params.rgdispidNamedArgs = named_ids.empty() ? nullptr : named_ids.data();
      params.cNamedArgs = static_cast<UINT>(named_ids.size());
      // Method calls and gets with positional arguments allow both dispatch kinds, so the member
      // is found whether it is exposed as a method or as a parameterised property; a get without
      // positional arguments is a plain property get.
      flags = kind == CallKind::method || !args.empty() ? DISPATCH_METHOD | DISPATCH_PROPERTYGET
                                                        : DISPATCH_PROPERTYGET;
    }
    params.rgvarg = values.data();
    params.cArgs = values.size();

    VariantGuard result;
    ExcepInfoGuard excep;
    UINT bad_argument = 0;
    // A put asks for no result, so result stays VT_EMPTY.
    hr = dispatch_->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                           kind == CallKind::property_put ? nullptr : &result.value, &excep.info, &bad_argument);
    if (FAILED(hr)) {
      // Some servers fill the exception in lazily, and the callback must run before its
      // description is read.
      if (hr == DISP_E_EXCEPTION && excep.info.pfnDeferredFillIn) excep.info.pfnDeferredFillIn(&excep.info);
      fail(what, hr, &excep.info);
    }
    // read adds its own reference to a returned object; result still releases the original when it
    // goes out of scope.
    return read(result.value, member);
  }

 private:
  DispatchPtr dispatch_;
};

// Defined after ComDispatch so make_unique sees the complete type.
Object wrap(IDispatch* dispatch) { return std::make_unique<ComDispatch>(dispatch); }

// --- The apartment and the client ----------------------------------------------------------

class ComApartment {
 public:
  // S_FALSE means COM was already initialised on this thread; it still needs a matching
  // CoUninitialize, so it also sets owned_.
  ComApartment() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (hr == S_OK || hr == S_FALSE) {
      owned_ = true;
    } else if (hr != RPC_E_CHANGED_MODE) {  // a thread already in another apartment keeps it
      fail("CoInitializeEx 失败", hr);
    }
  }
  ~ComApartment() {
    if (owned_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool owned_ = false;
};

// The apartment is entered when the client is made and left when it is destroyed, which is why
// every Object it hands out must be dropped first.
class ComBackend final : public AutomationBackend {
 public:
  // Each failure here means no usable running instance and yields null rather than an error.
  Object attach(const std::string& prog_id) override {
    CLSID clsid;
    // The temporary from wide lives until the end of the full expression, so its pointer stays
    // valid for the call.
    if (FAILED(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(wide(prog_id).c_str()), &clsid))) return nullptr;
    IUnknown* unknown = nullptr;
    if (FAILED(GetActiveObject(clsid, nullptr, &unknown)) || !unknown) return nullptr;
    // owner releases the running object's reference on return; the reference from QueryInterface
    // is the one wrap takes over.
    UnknownPtr owner(unknown);
    IDispatch* dispatch = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
      return nullptr;
    return wrap(dispatch);
  }

  Object create(const std::string& prog_id) override {
    const std::string what = "无法启动 " + prog_id;
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(wide(prog_id).c_str()), &clsid);
    if (FAILED(hr)) fail(what, hr);
    IDispatch* dispatch = nullptr;
    // Accepts both out-of-process and in-process servers.
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&dispatch));
    // A success without an interface is reported as E_NOINTERFACE, so the message still carries a
    // code.
    if (FAILED(hr) || !dispatch) fail(what, FAILED(hr) ? hr : E_NOINTERFACE);
    return wrap(dispatch);
  }

 private:
  ComApartment apartment_;  // before any object is made, after every one is gone
};

}  // namespace

// Throws AutomationError when the apartment cannot be entered.
std::unique_ptr<AutomationBackend> make_com_backend() { return std::make_unique<ComBackend>(); }

}  // namespace trv::office

#endif  // _WIN32
