#include "sim/host/HostModel.h"

#include "sim/host/ArgText.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostCommandManager.h"
#include "sim/host/HostCommandTab.h"
#include "sim/host/HostComponent.h"
#include "sim/host/HostConnection.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostEventSourceBase.h"
#include "sim/host/HostMainWindow.h"
#include "sim/host/HostPage.h"
#include "sim/host/HostPageControl.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/HostView.h"
#include "sim/host/SimObject.h"

#include <algorithm>
#include <cstdio>

namespace vrp::sim {
namespace {

// Make returns a temporary ComPtr, so the HostRef has to take its own reference before that
// temporary goes at the end of the caller's statement.
template <class T>
HostRef<T> Hold(const ComPtr<T>& made) {
    return HostRef<T>(made.get());
}

}  // namespace

HostModel::HostModel() {
    connection_ = Hold(Make<HostConnection>(this));
    application_ = Hold(Make<HostApplication>(this));
    command_manager_ = Hold(Make<HostCommandManager>(this));
    // Goes through the setter, not the field, so that a new model also has its type library
    // registered, here for major version 30.
    SetRevision(L"30.1.0");
}

void HostModel::DropOutsiders() noexcept {
    // Names are looked up afresh, since each release can take other objects with it.
    std::vector<std::wstring> names;
    for (const auto& [name, object] : objects_) names.push_back(name);
    for (const auto& name : names) {
        // An earlier release may have destroyed this object and taken it out of objects_. That is
        // why the loop runs over copied names and not over the map, whose iterators would become
        // invalid.
        const auto found = objects_.find(name);
        if (found == objects_.end()) continue;
        // Holds the object through its own ReleaseOutsiders; otherwise dropping the last outside
        // reference could destroy it in the middle of that call.
        ComPtr<IUnknown> keep(found->second->Identity());
        found->second->ReleaseOutsiders();
    }
}

HostModel::~HostModel() {
    // Has to come first: DropOutsiders lets go of the very sinks that the report lists.
    ReportProblems();
    callbacks_ = nullptr;
    // Sinks and handlers that were never let go of would keep their host objects (and through
    // them each other) alive: drop them first.
    DropOutsiders();
    // These go while the maps are still whole, because a dying object may call back into the
    // model, as a page does with NotePage.
    active_.reset();
    documents_.clear();
    command_manager_.reset();
    application_.reset();
    connection_.reset();
    main_window_.reset();
    // Whatever a client still holds outlives the model; its calls fail from now on.
    for (auto& [name, object] : objects_) object->model_ = nullptr;
    objects_.clear();
}

namespace {

void ReportToStderr(const std::wstring& problem) { std::fwprintf(stderr, L"host stand-in: %ls\n", problem.c_str()); }

// One reporter for the whole process, shared by all models. It is never null, so ReportProblems
// calls it without a check.
HostModel::ProblemReporter g_problem_reporter = ReportToStderr;

}  // namespace

// Null brings back the stderr reporter. The returned value is the previous reporter, which a
// caller can pass in again to restore it.
HostModel::ProblemReporter HostModel::SetProblemReporter(ProblemReporter reporter) noexcept {
    return std::exchange(g_problem_reporter, reporter ? reporter : ReportToStderr);
}

// Runs inside the destructor, so nothing may escape: an exception from building a text or from the
// reporter itself ends the report early and is swallowed.
void HostModel::ReportProblems() const noexcept try {
    if (!sinks_may_stay_) {
        for (const SinkConnection& sink : ConnectedSinks())
            g_problem_reporter(L"a sink was never unadvised: " + sink.events + L" on " + sink.source + L", cookie " +
                               std::to_wstring(sink.cookie));
    }
    // AllowSinksLeftConnected does not silence these; it covers sinks only.
    for (const auto& [name, times] : over_releases_)
        g_problem_reporter(L"released more often than referenced: " + name + L", " + std::to_wstring(times) +
                           L" time(s)");
} catch (...) {
}

// Walks objects_ and not documents_, so a closed document that a client keeps alive is still
// searched. Objects that are no event source, or that have no connection point, are passed over.
// The result follows the map's name order, then the order of each point's cookies.
std::vector<HostModel::SinkConnection> HostModel::ConnectedSinks() const {
    std::vector<SinkConnection> sinks;
    for (const auto& [name, object] : objects_) {
        auto* source = dynamic_cast<HostEventSourceBase*>(object);
        HostConnectionPoint* point = source ? source->EventPoint() : nullptr;
        if (!point) continue;
        for (const DWORD cookie : point->Cookies()) sinks.push_back({name, point->EventsName(), cookie});
    }
    return sinks;
}

void HostModel::NoteOverRelease(const std::wstring& name) { ++over_releases_[name]; }

// Going from "30.1.0" to "30.2.0" keeps the registration, since the major version stays 30;
// "31.0.0" replaces it. A revision whose leading number is not above 0 drops it, and
// TypeLibraryRegistration then answers S_FALSE.
void HostModel::SetRevision(std::wstring revision) {
    revision_ = std::move(revision);
    const long major = MajorVersion();
    if (typelib_registration_ && major > 0 && typelib_registration_->Major() == static_cast<unsigned long>(major))
        return;
    // The new version is held before the old one goes, so a version the model keeps is never
    // taken back in between.
    auto registration = major > 0 ? std::make_unique<HostTypeLibraryRegistration>(static_cast<unsigned>(major))
                                  : nullptr;
    typelib_registration_ = std::move(registration);
}

HRESULT HostModel::TypeLibraryRegistration() const noexcept {
    return typelib_registration_ ? typelib_registration_->Status() : S_FALSE;
}

long HostModel::MajorVersion() const noexcept { return LeadingNumber(revision_); }

// Makes the window on the first call and returns the same handle afterwards. MainWindow, in
// contrast, never creates one.
HWND HostModel::CreateMainWindow() {
    if (!main_window_) main_window_ = std::make_unique<HostMainWindow>();
    return main_window_->Handle();
}

HWND HostModel::MainWindow() const noexcept { return main_window_ ? main_window_->Handle() : nullptr; }

// The returned pointer is borrowed: the reference in documents_ keeps the document alive once the
// local ComPtr is gone. Adding a document does not make it the active one.
HostDocument* HostModel::AddDocument(const DocumentSetup& setup) {
    ComPtr<HostDocument> made = Make<HostDocument>(this, setup);
    documents_.push_back(Hold(made));
    return made.get();
}

void HostModel::RemoveDocument(HostDocument* document) {
    // The active reference goes even if the document is not in the list, since SetActiveDocument
    // accepts a document without looking there.
    if (active_.get() == document) active_.reset();
    const auto found =
        std::find_if(documents_.begin(), documents_.end(), [document](const auto& d) { return d.get() == document; });
    if (found == documents_.end()) return;
    // Moved out before the erase so that the host's reference is released only at the end of the
    // function. Whatever that release sets off then sees a list that no longer has the document.
    HostRef<HostDocument> dropped = std::move(*found);
    documents_.erase(found);
}

std::vector<HostDocument*> HostModel::Documents() const {
    std::vector<HostDocument*> documents;
    for (const auto& document : documents_) documents.push_back(document.get());
    return documents;
}

// With equal stems the document opened first wins.
HostDocument* HostModel::Document(std::wstring_view stem) const {
    for (const auto& document : documents_)
        if (document->Stem() == stem) return document.get();
    return nullptr;
}

void HostModel::SetActiveDocument(HostDocument* document) {
    active_ = document ? HostRef<HostDocument>(document) : HostRef<HostDocument>();
}

HostDocument* HostModel::ActiveDocument() const noexcept { return active_.get(); }

// Follows the order of opening: with A, B and C open, A gives B, while C or an unlisted document
// gives null. Comparing i + 1 with the size also keeps an empty list from wrapping below zero.
HostDocument* HostModel::DocumentAfter(const HostDocument* document) const noexcept {
    for (size_t i = 0; i + 1 < documents_.size(); ++i)
        if (documents_[i].get() == document) return documents_[i + 1].get();
    return nullptr;
}

HostView* HostModel::AddView(HostDocument* document) { return document->AddView(); }

void HostModel::RemoveView(HostDocument* document, HostView* view) { document->RemoveView(view); }

// The assembly must not be null, as it is dereferenced at once; only the component's document may
// be.
HostComponent* HostModel::AddComponent(HostDocument* assembly, HostDocument* document) {
    return assembly->AddComponent(document);
}

void HostModel::SetStoredCommandGroupIds(long group_user_id, StoredCommandGroupIds stored) {
    stored_ids_[group_user_id] = std::move(stored);
}

// An entry stored with found set to false still comes back as a non-null pointer, so callers have
// to read that flag too. The pointer refers into the map and is valid until the entry is
// forgotten.
const StoredCommandGroupIds* HostModel::StoredIds(long group_user_id) const noexcept {
    const auto found = stored_ids_.find(group_user_id);
    return found == stored_ids_.end() ? nullptr : &found->second;
}

HostCommandTab* HostModel::AddCommandTab(long document_type, const std::wstring& title) {
    return command_manager_->AddTab(document_type, title);
}

IDispatch* HostModel::ConnectionDispatch() const noexcept {
    return connection_ ? static_cast<IHostConnection*>(connection_.get()) : nullptr;
}

HostPageControl* HostModel::PageControl(long control_id) const noexcept {
    return page_ ? page_->Control(control_id) : nullptr;
}

// Only the page currently noted can clear the entry. If page A is made, then B, the end of A
// leaves B in place; when B ends the answer is null, even if A still lives.
void HostModel::NotePage(HostPage* page, bool alive) noexcept {
    if (alive) page_ = page;
    else if (page_ == page) page_ = nullptr;
}

void HostModel::SetAddinCallbacks(IDispatch* callbacks, long module_handle, long cookie) {
    callbacks_ = ComPtr<IDispatch>(callbacks);
    callbacks_module_ = module_handle;
    callbacks_cookie_ = cookie;
}

vrp::JournalEntries HostModel::JournalOf(std::wstring_view op) const {
    vrp::JournalEntries entries;
    for (const auto& entry : journal_)
        if (entry.op == op) entries.push_back(entry);
    return entries;
}

// Shares failures_ with AnswerNothing, so the later of the two calls for an operation replaces the
// earlier one. A count of 0 removes the entry, and kAlways (-1) never runs out.
void HostModel::FailCall(std::wstring op, HRESULT hr, int times) {
    if (times == 0) failures_.erase(op);
    else failures_[std::move(op)] = Failure{hr, false, times};
}

void HostModel::AnswerNothing(std::wstring op, int times) {
    if (times == 0) failures_.erase(op);
    else failures_[std::move(op)] = Failure{S_OK, true, times};
}

void HostModel::RefuseInterface(std::wstring target, const IID& iid) {
    refused_interfaces_.emplace_back(std::move(target), iid);
}

bool HostModel::RefusesInterface(std::wstring_view target, REFIID iid) const noexcept {
    // COM identity rests on IUnknown, and ObjectText queries for it, so it cannot be refused.
    if (iid == IID_IUnknown) return false;
    for (const auto& [name, refused] : refused_interfaces_)
        if (name == target && refused == iid) return true;
    return false;
}

// The call is journaled before the failure lookup, so calls that are made to fail appear in the
// journal as well.
HostCall HostModel::Enter(const std::wstring& target, std::wstring_view op, std::vector<std::wstring> args) {
    journal_.push_back(JournalEntry{std::wstring(op), std::move(args)});
    // Entry i here belongs to entry i of journal_. The two vectors must grow and be cleared
    // together, or JournalOn pairs calls with the wrong objects.
    journal_targets_.push_back(target);
    auto found = failures_.find(target + L"/" + std::wstring(op));
    if (found == failures_.end()) found = failures_.find(op);
    if (found == failures_.end()) return HostCall::Proceed();
    // Copied because the erase below destroys the map entry. With times at 2, the first call
    // leaves 1, the second reaches 0 and removes the entry, and the third proceeds; a negative
    // count is never lowered.
    const Failure failure = found->second;
    if (failure.remaining > 0 && --found->second.remaining == 0) failures_.erase(found);
    return failure.nothing ? HostCall::Nothing() : HostCall::Fail(failure.hr);
}

vrp::JournalEntries HostModel::JournalOn(std::wstring_view target) const {
    vrp::JournalEntries entries;
    for (size_t i = 0; i < journal_.size(); ++i)
        if (journal_targets_[i] == target) entries.push_back(journal_[i]);
    return entries;
}

// Returns the name actually given, which can differ from the wanted one: if "page" is taken the
// next object becomes "page#2", then "page#3". A name is free again after Unregister.
std::wstring HostModel::Register(SimObjectBase* object, const std::wstring& wanted_name) {
    std::wstring name = wanted_name;
    for (int n = 2; objects_.count(name); ++n) name = wanted_name + L"#" + std::to_wstring(n);
    objects_.emplace(name, object);
    return name;
}

void HostModel::Unregister(SimObjectBase* object) noexcept {
    const auto found = objects_.find(object->Name());
    // The pointer is compared too, so that an object cannot remove an entry that belongs to
    // another one under the same name.
    if (found != objects_.end() && found->second == object) objects_.erase(found);
}

SimObjectBase* HostModel::Find(std::wstring_view name) const {
    const auto found = objects_.find(name);
    return found == objects_.end() ? nullptr : found->second;
}

ULONG HostModel::RefCount(std::wstring_view name) const {
    SimObjectBase* object = Find(name);
    return object ? object->RefCount() : 0;
}

std::map<std::wstring, ULONG> HostModel::LiveObjects() const {
    std::map<std::wstring, ULONG> live;
    for (const auto& [name, object] : objects_) live.emplace(name, object->RefCount());
    return live;
}

std::map<std::wstring, ULONG> HostModel::OutsideReferences() const {
    std::map<std::wstring, ULONG> outside;
    for (const auto& [name, object] : objects_) {
        const ULONG total = object->RefCount();
        // A total of 3 with 1 host reference gives 2 outside. The comparison also guards the
        // unsigned subtraction against wrapping.
        if (total > object->HostReferences()) outside.emplace(name, total - object->HostReferences());
    }
    return outside;
}

std::vector<HRESULT> HostModel::FireApplicationEvent(DISPID id, const std::vector<EventArg>& args,
                                                     const std::vector<NamedEventArg>& named) {
    return application_->EventPoint()->Fire(id, args, named);
}

std::vector<HRESULT> HostModel::FireDocumentEvent(HostDocument* document, DISPID id, const std::vector<EventArg>& args,
                                                  const std::vector<NamedEventArg>& named) {
    // A null document, or one without a connection point, gives an empty result, the same as
    // having no sinks.
    HostConnectionPoint* point = document ? document->EventPoint() : nullptr;
    return point ? point->Fire(id, args, named) : std::vector<HRESULT>{};
}

std::vector<HRESULT> HostModel::FireViewEvent(HostView* view, DISPID id, const std::vector<EventArg>& args,
                                              const std::vector<NamedEventArg>& named) {
    return view ? view->EventPoint()->Fire(id, args, named) : std::vector<HRESULT>{};
}

// An object can have several interface pointers but only one IUnknown, so identities are compared,
// not the pointers passed in.
std::wstring HostModel::ObjectText(IUnknown* object) const {
    if (!object) return L"null";
    ComPtr<IUnknown> identity;
    if (FAILED(object->QueryInterface(IID_IUnknown, identity.put_void()))) return L"object";
    for (const auto& [name, known] : objects_)
        if (known->Identity() == identity.get()) return name;
    return L"object";
}

std::wstring HostModel::VariantText(const VARIANT& value) const {
    const VARTYPE type = V_VT(&value);
    // Only a by-reference VARIANT is followed. Other by-reference scalars reach the default case:
    // VT_BYREF with VT_I4 prints "(vt 16387)".
    if (type == (VT_BYREF | VT_VARIANT)) return V_VARIANTREF(&value) ? VariantText(*V_VARIANTREF(&value)) : L"(null)";
    if (type & VT_ARRAY) {
        SAFEARRAY* array = (type & VT_BYREF) ? (V_ARRAYREF(&value) ? *V_ARRAYREF(&value) : nullptr) : V_ARRAY(&value);
        if (!array) return L"[null]";
        const UINT dims = ::SafeArrayGetDim(array);
        if (dims != 1) return L"(array of " + std::to_wstring(dims) + L" dimensions)";
        // These starting bounds describe an empty array, so the loop does not run and the text is
        // "[]".
        LONG lower = 0, upper = -1;
        ::SafeArrayGetLBound(array, 1, &lower);
        ::SafeArrayGetUBound(array, 1, &upper);
        const VARTYPE element = static_cast<VARTYPE>(type & VT_TYPEMASK);
        std::wstring text = L"[";
        // A lower bound other than 0 is shown: the values 5 and 6 from index 1 give "[lbound 1: 5,
        // 6]".
        if (lower != 0) text += L"lbound " + std::to_wstring(lower) + L": ";
        for (LONG i = lower; i <= upper; ++i) {
            VARIANT item;
            ::VariantInit(&item);
            // Every element type lands at the start of the VARIANT's value union; an array of
            // VARIANTs fills the whole VARIANT.
            void* slot = element == VT_VARIANT ? static_cast<void*>(&item) : static_cast<void*>(&V_I4(&item));
            if (SUCCEEDED(::SafeArrayGetElement(array, &i, slot))) {
                // SafeArrayGetElement fills in only the value, so the type is set here.
                // VariantText needs it, and so does VariantClear, to free the copied string or
                // release the object.
                if (element != VT_VARIANT) V_VT(&item) = element;
                text += (i > lower ? L", " : L"") + VariantText(item);
                ::VariantClear(&item);
            }
        }
        return text + L"]";
    }
    switch (type) {
    case VT_EMPTY: return L"(empty)";
    case VT_NULL: return L"(null)";
    case VT_BSTR: return BstrText(V_BSTR(&value));
    case VT_BOOL: return FlagText(V_BOOL(&value));
    case VT_I1: return std::to_wstring(V_I1(&value));
    case VT_UI1: return std::to_wstring(V_UI1(&value));
    case VT_I2: return std::to_wstring(V_I2(&value));
    case VT_UI2: return std::to_wstring(V_UI2(&value));
    case VT_I4: return std::to_wstring(V_I4(&value));
    case VT_UI4: return std::to_wstring(V_UI4(&value));
    case VT_INT: return std::to_wstring(V_INT(&value));
    case VT_UINT: return std::to_wstring(V_UINT(&value));
    case VT_I8: return std::to_wstring(V_I8(&value));
    case VT_R4: return DoubleText(V_R4(&value));
    case VT_R8: return DoubleText(V_R8(&value));
    case VT_DISPATCH: return ObjectText(V_DISPATCH(&value));
    case VT_UNKNOWN: return ObjectText(V_UNKNOWN(&value));
    default: return L"(vt " + std::to_wstring(type) + L")";
    }
}

}  // namespace vrp::sim
