/*
 * Answers a client's questions about one open document and keeps the views, features and
 * components behind those answers. The constructor derives the names from the setup, then makes
 * the connection point, the views and the feature chain, which later calls read. Each COM method
 * enters the call, refuses a null out pointer, and lets the HostCall decide whether the real
 * answer is given. COM getters that return objects add a reference for the caller, while the plain
 * C++ methods return borrowed pointers.
 */
#include "sim/host/HostDocument.h"

#include "com/Strings.h"
#include "sim/host/ArgText.h"
#include "sim/host/HostComponent.h"
#include "sim/host/HostFeature.h"
#include "sim/host/HostView.h"

#include <algorithm>

namespace vrp::sim {
namespace {

std::wstring FileName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Only the last dot counts, so "gear.v2.SLDPRT" becomes "gear.v2". A name whose only dot comes
// first, such as ".part", stays whole instead of becoming empty.
std::wstring WithoutExtension(const std::wstring& name) {
    const size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

std::wstring TitleOf(const DocumentSetup& setup) {
    if (!setup.title.empty()) return setup.title;
    if (!setup.path.empty()) return FileName(setup.path);
    return L"Document";
}

const IID* EventsOfType(long type) {
    switch (type) {
    case 1: return &DIID_DHostPartDocEvents;
    case 2: return &DIID_DHostAssemblyDocEvents;
    case 3: return &DIID_DHostDrawingDocEvents;
    default: return nullptr;
    }
}

HRESULT CopyText(const std::wstring& text, BSTR* out) {
    UniqueBstr copy = MakeBstr(text);
    if (!copy) return E_OUTOFMEMORY;
    *out = copy.release();
    return S_OK;
}

}  // namespace

// The base is initialized before title_ exists, so the object name is worked out from the setup
// separately: "Bracket.SLDPRT" gives "doc:Bracket".
HostDocument::HostDocument(HostModel* model, const DocumentSetup& setup)
    : SimObject(model, L"doc:" + WithoutExtension(TitleOf(setup))),
      type_(setup.type),
      path_(setup.path),
      title_(TitleOf(setup)),
      stem_(WithoutExtension(title_)),
      queried_state_(setup.queried_state) {
    if (const IID* events = EventsOfType(type_)) events_.emplace(*this, *this, *events);
    for (int i = 0; i < setup.views; ++i) AddView();
    first_feature_ = HostFeature::MakeChain(model, L"feature:" + stem_ + L":", setup.features, false);
}

HostDocument::~HostDocument() {
    // A client may hold a view longer than the document lives, and each view was made with a
    // pointer to this document, so the views are detached first.
    for (auto& view : views_) view->Detach();
}

STDMETHODIMP HostDocument::HostGetNextDocument(IHostModelDoc** next_document) noexcept try {
    const HostCall call = Enter(L"HostGetNextDocument");
    if (!next_document) return E_POINTER;
    *next_document = nullptr;
    // An injected empty answer also stops here, with a success code and the null already stored.
    if (!call.proceed()) return call.hr();
    if (HostDocument* next = Model()->DocumentAfter(this)) {
        next->AddRef();
        *next_document = next;
    }
    return S_OK;
} catch (...) {
    // The method is noexcept, so an exception that got past this point would end the process.
    return CurrentExceptionResult();
}

STDMETHODIMP HostDocument::HostGetDocumentPathName(BSTR* path_name) noexcept try {
    const HostCall call = Enter(L"HostGetDocumentPathName");
    if (!path_name) return E_POINTER;
    *path_name = nullptr;
    if (!call.proceed()) return call.hr();
    return CopyText(path_, path_name);
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostDocument::HostGetDocumentTitle(BSTR* title) noexcept try {
    const HostCall call = Enter(L"HostGetDocumentTitle");
    if (!title) return E_POINTER;
    *title = nullptr;
    if (!call.proceed()) return call.hr();
    return CopyText(title_, title);
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostDocument::HostGetDocumentType(long* document_type) noexcept try {
    const HostCall call = Enter(L"HostGetDocumentType");
    if (!document_type) return E_POINTER;
    *document_type = 0;
    if (!call.proceed()) return call.hr();
    *document_type = type_;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

// The state is not cleared up front as in the other getters. A call told to answer nothing still
// writes VARIANT_FALSE, even when queried_state_ is true.
STDMETHODIMP HostDocument::HostQueryActiveDocumentState(VARIANT_BOOL* state) noexcept try {
    const HostCall call = Enter(L"HostQueryActiveDocumentState");
    if (!state) return E_POINTER;
    // A failed call leaves the caller's value alone.
    if (FAILED(call.hr())) return call.hr();
    *state = call.proceed() && queried_state_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostDocument::HostGetFirstModelView(IHostModelView** first_view) noexcept try {
    const HostCall call = Enter(L"HostGetFirstModelView");
    if (!first_view) return E_POINTER;
    *first_view = nullptr;
    if (!call.proceed()) return call.hr();
    if (!views_.empty()) {
        views_.front()->AddRef();
        *first_view = views_.front().get();
    }
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostDocument::HostGetFirstFeature(IHostFeature** first_feature) noexcept try {
    const HostCall call = Enter(L"HostGetFirstFeature");
    if (!first_feature) return E_POINTER;
    *first_feature = nullptr;
    if (!call.proceed()) return call.hr();
    if (first_feature_) {
        first_feature_->AddRef();
        *first_feature = first_feature_.get();
    }
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

std::vector<HostView*> HostDocument::Views() const {
    std::vector<HostView*> views;
    for (const auto& view : views_) views.push_back(view.get());
    return views;
}

HostView* HostDocument::AddView() {
    // The counter goes up and never down, so a number is not reused: after views 1 and 2, removing
    // 2 and adding another gives 3.
    ComPtr<HostView> view = Make<HostView>(Model(), this, L"view:" + stem_ + L":" + std::to_wstring(++views_made_));
    views_.emplace_back(view.get());
    return view.get();
}

void HostDocument::RemoveView(HostView* view) {
    const auto found = std::find_if(views_.begin(), views_.end(), [view](const auto& v) { return v.get() == view; });
    if (found == views_.end()) return;
    view->Detach();
    // Takes the reference out of the list, so the view is let go at the end of the function, after
    // erase has finished with views_.
    HostRef<HostView> dropped = std::move(*found);
    views_.erase(found);
}

HostView* HostDocument::ViewAfter(const HostView* view) const noexcept {
    // Writing i + 1 < size() keeps an empty list from wrapping around, as size() - 1 would. The
    // last view and an unknown one both give null.
    for (size_t i = 0; i + 1 < views_.size(); ++i)
        if (views_[i].get() == view) return views_[i + 1].get();
    return nullptr;
}

HostComponent* HostDocument::AddComponent(HostDocument* document) {
    // The number counts all components of this document, whatever they refer to: a Bolt and then a
    // Bracket in Frame become "component:Frame:Bolt-1" and "component:Frame:Bracket-2".
    const std::wstring name =
        L"component:" + stem_ + L":" + (document ? document->Stem() : L"unloaded") + L"-" +
        std::to_wstring(components_.size() + 1);
    ComPtr<HostComponent> component = Make<HostComponent>(Model(), name, document);
    components_.emplace_back(component.get());
    return component.get();
}

void HostDocument::ReleaseOutsiders() noexcept {
    if (events_) events_->DisconnectAll();
}

}  // namespace vrp::sim
