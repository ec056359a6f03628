#include "sim/cam/CamSimRegistration.h"

#include "sim/cam/CamClassFactory.h"
#include "sim/cam/CamClassIds.h"

#include "com/UniqueAny.h"

#include <algorithm>

namespace vrp::camsim {

std::optional<std::wstring> ReadProgIdClass(const std::wstring& prog_id) {
    UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, (prog_id + L"\\CLSID").c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return std::nullopt;
    wchar_t text[64] = {};
    // Holding back one element keeps the last character zero, so the text ends even if the stored
    // value has no terminator.
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    return std::wstring(text);
}

HRESULT SetProgIdClass(const std::wstring& prog_id, const std::optional<std::wstring>& clsid) {
    if (!clsid) {
        const LSTATUS status = ::RegDeleteTreeW(HKEY_CLASSES_ROOT, prog_id.c_str());
        // A ProgID that is already absent counts as removed.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
    }
    UniqueHkey key;
    LSTATUS status = ::RegCreateKeyExW(HKEY_CLASSES_ROOT, (prog_id + L"\\CLSID").c_str(), 0, nullptr, 0,
                                       KEY_SET_VALUE, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    // The size of a REG_SZ value is in bytes and includes the terminator, hence the + 1.
    status = ::RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid->c_str()),
                              static_cast<DWORD>((clsid->size() + 1) * sizeof(wchar_t)));
    return HRESULT_FROM_WIN32(status);
}

CamSimRegistration::CamSimRegistration(CamScenario scenario)
    : state_(std::make_shared<CamSimState>(std::move(scenario), CamSimState::Mode::InProcess)) {
    if (!lock_.Held()) {
        status_ = lock_.status();
        return;
    }
    const CamScenario& s = state_->scenario();
    auto keep = [this](HRESULT hr) {
        if (SUCCEEDED(status_) && FAILED(hr)) status_ = hr;
    };

    std::vector<CLSID> classes;
    for (const CamClassName& known : KnownCamClasses()) classes.push_back(*known.clsid);
    for (const CLSID& clsid : s.classes) {
        if (std::find(classes.begin(), classes.end(), clsid) == classes.end()) classes.push_back(clsid);
    }
    for (const CLSID& clsid : classes) {
        const bool creatable = std::find(s.classes.begin(), s.classes.end(), clsid) != s.classes.end();
        ComPtr<CamClassFactory> factory = Make<CamClassFactory>(state_, clsid, creatable);
        DWORD cookie = 0;
        const HRESULT hr =
            ::CoRegisterClassObject(clsid, static_cast<IClassFactory*>(factory.get()), CLSCTX_LOCAL_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie);
        keep(hr);
        if (SUCCEEDED(hr)) cookies_.push_back(cookie);
    }

    std::vector<std::wstring> prog_ids = CamProductProgIds();
    for (const CamProgId& entry : s.prog_ids) {
        if (std::find(prog_ids.begin(), prog_ids.end(), entry.prog_id) == prog_ids.end())
            prog_ids.push_back(entry.prog_id);
    }
    for (const std::wstring& prog_id : prog_ids) {
        saved_.push_back({prog_id, ReadProgIdClass(prog_id)});
        std::optional<std::wstring> target;
        for (const CamProgId& entry : s.prog_ids) {
            if (entry.prog_id == prog_id) target = GuidText(entry.clsid);
        }
        keep(SetProgIdClass(prog_id, target));
    }
}

CamSimRegistration::~CamSimRegistration() {
    for (DWORD cookie : cookies_) ::CoRevokeClassObject(cookie);
    // A destructor has no way to report a failed restore, so the result is dropped and the
    // remaining ProgIDs are still handled.
    for (const SavedProgId& saved : saved_) (void)SetProgIdClass(saved.prog_id, saved.previous_clsid);
}

}  // namespace vrp::camsim
