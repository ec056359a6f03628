/*
 * Joins three faces of one object: the document interface clients call, the event source inherited
 * from HostEventSourceBase, and plain accessors for C++ code. The simple accessors read the
 * members directly, without Enter, so they leave no journal entry and injected failures do not
 * touch them.
 */
#pragma once
// An open document of the host: part, assembly, drawing or a type the add-in does not track. It
// is the source of the document events of its type and owns its views, features and components.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostConnectionPoint.h"
#include "sim/host/HostEventSourceBase.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostRef.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

#include <optional>

namespace vrp::sim {

class HostComponent;
class HostFeature;
class HostView;

class HostDocument final
    : public SimObject<HostDocument, TypeLibDispatch<IHostModelDoc, LoadHostApiTypeLib>, HostEventSourceBase> {
public:
    HostDocument(HostModel* model, const DocumentSetup& setup);
    ~HostDocument() override;

    STDMETHODIMP HostGetNextDocument(IHostModelDoc** next_document) noexcept override;
    STDMETHODIMP HostGetDocumentPathName(BSTR* path_name) noexcept override;
    STDMETHODIMP HostGetDocumentTitle(BSTR* title) noexcept override;
    STDMETHODIMP HostGetDocumentType(long* document_type) noexcept override;
    STDMETHODIMP HostQueryActiveDocumentState(VARIANT_BOOL* state) noexcept override;
    STDMETHODIMP HostGetFirstModelView(IHostModelView** first_view) noexcept override;
    STDMETHODIMP HostGetFirstFeature(IHostFeature** first_feature) noexcept override;

    long Type() const noexcept { return type_; }
    const std::wstring& Path() const noexcept { return path_; }
    const std::wstring& Title() const noexcept { return title_; }
    // The title without its extension: "Bracket" for Bracket.SLDPRT.
    const std::wstring& Stem() const noexcept { return stem_; }
    void SetQueriedState(bool state) noexcept { queried_state_ = state; }
    // Both the document interface and the event source interface lead to IDispatch, so the cast
    // has to name one; this gives the document's.
    IDispatch* AsDispatch() noexcept { return static_cast<IHostModelDoc*>(this); }

    std::vector<HostView*> Views() const;
    HostView* AddView();
    void RemoveView(HostView* view);
    HostView* ViewAfter(const HostView* view) const noexcept;
    HostComponent* AddComponent(HostDocument* document);

    HostConnectionPoint* EventPoint() noexcept override { return events_ ? &*events_ : nullptr; }
    void ReleaseOutsiders() noexcept override;

private:
    SimObjectBase& EventOwner() noexcept override { return *this; }

    long type_;
    std::wstring path_;
    std::wstring title_;
    // Must stay declared after title_, because the constructor computes it from that member and
    // members are initialized in declaration order.
    std::wstring stem_;
    bool queried_state_;
    int views_made_ = 0;
    std::vector<HostRef<HostView>> views_;
    HostRef<HostFeature> first_feature_;
    // Only grows: AddComponent takes size() + 1 as the next number and would repeat numbers if
    // entries were removed.
    std::vector<HostRef<HostComponent>> components_;
    // Filled once in the constructor and left empty for a type other than 1, 2 or 3; EventPoint
    // then answers null.
    std::optional<HostConnectionPoint> events_;
};

}  // namespace vrp::sim
