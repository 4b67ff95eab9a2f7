/*
 * Subclasses a control so that its answer to WM_GETOBJECT is a wrapper around the system's
 * accessible object. The wrapper answers from the given facts where one is set, and passes the
 * other questions to the system's object. The facts and the previous window procedure hang on the
 * control as window properties, from SetAccessibleFacts until WM_NCDESTROY. Each wrapper holds its
 * own copy of the facts, so a reader may keep it after the control's are replaced or deleted.
 */
#include "win32/Accessible.h"

#include <oleacc.h>

#include <utility>

namespace morvane {

namespace {

const wchar_t* const FactsProperty = L"MorvaneAccessibleFacts";
const wchar_t* const ProcProperty = L"MorvaneAccessibleProc";

// The facts describe the control itself. Questions about a numbered child inside it fail this test
// and go to the system's object.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// Callers check that text holds a value before they come here. The string handed out belongs to
// whoever asked, who frees it. An empty text still gives a valid string of length 0, not a
// failure.
HRESULT Give(const std::optional<std::wstring>& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The system's accessible object of the control, with the facts' answers in its place.
class Annotated final : public IAccessible {
 public:
  // Takes over the caller's reference to inner, which the destructor releases, but copies the
  // facts.
  Annotated(IAccessible* inner, const AccessibleFacts& facts) : inner_(inner), facts_(facts) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // The three interfaces form one line of inheritance, so a single pointer serves for all of
    // them.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&count_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object may be gone after the delete, and no member
    // can be read then.
    const LONG left = InterlockedDecrement(&count_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: no type information; readers call the methods themselves.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return inner_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return inner_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return inner_->get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    // A name that is set but empty is still the answer; only an absent one leaves the question to
    // the system.
    if (IsSelf(child) && facts_.name) return Give(facts_.name, out);
    return inner_->get_accName(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    if (IsSelf(child) && facts_.value) return Give(facts_.value, out);
    return inner_->get_accValue(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    if (IsSelf(child) && facts_.description) return Give(facts_.description, out);
    return inner_->get_accDescription(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    if (IsSelf(child) && facts_.role) {
      if (!out) return E_POINTER;
      out->vt = VT_I4;
      out->lVal = *facts_.role;
      return S_OK;
    }
    return inner_->get_accRole(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    // The system's object fills in the state first, and the link bit is added to it, so that focus
    // and visibility stay true. A focusable 0x100000 becomes 0x500000. An absent role compares
    // unequal to the link role, so other controls keep their state as it is.
    const HRESULT result = inner_->get_accState(child, out);
    // A link reads as one, focusable.
    if (SUCCEEDED(result) && IsSelf(child) && facts_.role == ROLE_SYSTEM_LINK && out &&
        out->vt == VT_I4)
      out->lVal |= STATE_SYSTEM_LINKED;
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
    return inner_->get_accHelp(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return inner_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return inner_->get_accKeyboardShortcut(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    return inner_->get_accFocus(out);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    return inner_->get_accSelection(out);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    if (IsSelf(child) && facts_.defaultAction) return Give(facts_.defaultAction, out);
    return inner_->get_accDefaultAction(child, out);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return inner_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return inner_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return inner_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* out) override {
    return inner_->accHitTest(left, top, out);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    // The function runs before the reader gets its answer, so a slow action keeps the reader
    // waiting.
    if (IsSelf(child) && facts_.doDefault) {
      facts_.doDefault();
      return S_OK;
    }
    return inner_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return inner_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return inner_->put_accValue(child, value);
  }

 private:
  // Private, so that the object can end only through Release and cannot be made on the stack.
  ~Annotated() { inner_->Release(); }

  // Starts at 1, the reference of the code that creates the object, which must release it.
  LONG count_ = 1;
  IAccessible* inner_;
  AccessibleFacts facts_;
};

LRESULT CALLBACK AnnotatedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* facts = static_cast<AccessibleFacts*>(GetPropW(hwnd, FactsProperty));
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, ProcProperty));
  // The object identifier is a negative 32-bit number, -4 for the client area. In a 64-bit lParam
  // it may arrive as 0xFFFFFFFC without its sign, and the cast makes the two compare equal.
  if (msg == WM_GETOBJECT && facts && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    IAccessible* inner = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&inner))) &&
        inner) {
      auto* annotated = new (std::nothrow) Annotated(inner, *facts);
      if (!annotated) {
        // Without a wrapper nobody else owns inner. The message then falls through to the previous
        // procedure, and the reader gets the control's usual answer.
        inner->Release();
      } else {
        // LresultFromObject takes the references it needs, so the one from creation is dropped
        // right after. The wrapper then lives as long as the reader holds it.
        const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, annotated);
        annotated->Release();
        return result;
      }
    }
  }
  // The last message a window gets. Both properties were read into locals at the top, so they can
  // go now while previous still serves the final call below.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropW(hwnd, FactsProperty);
    RemovePropW(hwnd, ProcProperty);
    delete facts;
  }
  return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

}  // namespace

void SetAccessibleFacts(HWND control, AccessibleFacts facts) {
  // A control that already has facts only gets new ones. Subclassing it again would save
  // AnnotatedProc as its own previous procedure, and each message would then call itself without
  // end.
  if (auto* old = static_cast<AccessibleFacts*>(GetPropW(control, FactsProperty))) {
    *old = std::move(facts);
    return;
  }
  // The window owns this copy from here on, and AnnotatedProc deletes it.
  auto* kept = new AccessibleFacts(std::move(facts));
  SetPropW(control, FactsProperty, kept);
  SetPropW(control, ProcProperty,
           reinterpret_cast<HANDLE>(SetWindowLongPtrW(control, GWLP_WNDPROC,
                                                      reinterpret_cast<LONG_PTR>(&AnnotatedProc))));
}

}  // namespace morvane
