/*
 * Receives events from a COM source through a connection point and turns their raw dispatch
 * arguments into typed values. Connect advises the source and keeps the connection point with its
 * cookie until Disconnect. For an event, ReadArguments looks up the declaration in the type
 * library, converts the leading arguments to their declared types and leaves them in an
 * EventArguments, whose accessors hand them out. The type description is loaded on first need and
 * kept until the library version changes.
 */
#include "DispatchEventSink.h"

#include "SharedTypeInfo.h"

#include <oleauto.h>
#include <olectl.h>

#include <utility>

namespace vrp {
namespace {

// Type descriptions nest (aliases of aliases); a malformed library must not recurse for ever.
constexpr int kMaxTypeDepth = 8;

// Each alias adds one to depth, starting from 0 for the parameter itself: eight aliases in a row
// still resolve, a ninth reaches depth 9 and gives VT_EMPTY.
VARTYPE ValueType(ITypeInfo* info, const TYPEDESC& desc, int depth);

// What a user-defined type is passed as: enumerations as 32-bit integers, aliases as what they
// stand for, interfaces (only behind a pointer) as object references.
VARTYPE UserDefinedType(ITypeInfo* info, HREFTYPE reference, bool behind_pointer, int depth) {
    ComPtr<ITypeInfo> referenced;
    if (FAILED(info->GetRefTypeInfo(reference, referenced.put())) || !referenced) return VT_EMPTY;
    TYPEATTR* attr = nullptr;
    if (FAILED(referenced->GetTypeAttr(&attr)) || !attr) return VT_EMPTY;
    VARTYPE type = VT_EMPTY;
    if (behind_pointer) {
        // A dual interface may be described as either kind, so the flag is checked as well; a
        // plain interface offers no IDispatch and stays VT_UNKNOWN.
        if (attr->typekind == TKIND_DISPATCH || (attr->typekind == TKIND_INTERFACE && (attr->wTypeFlags & TYPEFLAG_FDUAL)))
            type = VT_DISPATCH;
        else if (attr->typekind == TKIND_INTERFACE)
            type = VT_UNKNOWN;
    } else if (attr->typekind == TKIND_ENUM) {
        type = VT_I4;
    } else if (attr->typekind == TKIND_ALIAS) {
        // The alias's own type reference is only meaningful to the type info that contains it,
        // hence referenced and not info. The attributes must stay unreleased until this returns,
        // since tdescAlias lives in them.
        type = ValueType(referenced.get(), attr->tdescAlias, depth + 1);
    }
    referenced->ReleaseTypeAttr(attr);
    return type;
}

// The automation type an argument is converted to for a parameter declared as desc; VT_EMPTY
// for parameters that cannot be read by value (out parameters, records, arrays).
VARTYPE ValueType(ITypeInfo* info, const TYPEDESC& desc, int depth) {
    if (depth > kMaxTypeDepth) return VT_EMPTY;
    switch (desc.vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_DECIMAL:
    case VT_BSTR: case VT_BOOL: case VT_ERROR: case VT_DISPATCH: case VT_UNKNOWN: case VT_VARIANT:
        return desc.vt;
    case VT_USERDEFINED:
        return UserDefinedType(info, desc.hreftype, false, depth);
    case VT_PTR:
        // An interface parameter is declared as a pointer to the interface.
        if (desc.lptdesc && desc.lptdesc->vt == VT_USERDEFINED)
            return UserDefinedType(info, desc.lptdesc->hreftype, true, depth);
        return VT_EMPTY;
    default:
        return VT_EMPTY;
    }
}

// Gives a description back to the type info that issued it. The type info is borrowed and must
// outlive this object; a null description is allowed and releases nothing.
class FuncDesc {
public:
    FuncDesc(ITypeInfo* info, FUNCDESC* desc) noexcept : info_(info), desc_(desc) {}
    FuncDesc(const FuncDesc&) = delete;
    FuncDesc& operator=(const FuncDesc&) = delete;
    ~FuncDesc() {
        if (desc_) info_->ReleaseFuncDesc(desc_);
    }
    const FUNCDESC* get() const noexcept { return desc_; }

private:
    ITypeInfo* info_;
    FUNCDESC* desc_;
};

// The description of the event with dispatch id `id`, or null.
FUNCDESC* FindEvent(ITypeInfo* info, DISPID id) {
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)) || !attr) return nullptr;
    const UINT functions = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < functions; ++i) {
        FUNCDESC* desc = nullptr;
        if (FAILED(info->GetFuncDesc(i, &desc)) || !desc) continue;
        // The match goes out unreleased: the caller must return it through the same type info.
        // Those passed over are released here.
        if (desc->memid == id) return desc;
        info->ReleaseFuncDesc(desc);
    }
    return nullptr;
}

}  // namespace

EventArguments::~EventArguments() {
    for (VARIANT& value : values_) ::VariantClear(&value);
}

// The pointer is borrowed and is good only while these arguments live, because the destructor
// clears the variants.
IDispatch* EventArguments::Object(size_t i) const noexcept {
    return i < values_.size() && V_VT(&values_[i]) == VT_DISPATCH ? V_DISPATCH(&values_[i]) : nullptr;
}

// 0 also stands for a missing index or another type; asking for VT_I4 in ReadArguments rules those
// out beforehand.
long EventArguments::Integer(size_t i) const noexcept {
    return i < values_.size() && V_VT(&values_[i]) == VT_I4 ? V_I4(&values_[i]) : 0;
}

DispatchEventSinkBase::DispatchEventSinkBase(REFIID events, REFGUID type_library) noexcept
    : events_(events), type_library_(type_library) {}

DispatchEventSinkBase::~DispatchEventSinkBase() = default;

STDMETHODIMP DispatchEventSinkBase::QueryInterface(REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != events_) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IDispatch*>(this);
    return S_OK;
}

STDMETHODIMP DispatchEventSinkBase::GetTypeInfoCount(UINT* count) noexcept {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP DispatchEventSinkBase::GetTypeInfo(UINT, LCID, ITypeInfo** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP DispatchEventSinkBase::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept {
    return E_NOTIMPL;
}

void DispatchEventSinkBase::SetTypeLibraryVersion(WORD major, WORD minor) noexcept {
    if (major == major_ && minor == minor_) return;
    major_ = major;
    minor_ = minor;
    type_info_.reset();
}

HRESULT DispatchEventSinkBase::Connect(IUnknown* source) noexcept {
    if (!source) return E_POINTER;
    // A sink holds one connection at a time. If the old one cannot be ended, it is kept and the
    // new source is not advised.
    if (point_) {
        const HRESULT hr = Disconnect();
        if (FAILED(hr)) return hr;
    }
    ComPtr<IConnectionPointContainer> container = TryQuery<IConnectionPointContainer>(source);
    if (!container) return CONNECT_E_NOCONNECTION;
    ComPtr<IConnectionPoint> point;
    HRESULT hr = container->FindConnectionPoint(events_, point.put());
    if (FAILED(hr)) return hr;
    if (!point) return CONNECT_E_NOCONNECTION;
    DWORD cookie = 0;
    hr = point->Advise(static_cast<IDispatch*>(this), &cookie);
    if (FAILED(hr)) return hr;
    // Stored only after Advise succeeded, so a non-null point_ implies a valid cookie_.
    point_ = std::move(point);
    cookie_ = cookie;
    return S_OK;
}

HRESULT DispatchEventSinkBase::Disconnect() noexcept {
    if (!point_) return S_FALSE;
    // The source's release of this sink may be the owner's last reference.
    AddRef();
    const HRESULT hr = point_->Unadvise(cookie_);
    // After a failed Unadvise the point and cookie stay, so that Disconnect can be tried again.
    if (SUCCEEDED(hr)) {
        point_.reset();
        cookie_ = 0;
    }
    // May destroy this object, so no member may be touched afterwards; the result is in a local.
    Release();
    return hr;
}

HRESULT DispatchEventSinkBase::EnsureTypeInfo() noexcept {
    if (type_info_) return S_OK;
    return GetSharedTypeInfo(type_library_, major_, minor_, events_, type_info_.put());
}

// Every refusal is S_FALSE, which SUCCEEDED accepts: callers must compare with S_OK. On refusal
// args may already hold some values, which its destructor clears. reads must have count entries.
HRESULT DispatchEventSinkBase::ReadArguments(DISPID id, const DISPPARAMS* params, unsigned count,
                                             const VARTYPE* reads, EventArguments& args) noexcept try {
    if (count > kMaxEventReads) return S_FALSE;
    if (FAILED(EnsureTypeInfo()) || !type_info_) return S_FALSE;
    const FuncDesc event(type_info_.get(), FindEvent(type_info_.get(), id));
    if (!event.get()) return S_FALSE;
    // Invoke refused named arguments: every argument given is positional.
    const UINT given = params ? params->cArgs : 0;
    if (count > static_cast<unsigned>(event.get()->cParams) || given < count) return S_FALSE;
    if (given > 0 && !params->rgvarg) return S_FALSE;

    // For args that arrive empty, this keeps push_back from allocating, and so from throwing while
    // converted has no owner to clear it.
    args.values_.reserve(count);
    // With three arguments given and count 2, p = 0 reads rgvarg[2] and p = 1 reads rgvarg[1]; the
    // last parameter, in rgvarg[0], is ignored.
    for (unsigned p = 0; p < count; ++p) {
        const VARTYPE type = ValueType(type_info_.get(), event.get()->lprgelemdescParam[p].tdesc, 0);
        if (type == VT_EMPTY) return S_FALSE;
        // Arguments arrive last to first.
        VARIANT* given_value = &params->rgvarg[given - 1 - p];
        VARIANT converted;
        ::VariantInit(&converted);
        // VT_VARIANT is no type to convert to, so such a value is copied as it is, with
        // by-reference values followed.
        const HRESULT hr = type == VT_VARIANT ? ::VariantCopyInd(&converted, given_value)
                                              : ::VariantChangeType(&converted, given_value, 0, type);
        if (FAILED(hr)) return S_FALSE;
        args.values_.push_back(converted);
        // VT_EMPTY in reads accepts whatever type was declared. Otherwise the match is exact: a
        // parameter declared VT_I2 is refused where VT_I4 is expected.
        if (reads[p] != VT_EMPTY && V_VT(&converted) != reads[p]) return S_FALSE;
    }
    return S_OK;
} catch (...) {
    return S_FALSE;
}

}  // namespace vrp
