#include "bridge/CamConnection.h"

#include "bridge/CamCallScope.h"
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"
#include "com/GuidText.h"

#include <optional>
#include <utility>

namespace vrp {
namespace {

// The CAM application always runs in its own process; an in-process copy is never wanted.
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

ComPtr<ITXApp> CreateCamApplication(const CamEdition& edition, HRESULT& status) {
    const CamCreationLog& log = edition.log;
    LogMessage(log.opening);
    CLSID class_id{};
    const HRESULT class_status = ::CLSIDFromProgID(edition.prog_id, &class_id);
    status = S_OK;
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

CamConnection ConnectCamApplication(const UseEditionQuestion& ask_to_use_edition,
                                    PatientMessageFilter::KeepWaiting ask_to_keep_waiting) {
    using Outcome = CamConnection::Outcome;
    CamCallScope calls(std::move(ask_to_keep_waiting));
    HRESULT unanswered = S_OK;
    for (const CamEdition& edition : CamEditions()) {
        struct Created {
            ComPtr<ITXApp> application;
            HRESULT status;
        };
        const int questions_before = calls.QuestionsAsked();
        // A row of the static table: a creation left running after Cancel still finds it.
        std::optional<Created> created = calls.Get([row = &edition] {
            Created made{nullptr, S_OK};
            made.application = CreateCamApplication(*row, made.status);
            return made;
        });
        if (!created) return {Outcome::CamStoppedResponding, RPC_E_CALL_CANCELED, {}};
        if (!created->application) {
            // A creation the user waited for past the patience time and that then failed met a
            // CAM application that was started and never answered (Wine's activation gives up
            // after 30 s with E_NOINTERFACE, Windows' with CO_E_SERVER_EXEC_FAILURE): it is there.
            if (calls.QuestionsAsked() != questions_before && SUCCEEDED(unanswered))
                unanswered = FAILED(created->status) ? created->status : E_FAIL;
            continue;
        }
        if (edition.question_before_use != 0 &&
            !ask_to_use_edition({edition.question_before_use, CamEditions().front().display_name, edition.display_name})) {
            calls.Release(created->application);
            return {Outcome::EditionDeclined, S_OK, {}};
        }
        return {Outcome::Connected, S_OK,
                std::make_shared<CamSession>(std::move(created->application), CamRelease{&edition, kUnknownCamYear})};
    }
    if (FAILED(unanswered)) return {Outcome::CamStoppedResponding, unanswered, {}};
    return {Outcome::NoCamApplication, S_OK, {}};
}

}  // namespace vrp
