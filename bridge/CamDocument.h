#pragma once
// The CAM document of the host's active part, and the walk from it to its machine.
#include "com/ComPtr.h"
#include "support/CamRelease.h"
#include "CamApi.h"

#include <string>

namespace vrp {

inline constexpr long kMachineListDocument = 2;
inline constexpr long kMillMachine = 1;
inline constexpr long kTurnMachine = 3;
inline constexpr long kMillTurnMachine = 4;

// Mill, turn or mill-turn: the types the template settings and the machine facets exist for.
constexpr bool IsKnownMachineType(long type) noexcept {
    return type == kMillMachine || type == kTurnMachine || type == kMillTurnMachine;
}

ComPtr<TXDoc> GetCamDocument(ITXApp* application);
// The same; status receives the failure of the call or query that gave no document (S_OK when
// the CAM answered without one).
ComPtr<TXDoc> GetCamDocument(ITXApp* application, HRESULT& status);

// The release year the CAM reports at the end of its version text; -1 when it cannot be read.
CamYear GetCamVersion(ITXApp* application);
// The same; status receives the version call's result.
CamYear GetCamVersion(ITXApp* application, HRESULT& status);

// A new reference-file entry of the document; dispatch receives the same entry untyped.
ComPtr<ITXVRRefFileParams> CreateReferenceFileParams(TXDoc* document, ComPtr<IDispatch>& dispatch);
// The same; status receives the failure of the call or query that gave no typed entry (S_OK when
// the CAM answered without one).
ComPtr<ITXVRRefFileParams> CreateReferenceFileParams(TXDoc* document, ComPtr<IDispatch>& dispatch, HRESULT& status);

ComPtr<ITXMachine> GetDocumentMachine(TXDoc* document);
ComPtr<ITXMachineListEntry> GetFirstListedMachine(TXDoc* document);

// A machine-list document counts as a mill document and hands out no machine.
bool GetDocumentMachineType(TXDoc* document, long& machine_type, ComPtr<ITXMachine>& machine);

// The version text's year: its last five characters read as a decimal integer.
CamYear ParseCamVersion(const std::wstring& version_text);

}  // namespace vrp
