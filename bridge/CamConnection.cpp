#include "bridge/CamConnection.h"


#include "support/ResourceLibraryScope.h"
#include "support/DiagnosticLog.h"
#include "support/NVMessageBox.h"
#include "ResourceIds.h"

namespace vrp {

// The log lines differ between the two editions, typos and all: support reads them as they are.
struct CamEdition {
    const wchar_t* prog_id;
    const CLSID* fallback_class;
    const wchar_t* opening;
    const wchar_t* no_class_id;
    const wchar_t* created;
    const wchar_t* creation_failed;
    const wchar_t* fallback_failed;
    const wchar_t* fallback_created;
};

const CamEdition kQuarrowCam{
    L"QRCAM.TXApp",
    &CLSID_QrcamApplication,
    L"Creating QRCAM.TXApp",
    L"Unable to get clsid for QRCAM.TXApp, using hardcoded clsid",
    L"SuccessFully created instance  of QRCAM.TXApp",
    L"Unable to create instance with clsid for QRCAM.TXApp, using hardcoded clsid",
    L"Unable to create instance with hardcoded clsid of QRCAM.TXApp",
    L"SuccessFully created instance  of QRCAM.TXApp",
};

const CamEdition kTornix{
    L"TORNIX.TXApp",
    &CLSID_TornixApplication,
    L"Creating TORNIX.TXApp Object",
    L"Unable to get CLSID for TORNIX.TXApp, trying hardcoded CLSID",
    L"SuccessFully created instance  of TORNIX.TXApp",
    L"Unable to create instance of TORNIX.TXApp",
    L"Unable to create instance of TORNIX.TXApp using hardcoded CLSID",
    L"SuccessFully created instance  of TORNIX.TXApp using hardcoded CLSID",
};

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
    LogMessage(edition.opening);
    CLSID class_id{};
    if (FAILED(::CLSIDFromProgID(edition.prog_id, &class_id))) {
        LogMessage(edition.no_class_id);
    } else {
        if (ComPtr<ITXApp> application = CreateLocalServer(class_id)) {
            LogMessage(edition.created);
            return application;
        }
        LogMessage(edition.creation_failed);
    }
    ComPtr<ITXApp> application = CreateLocalServer(*edition.fallback_class);
    LogMessage(application ? edition.fallback_created : edition.fallback_failed);
    return application;
}

ComPtr<ITXApp> ConnectToCamApplication(int& host_branded) {
    if (ComPtr<ITXApp> application = CreateCamApplication(kQuarrowCam)) {
        host_branded = 1;
        return application;
    }
    ComPtr<ITXApp> application = CreateCamApplication(kTornix);
    if (!application) {
        NVMessageBox(MessageBoxKind::Error).ShowMessageBox(LoadResourceString(IDS_ERR_NO_CAM));
        return {};
    }
    const int answer =
        NVMessageBox(MessageBoxKind::InformationYesNo).ShowMessageBox(LoadResourceString(IDS_ASK_USE_STANDALONE_CAM));
    if (answer != IDYES) return {};
    host_branded = 0;
    return application;
}

}  // namespace vrp
