#pragma once
// The CAM application of one Publish command and what the command reads of its active document.
// The user cannot change the CAM document while the command runs, so the document and its
// machine are fetched once, on their first ask, and kept until the command returns; the page's
// Publish button, pressed later, fetches the document afresh.
#include "bridge/CamAnswer.h"
#include "bridge/CamEdition.h"
#include "com/ComPtr.h"
#include "CamApi.h"

#include <memory>
#include <optional>

namespace vrp {

// What is read of one CAM document's machine, each part fetched on its first ask and kept: the
// document's kind, its machine with the machine's type, the machine's facet for that type, and a
// machine-list document's first listed machine. A part whose calls failed is not kept: the next
// ask makes them again, as every ask did before.
class CamDocumentMachine {
public:
    CamDocumentMachine() noexcept = default;
    explicit CamDocumentMachine(ComPtr<TXDoc> document) noexcept : document_(std::move(document)) {}

    TXDoc* Document() const noexcept { return document_.get(); }

    CamAnswer<long> Kind();
    // A machine-list document counts as a mill document and hands out no machine.
    CamAnswer<long> MachineType();
    // The machine whose type MachineType read; null for a machine-list document, or when the
    // type cannot be read.
    ITXMachine* Machine();
    // The machine's facet for its type; null for a machine-list document, a machine that cannot
    // be read, or one without the facet.
    ITXMachineIdentity* Identity();
    // Null unless this is a machine-list document whose first entry could be read.
    ITXMachineListEntry* FirstListed();

    // Lets go of the document and all that was read of it; on the CAM thread.
    void Reset() noexcept;

private:
    ComPtr<TXDoc> document_;
    std::optional<long> kind_;
    std::optional<long> machine_type_;  // with machine_ when read
    ComPtr<ITXMachine> machine_;
    std::optional<ComPtr<ITXMachineIdentity>> identity_;
    ComPtr<ITXMachineListEntry> first_listed_;
};

// The CAM application of one command, the edition that answered with its release year, and the
// active document once asked for. Connected anew for each command and released when it returns.
// Its CAM objects live on the CAM thread: the session is shared (make_shared), so that a call
// the user gave up on still has it, and everything but the release is read there.
class CamSession : public std::enable_shared_from_this<CamSession> {
public:
    CamSession() noexcept = default;
    CamSession(ComPtr<ITXApp> cam_application, CamRelease cam_release) noexcept
        : application(std::move(cam_application)), release(cam_release) {}
    CamSession(CamSession&&) noexcept = default;
    CamSession& operator=(CamSession&&) noexcept = default;

    ComPtr<ITXApp> application;
    CamRelease release;

    // The active document, fetched on the first ask and kept. Every ask logs as a fetch does, so
    // the log shows each step getting it. A fetch that gave no document is made again on the next
    // ask.
    CamAnswer<TXDoc*> Document();
    // The kept document's machine; without a document every part of it is missing.
    CamDocumentMachine& DocumentMachine() noexcept { return document_; }

    // Lets go of the document and its machine, then of the application; on the CAM thread, since
    // the last release of a proxy is a call to its server.
    void Release() noexcept;

private:
    CamDocumentMachine document_;
};

// For CamCallScope::Release: a session goes with its CAM objects, whoever else still holds it.
inline void LetGoOfCamObjects(std::shared_ptr<CamSession>& session) noexcept { session->Release(); }

}  // namespace vrp
