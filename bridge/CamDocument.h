#pragma once
// The CAM document of the host's active part, and the walk from it to its machine.
#include "bridge/CamAnswer.h"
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

// The active document; a CAM application that answers without one fails with S_OK.
CamAnswer<ComPtr<TXDoc>> GetCamDocument(ITXApp* application);

// The release year the CAM reports at the end of its version text.
CamAnswer<CamYear> GetCamVersion(ITXApp* application);

// A new reference-file entry of the document, typed and as the dispatch interface it came as.
struct ReferenceFileEntry {
    ComPtr<ITXVRRefFileParams> typed;
    ComPtr<IDispatch> dispatch;
};
// A CAM application that answers without an entry, or with one that lacks its interface, fails
// with S_OK.
CamAnswer<ReferenceFileEntry> CreateReferenceFileParams(TXDoc* document);

// A single-machine document's machine; a machine-list document's first listed machine.
CamAnswer<ComPtr<ITXMachine>> GetDocumentMachine(TXDoc* document);
CamAnswer<ComPtr<ITXMachineListEntry>> GetFirstListedMachine(TXDoc* document);

// The version text's year: its last five characters read as a decimal integer.
CamYear ParseCamVersion(const std::wstring& version_text);

}  // namespace vrp
