#include "sim/cam/CamRefFileParams.h"

namespace vrp::camsim {

CamRefFileParams::CamRefFileParams(std::shared_ptr<CamSimState> state, std::wstring name) noexcept
    : CamSimObject(std::move(state), L"CamRefFileParams") {
    data_.name = std::move(name);
}

// Shared by the three text setters, with field being the member of data_ to fill. The argument
// shown and the value stored both come from BstrArg, so they match.
HRESULT CamRefFileParams::SetText(const wchar_t* op, BSTR value, std::wstring& field) {
    return Call(
        op, [&] { return std::vector<std::wstring>{BstrArg(value)}; },
        [&]() -> HRESULT {
            field = BstrArg(value);
            return S_OK;
        });
}

HRESULT CamRefFileParams::CamRefFileSetOption(VARIANT_BOOL option) {
    return Call(
        L"CamRefFileSetOption", [&] { return std::vector<std::wstring>{BoolArg(option)}; },
        [&]() -> HRESULT {
            data_.option = option;
            return S_OK;
        });
}

HRESULT CamRefFileParams::CamRefFileSetText(BSTR text) { return SetText(L"CamRefFileSetText", text, data_.text); }

HRESULT CamRefFileParams::CamRefFileSetPath(BSTR path) { return SetText(L"CamRefFileSetPath", path, data_.path); }

HRESULT CamRefFileParams::CamRefFileSetFileTime(BSTR fileTime) { return SetText(L"CamRefFileSetFileTime", fileTime, data_.file_time); }

}  // namespace vrp::camsim
