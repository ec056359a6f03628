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

// The same document as the dispatch interface it came as, for calls made by id: no query for
// TXDoc crosses to the CAM application.
CamAnswer<ComPtr<IDispatch>> GetCamDocumentDispatch(ITXApp* application);

// A reference-file entry, filled through the dispatch interface it came as by the ids of
// ITXVRRefFileParams: its typed interface is never asked for.
class CamReferenceFileEntry {
public:
    explicit CamReferenceFileEntry(ComPtr<IDispatch> entry) noexcept : entry_(std::move(entry)) {}

    HRESULT SetOption(VARIANT_BOOL option);
    HRESULT SetText(const std::wstring& text);
    HRESULT SetPath(const std::wstring& path);
    HRESULT SetFileTime(const std::wstring& file_time);

    const ComPtr<IDispatch>& Dispatch() const noexcept { return entry_; }

private:
    ComPtr<IDispatch> entry_;
};

// A new reference-file entry of the document; a CAM application that answers without one fails
// with S_OK.
CamAnswer<CamReferenceFileEntry> CreateReferenceFileParams(IDispatch* document);

// A single-machine document's machine; a machine-list document's first listed machine.
CamAnswer<ComPtr<ITXMachine>> GetDocumentMachine(TXDoc* document);
CamAnswer<ComPtr<ITXMachineListEntry>> GetFirstListedMachine(TXDoc* document);

// The version text's year: its last five characters read as a decimal integer.
CamYear ParseCamVersion(const std::wstring& version_text);

}  // namespace vrp
