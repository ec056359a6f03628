#include "sim/host/HostApplication.h"

#include "com/Strings.h"
#include "sim/host/ArgText.h"
#include "sim/host/HostCommandManager.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostPage.h"

namespace vrp::sim {
namespace {

// The output is written only on success, and release() hands the string to the caller, who has to
// free it.
HRESULT CopyText(const std::wstring& text, BSTR* out) {
    UniqueBstr copy = MakeBstr(text);
    if (!copy) return E_OUTOFMEMORY;
    *out = copy.release();
    return S_OK;
}

}  // namespace

// SinkTable in EventSteps.cpp counts "app" among the open sources, so the two names have to stay
// the same.
HostApplication::HostApplication(HostModel* model)
    : SimObject(model, L"app"), events_(*this, *this, DIID_DHostAppEvents) {}

STDMETHODIMP HostApplication::HostGetLanguageName(BSTR* language_name) noexcept try {
    // Entered before the pointer check, so a call with a null output pointer goes through Enter
    // too.
    const HostCall call = Enter(L"HostGetLanguageName");
    if (!language_name) return E_POINTER;
    *language_name = nullptr;
    if (!call.proceed()) return call.hr();
    const auto& language = Model()->Language();
    // A model without a language answers S_OK with a null string.
    return language ? CopyText(*language, language_name) : S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostApplication::HostGetCommandManager(long addin_cookie,
                                                    IHostCommandManager** command_manager) noexcept try {
    const HostCall call = Enter(L"HostGetCommandManager", {NumberText(addin_cookie)});
    if (!command_manager) return E_POINTER;
    *command_manager = nullptr;
    if (!call.proceed()) return call.hr();
    HostCommandManager* manager = Model()->CommandManager();
    // The model's manager is shared, not made for each call. The reference added here is the
    // caller's, and the cookie does not affect which manager is returned.
    manager->AddRef();
    *command_manager = manager;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostApplication::HostSetAddinCallbacks(long module_handle, IDispatch* callbacks, long addin_cookie,
                                                    VARIANT_BOOL* accepted) noexcept try {
    const HostCall call = Enter(L"HostSetAddinCallbacks", {NumberText(module_handle), ObjectArg(callbacks),
                                                          NumberText(addin_cookie)});
    if (!accepted) return E_POINTER;
    *accepted = VARIANT_FALSE;
    if (!call.proceed()) return call.hr();
    // Null callbacks are refused only after Enter let the call proceed, with accepted already at
    // VARIANT_FALSE.
    if (!callbacks) return E_POINTER;
    // The model takes the handle and the cookie in another order than this method. Both are long,
    // so the compiler would not notice a swap.
    Model()->SetAddinCallbacks(callbacks, module_handle, addin_cookie);
    *accepted = VARIANT_TRUE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostApplication::HostGetRevisionNumber(BSTR* revision) noexcept try {
    const HostCall call = Enter(L"HostGetRevisionNumber");
    if (!revision) return E_POINTER;
    *revision = nullptr;
    if (!call.proceed()) return call.hr();
    return CopyText(Model()->Revision(), revision);
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostApplication::HostGetFirstDocument(IHostModelDoc** first_document) noexcept try {
    const HostCall call = Enter(L"HostGetFirstDocument");
    if (!first_document) return E_POINTER;
    *first_document = nullptr;
    if (!call.proceed()) return call.hr();
    const auto documents = Model()->Documents();
    // Having no document is not an error: the caller gets S_OK and a null pointer.
    if (!documents.empty()) {
        documents.front()->AddRef();
        *first_document = documents.front();
    }
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostApplication::HostGetActiveDocument(IHostModelDoc** active_document) noexcept try {
    const HostCall call = Enter(L"HostGetActiveDocument");
    if (!active_document) return E_POINTER;
    *active_document = nullptr;
    if (!call.proceed()) return call.hr();
    if (HostDocument* active = Model()->ActiveDocument()) {
        active->AddRef();
        *active_document = active;
    }
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

// Both answers are the active document as a plain dispatch reference, or null without one.
HRESULT HostApplication::ActiveDocumentDispatch(const wchar_t* op, IDispatch** active_document) {
    const HostCall call = Enter(op);
    if (!active_document) return E_POINTER;
    *active_document = nullptr;
    if (!call.proceed()) return call.hr();
    if (HostDocument* active = Model()->ActiveDocument()) {
        // The reference is taken on the document and leaves through its dispatch pointer.
        active->AddRef();
        *active_document = active->AsDispatch();
    }
    return S_OK;
}

STDMETHODIMP HostApplication::HostGetActiveDocumentDispatch(IDispatch** active_document) noexcept try {
    return ActiveDocumentDispatch(L"HostGetActiveDocumentDispatch", active_document);
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostApplication::HostHasActiveDocument(IDispatch** active_document) noexcept try {
    return ActiveDocumentDispatch(L"HostHasActiveDocument", active_document);
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostApplication::HostGetWorkingDirectory(BSTR* working_directory) noexcept try {
    const HostCall call = Enter(L"HostGetWorkingDirectory");
    if (!working_directory) return E_POINTER;
    *working_directory = nullptr;
    if (!call.proceed()) return call.hr();
    return CopyText(Model()->WorkingDirectory(), working_directory);
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostApplication::HostCreatePropertyManagerPage(BSTR title, long page_options, IUnknown* page_handler,
                                                            long* error_code,
                                                            IHostPropertyManagerPage** page) noexcept try {
    // error_code is read here as an input as well, so the caller has to set it before the call.
    // Null is shown as such and refused further down.
    const HostCall call = Enter(L"HostCreatePropertyManagerPage",
                                {BstrText(title), NumberText(page_options), ObjectArg(page_handler),
                                 error_code ? NumberText(*error_code) : L"(null)"});
    if (!page) return E_POINTER;
    *page = nullptr;
    if (!call.proceed()) {
        // The host's reason for making no page; what the value means is the host's.
        if (SUCCEEDED(call.hr()) && error_code) *error_code = 1;
        return call.hr();
    }
    if (!error_code) return E_POINTER;
    // Made before either output is written: if this throws, error_code is unchanged and page stays
    // null. detach() then passes the one reference to the caller.
    ComPtr<HostPage> made = Make<HostPage>(Model(), ToWstring(title), page_options, page_handler);
    *error_code = 0;
    *page = made.detach();
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

}  // namespace vrp::sim
