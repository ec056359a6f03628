#include "sim/host/HostCommandGroup.h"

#include "com/Strings.h"
#include "sim/host/ArgText.h"
#include "sim/host/HostModel.h"
#include "sim/host/VariantLists.h"

namespace vrp::sim {

// The base is initialized before setup_, so user_id is read before setup is moved from. A user id
// of 7 gives the object name "group:7".
HostCommandGroup::HostCommandGroup(HostModel* model, CommandGroupSetup setup)
    : SimObject(model, L"group:" + std::to_wstring(setup.user_id)), setup_(std::move(setup)) {}

STDMETHODIMP HostCommandGroup::HostSetCommandGroupIconList(VARIANT icon_files, VARIANT_BOOL* accepted) noexcept try {
    const HostCall call = Enter(L"HostSetCommandGroupIconList", {VariantArg(icon_files)});
    if (!accepted) return E_POINTER;
    *accepted = VARIANT_FALSE;
    if (!call.proceed()) return call.hr();
    // Parsed into a local list first, so a value that cannot be read leaves the earlier icon list
    // as it was.
    std::vector<std::wstring> files;
    const HRESULT hr = StringsFromVariant(icon_files, false, &files);
    if (FAILED(hr)) return hr;
    // A second successful call replaces the list; it does not add to it.
    icon_list_ = std::move(files);
    *accepted = VARIANT_TRUE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostCommandGroup::HostAddCommandItem(BSTR item_name, long position, BSTR hint, BSTR tooltip,
                                                  long image_index, BSTR callback_name, BSTR enable_method_name,
                                                  long item_user_id, long item_options,
                                                  long* command_index) noexcept try {
    const HostCall call = Enter(L"HostAddCommandItem",
                                {BstrText(item_name), NumberText(position), BstrText(hint), BstrText(tooltip),
                                 NumberText(image_index), BstrText(callback_name), BstrText(enable_method_name),
                                 NumberText(item_user_id), NumberText(item_options)});
    if (!command_index) return E_POINTER;
    *command_index = -1;
    if (!call.proceed()) return call.hr();
    // The fields are filled by position, in the order CommandItem declares them. Should this
    // throw, the index the caller sees is still -1. The index is taken after the push: the first
    // item gets 0, the third gets 2.
    items_.push_back(CommandItem{ToWstring(item_name), position, ToWstring(hint), ToWstring(tooltip), image_index,
                                 ToWstring(callback_name), ToWstring(enable_method_name), item_user_id, item_options,
                                 Model()->NextCommandId()});
    *command_index = static_cast<long>(items_.size() - 1);
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostCommandGroup::HostSetCommandGroupHasToolbar(VARIANT_BOOL has_toolbar) noexcept try {
    const HostCall call = Enter(L"HostSetCommandGroupHasToolbar", {FlagText(has_toolbar)});
    if (!call.proceed()) return call.hr();
    // Compared with VARIANT_FALSE because VARIANT_TRUE is -1; any nonzero value counts as yes.
    has_toolbar_ = has_toolbar != VARIANT_FALSE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostCommandGroup::HostSetCommandGroupHasMenu(VARIANT_BOOL has_menu) noexcept try {
    const HostCall call = Enter(L"HostSetCommandGroupHasMenu", {FlagText(has_menu)});
    if (!call.proceed()) return call.hr();
    has_menu_ = has_menu != VARIANT_FALSE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostCommandGroup::HostActivateCommandGroup(VARIANT_BOOL* activated) noexcept try {
    const HostCall call = Enter(L"HostActivateCommandGroup");
    if (!activated) return E_POINTER;
    *activated = VARIANT_FALSE;
    if (!call.proceed()) return call.hr();
    activated_ = true;
    *activated = VARIANT_TRUE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostCommandGroup::HostGetCommandId(long command_index, long* command_id) noexcept try {
    const HostCall call = Enter(L"HostGetCommandId", {NumberText(command_index)});
    if (!command_id) return E_POINTER;
    *command_id = -1;
    if (!call.proceed()) return call.hr();
    // With three items the indexes 0 to 2 are valid; -1 and 3 both give E_INVALIDARG and leave the
    // id at -1.
    if (command_index < 0 || static_cast<size_t>(command_index) >= items_.size()) return E_INVALIDARG;
    *command_id = items_[static_cast<size_t>(command_index)].command_id;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

// Searches by host-wide id, not by index or user id. The pointer leads into items_, so a later
// HostAddCommandItem may leave it dangling when the vector grows.
const CommandItem* HostCommandGroup::ItemWithCommandId(long command_id) const noexcept {
    for (const auto& item : items_)
        if (item.command_id == command_id) return &item;
    return nullptr;
}

}  // namespace vrp::sim
