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
CamAnswer<ComPtr<ITXApp>> CreateLocalServer(REFCLSID class_id) {
    ComPtr<ITXApp> application;
    const HRESULT status =
        ::CoCreateInstance(class_id, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(ITXApp), application.put_void());
    if (FAILED(status) || !application) return CamFailed{status};
    return application;
}

// Which edition answered and through which class: the ProgID's registration or the built-in one.
void LogCreatedApplication(const CamEdition& edition, REFCLSID class_id, bool from_prog_id) {
    LogDetail(std::wstring(L"CAM ProgID ") + edition.prog_id + L", class " + GuidText(class_id) +
              (from_prog_id ? L" registered for it" : L" built in"));
}

}  // namespace

CamAnswer<ComPtr<ITXApp>> CreateCamApplication(const CamEdition& edition) {
    const CamCreationLog& log = edition.log;
    LogMessage(log.opening);
    CLSID class_id{};
    const HRESULT class_status = ::CLSIDFromProgID(edition.prog_id, &class_id);
    if (FAILED(class_status)) {
        LogMessage(log.no_class_id);
        LogCallResult(L"CLSIDFromProgID", class_status);
    } else {
        CamAnswer<ComPtr<ITXApp>> application = CreateLocalServer(class_id);
        if (application.has_value()) {
            LogMessage(log.created);
            LogCreatedApplication(edition, class_id, true);
            return application;
        }
        LogMessage(log.creation_failed);
        LogCallResult(L"CoCreateInstance of " + GuidText(class_id), application.failure());
    }
    CamAnswer<ComPtr<ITXApp>> application = CreateLocalServer(*edition.fallback_class);
    LogMessage(application.has_value() ? log.fallback_created : log.fallback_failed);
    if (application.has_value())
        LogCreatedApplication(edition, *edition.fallback_class, false);
    else
        LogCallResult(L"CoCreateInstance of " + GuidText(*edition.fallback_class), application.failure());
    return application;
}

CamConnection ConnectCamApplication(const UseEditionQuestion& ask_to_use_edition,
                                    PatientMessageFilter::KeepWaiting ask_to_keep_waiting) {
    using Outcome = CamConnection::Outcome;
    CamCallScope calls(std::move(ask_to_keep_waiting));
    HRESULT unanswered = S_OK;
    for (const CamEdition& edition : CamEditions()) {
        const int questions_before = calls.QuestionsAsked();
        // A row of the static table: a creation left running after Cancel still finds it.
        std::optional<CamAnswer<ComPtr<ITXApp>>> created =
            calls.Get([row = &edition] { return CreateCamApplication(*row); });
        if (!created) return {Outcome::CamStoppedResponding, RPC_E_CALL_CANCELED, {}};
        if (!created->has_value()) {
            // A creation the user waited for past the patience time and that then failed met a
            // CAM application that was started and never answered (Wine's activation gives up
            // after 30 s with E_NOINTERFACE, Windows' with CO_E_SERVER_EXEC_FAILURE): it is there.
            if (calls.QuestionsAsked() != questions_before && SUCCEEDED(unanswered))
                unanswered = FAILED(created->failure()) ? created->failure() : E_FAIL;
            continue;
        }
        if (edition.question_before_use != 0 &&
            !ask_to_use_edition({edition.question_before_use, CamEditions().front().display_name, edition.display_name})) {
            calls.Release(**created);
            return {Outcome::EditionDeclined, S_OK, {}};
        }
        return {Outcome::Connected, S_OK,
                std::make_shared<CamSession>(std::move(**created), CamRelease{&edition, kUnknownCamYear})};
    }
    if (FAILED(unanswered)) return {Outcome::CamStoppedResponding, unanswered, {}};
    return {Outcome::NoCamApplication, S_OK, {}};
}

}  // namespace vrp
