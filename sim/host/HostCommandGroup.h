#pragma once
// A command group with its items, as the add-in registered it. The host keeps it until it is
// removed through the command manager.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

#include <optional>

namespace vrp::sim {

// Built by position in HostAddCommandItem, so the order of the fields must match the order of the
// values there.
struct CommandItem {
    std::wstring name;
    long position = 0;
    std::wstring hint;
    std::wstring tooltip;
    long image_index = 0;
    std::wstring callback;
    std::wstring enable_method;
    long user_id = 0;
    long options = 0;
    long command_id = 0;  // host-wide, handed out when the item is added
};

// What HostCreateCommandGroup was given, also filled by position; a field moved here must move
// there too.
struct CommandGroupSetup {
    long user_id = 0;
    std::wstring title;
    std::wstring tooltip;
    std::wstring hint;
    long position = 0;
    bool ignore_previous = false;
};

class HostCommandGroup final
    : public SimObject<HostCommandGroup, TypeLibDispatch<IHostCommandGroup, LoadHostApiTypeLib>> {
public:
    HostCommandGroup(HostModel* model, CommandGroupSetup setup);

    STDMETHODIMP HostSetCommandGroupIconList(VARIANT icon_files, VARIANT_BOOL* accepted) noexcept override;
    STDMETHODIMP HostAddCommandItem(BSTR item_name, long position, BSTR hint, BSTR tooltip, long image_index,
                                    BSTR callback_name, BSTR enable_method_name, long item_user_id,
                                    long item_options, long* command_index) noexcept override;
    STDMETHODIMP HostSetCommandGroupHasToolbar(VARIANT_BOOL has_toolbar) noexcept override;
    STDMETHODIMP HostSetCommandGroupHasMenu(VARIANT_BOOL has_menu) noexcept override;
    STDMETHODIMP HostActivateCommandGroup(VARIANT_BOOL* activated) noexcept override;
    STDMETHODIMP HostGetCommandId(long command_index, long* command_id) noexcept override;

    // This and the two list accessors return references into the group, valid only while the group
    // lives.
    const CommandGroupSetup& Setup() const noexcept { return setup_; }
    const std::vector<std::wstring>& IconList() const noexcept { return icon_list_; }
    const std::vector<CommandItem>& Items() const noexcept { return items_; }
    // The item with that host-wide command id, or null.
    const CommandItem* ItemWithCommandId(long command_id) const noexcept;
    // Empty until the client makes the call, so "never said" can be told from "said no".
    std::optional<bool> HasToolbar() const noexcept { return has_toolbar_; }
    std::optional<bool> HasMenu() const noexcept { return has_menu_; }
    // Becomes true on the first HostActivateCommandGroup that is let through and stays true
    // afterwards.
    bool Activated() const noexcept { return activated_; }

private:
    CommandGroupSetup setup_;
    std::vector<std::wstring> icon_list_;
    // Grows at the end only, which keeps every index already handed out valid.
    std::vector<CommandItem> items_;
    std::optional<bool> has_toolbar_;
    std::optional<bool> has_menu_;
    bool activated_ = false;
};

}  // namespace vrp::sim
