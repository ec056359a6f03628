#include "bridge/CamConnection.h"

#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"
#include "com/GuidText.h"

namespace vrp {
namespace {

// The CAM application always runs in its own process; an in-process copy is never wanted. The
// creation runs without the CAM call filter: under Wine a local server's activation never
// completes while the filter's scope posts its ticks to the thread, and the activation has a
// time limit of its own.
ComPtr<ITXApp> CreateLocalServer(REFCLSID class_id, HRESULT& status) {
    ComPtr<ITXApp> application;
    status = ::CoCreateInstance(class_id, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(ITXApp), application.put_void());
    if (FAILED(status)) application.reset();
    return application;
}

// Which edition answered and through which class: the ProgID's registration or the built-in one.
void LogCreatedApplication(const CamEdition& edition, REFCLSID class_id, bool from_prog_id) {
    LogDetail(std::wstring(L"CAM ProgID ") + edition.prog_id + L", class " + GuidText(class_id) +
              (from_prog_id ? L" registered for it" : L" built in"));
}

}  // namespace

ComPtr<ITXApp> CreateCamApplication(const CamEdition& edition) {
    const CamCreationLog& log = edition.log;
    LogMessage(log.opening);
    CLSID class_id{};
    const HRESULT class_status = ::CLSIDFromProgID(edition.prog_id, &class_id);
    HRESULT status = S_OK;
    if (FAILED(class_status)) {
        LogMessage(log.no_class_id);
        LogCallResult(L"CLSIDFromProgID", class_status);
    } else {
        if (ComPtr<ITXApp> application = CreateLocalServer(class_id, status)) {
            LogMessage(log.created);
            LogCreatedApplication(edition, class_id, true);
            return application;
        }
        LogMessage(log.creation_failed);
        LogCallResult(L"CoCreateInstance of " + GuidText(class_id), status);
    }
    ComPtr<ITXApp> application = CreateLocalServer(*edition.fallback_class, status);
    LogMessage(application ? log.fallback_created : log.fallback_failed);
    if (application)
        LogCreatedApplication(edition, *edition.fallback_class, false);
    else
        LogCallResult(L"CoCreateInstance of " + GuidText(*edition.fallback_class), status);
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
