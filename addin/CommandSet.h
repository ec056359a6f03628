#pragma once
// The add-in's command group in the host: one group with the Publish, Tutorial and About
// commands, their icon strips, and a command tab for assembly and part documents.
#include "com/ComPtr.h"
#include "HostApi.h"
#include "VerranoPublisher.h"

#include <span>
#include <vector>

namespace vrp {

class CommandSet {
public:
    // Creates the group, its icons and items, and rebuilds both command tabs. Host results are
    // not looked at, except that nothing needing the group is done without one.
    void Register(IHostCommandManager* command_manager);
    // Deletes the icon files and removes the group; the tabs are left to the host.
    void Unregister(IHostCommandManager* command_manager);

    // The count ids the host reported storing for the group, read from its one-dimensional
    // VT_I4 array; ids the array does not have (or anything else in the VARIANT) read as 0.
    static std::vector<long> StoredIdsOf(long count, const VARIANT& ids);

    // Stored ids of an earlier run and the ids the add-in uses now, as multisets.
    static bool SameCommandIds(std::span<const long> a, std::span<const long> b);

    static void BuildCommandTab(IHostCommandManager* command_manager, IHostCommandGroup* group, long document_type,
                                BSTR title, long publish_index, long tutorial_index, long about_index);

private:
    ComPtr<IBitmapHandler> bitmap_handler_;
};

}  // namespace vrp
