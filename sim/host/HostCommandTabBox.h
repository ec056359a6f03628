#pragma once
// One box of a command tab: the commands it shows and how each shows its text.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

namespace vrp::sim {

// Filled by position from the two lists of HostAddCommandsToTabBox, id first.
struct TabBoxCommand {
    long command_id;
    long text_display_type;
    // Equal only if both the id and the display type agree, so whole command lists can be compared
    // directly.
    friend bool operator==(const TabBoxCommand&, const TabBoxCommand&) = default;
};

class HostCommandTabBox final
    : public SimObject<HostCommandTabBox, TypeLibDispatch<IHostCommandTabBox, LoadHostApiTypeLib>> {
public:
    HostCommandTabBox(HostModel* model, const std::wstring& name);

    STDMETHODIMP HostAddCommandsToTabBox(long count, VARIANT command_ids, VARIANT text_display_types,
                                         VARIANT_BOOL* added) noexcept override;

    const std::vector<TabBoxCommand>& Commands() const noexcept { return commands_; }

private:
    std::vector<TabBoxCommand> commands_;
};

}  // namespace vrp::sim
