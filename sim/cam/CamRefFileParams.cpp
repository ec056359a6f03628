#include "sim/cam/CamRefFileParams.h"

namespace vrp::camsim {

CamRefFileParams::CamRefFileParams(std::shared_ptr<CamSimState> state, std::wstring name) noexcept
    : CamSimObject(std::move(state), L"CamRefFileParams") {
    data_.name = std::move(name);
}

std::span<const InterfaceEntry<CamRefFileParams>> CamRefFileParams::InterfaceTable() noexcept {
    static const InterfaceEntry<CamRefFileParams> table[] = {
        Interface<CamRefFileParams, ITXVRRefFileParams>(),
        Interface<CamRefFileParams, IDispatch, ITXVRRefFileParams>(),
        Interface<CamRefFileParams, ICamReferenceFileData>(),
    };
    return table;
}

HRESULT CamRefFileParams::CamRefFileSetOption(VARIANT_BOOL option) {
    return Call(
        L"CamRefFileSetOption", [&] { return std::vector<std::wstring>{BoolArg(option)}; },
        [&]() -> HRESULT {
            data_.option = option;
            return S_OK;
        });
}

HRESULT CamRefFileParams::CamRefFileSetText(BSTR text) {
    return Call(
        L"CamRefFileSetText", [&] { return std::vector<std::wstring>{BstrArg(text)}; },
        [&]() -> HRESULT {
            data_.text = BstrArg(text);
            return S_OK;
        });
}

HRESULT CamRefFileParams::CamRefFileSetPath(BSTR path) {
    return Call(
        L"CamRefFileSetPath", [&] { return std::vector<std::wstring>{BstrArg(path)}; },
        [&]() -> HRESULT {
            data_.path = BstrArg(path);
            return S_OK;
        });
}

HRESULT CamRefFileParams::CamRefFileSetFileTime(BSTR fileTime) {
    return Call(
        L"CamRefFileSetFileTime", [&] { return std::vector<std::wstring>{BstrArg(fileTime)}; },
        [&]() -> HRESULT {
            data_.file_time = BstrArg(fileTime);
            return S_OK;
        });
}

}  // namespace vrp::camsim
