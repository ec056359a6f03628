#include "bridge/CamConnection.h"

#include "support/DiagnosticLog.h"

namespace vrp {
namespace {

// The CAM application always runs in its own process; an in-process copy is never wanted. The
// creation runs without the CAM call filter: under Wine a local server's activation never
// completes while the filter's scope posts its ticks to the thread, and the activation has a
// time limit of its own.
ComPtr<ITXApp> CreateLocalServer(REFCLSID class_id) {
    ComPtr<ITXApp> application;
    const HRESULT hr = ::CoCreateInstance(class_id, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(ITXApp),
                                          application.put_void());
    if (FAILED(hr)) application.reset();
    return application;
}

}  // namespace

ComPtr<ITXApp> CreateCamApplication(const CamEdition& edition) {
    const CamCreationLog& log = edition.log;
    LogMessage(log.opening);
    CLSID class_id{};
    if (FAILED(::CLSIDFromProgID(edition.prog_id, &class_id))) {
        LogMessage(log.no_class_id);
    } else {
        if (ComPtr<ITXApp> application = CreateLocalServer(class_id)) {
            LogMessage(log.created);
            return application;
        }
        LogMessage(log.creation_failed);
    }
    ComPtr<ITXApp> application = CreateLocalServer(*edition.fallback_class);
    LogMessage(application ? log.fallback_created : log.fallback_failed);
    return application;
}

CamConnection ConnectCamApplication(const UseEditionQuestion& ask_to_use_edition) {
    for (const CamEdition* edition : CamEditions()) {
        ComPtr<ITXApp> application = CreateCamApplication(*edition);
        if (!application) continue;
        if (edition->question_before_use != 0 && !ask_to_use_edition(edition->question_before_use))
            return {CamConnection::Outcome::EditionDeclined, {}};
        return {CamConnection::Outcome::Connected,
                CamSession(std::move(application), CamRelease{edition, kUnknownCamYear})};
    }
    return {CamConnection::Outcome::NoCamApplication, {}};
}

}  // namespace vrp
