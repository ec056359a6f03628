#include "addin/CommandSet.h"

#include "addin/CBitmapHandler.h"
#include "support/ResourceLibraryScope.h"
#include "com/ResultPolicy.h"
#include "com/VariantArrays.h"
#include "com/Strings.h"
#include "com/Variant.h"
#include "ResourceIds.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace vrp {
namespace {

constexpr long kGroupUserId = 1;
constexpr long kAppendPosition = -1;
constexpr long kItemOptions = 2;
constexpr long kTextDisplayType = 2;  // how a tab box shows its one command
constexpr long kDocumentTypes[] = {2, 1};  // assembly, then part
// Register compares these with the stored ids, so they must be kept in step with the user ids in
// kItems. Each id is listed once, although two items share 3.
constexpr long kKnownUserIds[] = {2, 3};
constexpr UINT kIconStrips[] = {IDB_TOOLBAR_20, IDB_TOOLBAR_32, IDB_TOOLBAR_40,
                                IDB_TOOLBAR_64, IDB_TOOLBAR_96, IDB_TOOLBAR_128};

// The callback and enable_method texts name methods of IVerranoPublisherAddin that the host looks
// up at run time. Renaming a method without changing its text here still compiles, but the host no
// longer finds it.
struct CommandItem {
    UINT name, hint, tooltip;
    long image_index;
    const wchar_t* callback;
    const wchar_t* enable_method;
    long user_id;
};

// The About item shares user id 3 with the Tutorial item; the host only keys stored
// layouts by these ids, and an earlier release stored exactly {2, 3}.
constexpr CommandItem kItems[] = {
    {IDS_PUBLISH_NAME, IDS_PUBLISH_HINT, IDS_GROUP_TITLE, 0, L"UI_TB_PublishVerrano", L"UI_TB_PublishVerranosUpdate", 2},
    {IDS_TUTORIAL_NAME, IDS_TUTORIAL_HINT, IDS_TUTORIAL_TOOLTIP, 1, L"UI_TB_Tutorial", L"UI_TB_TutorialUpdate", 3},
    {IDS_ABOUT_NAME, IDS_ABOUT_HINT, IDS_ABOUT_TOOLTIP, 2, L"UI_TB_About", L"UI_TB_AboutUpdate", 3},
};

UniqueBstr ResourceBstr(UINT id) { return MakeBstr(LoadResourceString(id)); }

// The ids are meaningful only when found is set. It starts from VARIANT_FALSE, so a host without
// stored data does not look like one with different ids.
std::vector<long> StoredCommandIds(IHostCommandManager* command_manager, bool& found) {
    long count = 0;
    UniqueVariant ids;
    VARIANT_BOOL has_data = VARIANT_FALSE;
    // A failed call reads as no stored ids.
    IgnoreResult(command_manager->HostGetStoredCommandGroupIds(kGroupUserId, &count, ids.put(), &has_data),
                 kOutParameterIsTheAnswer);
    found = has_data != VARIANT_FALSE;
    return CommandSet::StoredIdsOf(count, *ids.get());
}

// The group, made afresh when the host stored a layout of other command ids than ours; null when
// the host makes none.
ComPtr<IHostCommandGroup> CreateCommandGroup(IHostCommandManager* command_manager) {
    const UniqueBstr title = ResourceBstr(IDS_GROUP_TITLE);
    const UniqueBstr tooltip = ResourceBstr(IDS_PUBLISH_HINT);
    const UniqueBstr hint = ResourceBstr(IDS_PUBLISH_NAME);

    bool found = false;
    const std::vector<long> stored = StoredCommandIds(command_manager, found);
    const bool ignore_previous = found && !CommandSet::SameCommandIds(stored, kKnownUserIds);

    ComPtr<IHostCommandGroup> group;
    long error = 0;
    const VARIANT_BOOL ignore = ignore_previous ? VARIANT_TRUE : VARIANT_FALSE;
    IgnoreResult(command_manager->HostCreateCommandGroup(kGroupUserId, title.get(), tooltip.get(), hint.get(),
                                                         kAppendPosition, ignore, &error, group.put()),
                 kOutParameterIsTheAnswer);
    return group;
}

// One icon file per strip size; a strip that cannot be written is an empty path.
void SetIconList(IHostCommandGroup* group, IBitmapHandler* bitmap_handler) {
    std::vector<std::wstring> icon_files;
    for (UINT id : kIconStrips) {
        UniqueBstr path;
        const HRESULT hr = bitmap_handler->CreateBitmapFileFromResource(id, path.put());
        icon_files.push_back(SUCCEEDED(hr) ? ToWstring(path.get()) : std::wstring());
    }
    const UniqueVariant icon_list = BuildStringArrayVariant(icon_files);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    // A group without icons still works: its commands show their names.
    TraceIfFailed(group->HostSetCommandGroupIconList(*icon_list.get(), &accepted), L"HostSetCommandGroupIconList");
}

using ItemIndexes = std::array<long, std::size(kItems)>;

// The host's index of each item; a refused item keeps index -1, which the tab boxes pass on to
// the host.
ItemIndexes AddCommandItems(IHostCommandGroup* group) {
    ItemIndexes indexes{};
    for (size_t i = 0; i < std::size(kItems); ++i) {
        const CommandItem& item = kItems[i];
        const UniqueBstr name = ResourceBstr(item.name);
        const UniqueBstr item_hint = ResourceBstr(item.hint);
        const UniqueBstr item_tooltip = ResourceBstr(item.tooltip);
        const UniqueBstr callback = MakeBstr(item.callback);
        const UniqueBstr enable = MakeBstr(item.enable_method);
        indexes[i] = -1;
        TraceIfFailed(group->HostAddCommandItem(name.get(), kAppendPosition, item_hint.get(), item_tooltip.get(),
                                                item.image_index, callback.get(), enable.get(), item.user_id,
                                                kItemOptions, &indexes[i]),
                      L"HostAddCommandItem");
    }
    return indexes;
}

// A toolbar, no menu, and the group activated.
void ShowCommandGroup(IHostCommandGroup* group) {
    TraceIfFailed(group->HostSetCommandGroupHasToolbar(VARIANT_TRUE), L"HostSetCommandGroupHasToolbar");
    TraceIfFailed(group->HostSetCommandGroupHasMenu(VARIANT_FALSE), L"HostSetCommandGroupHasMenu");
    VARIANT_BOOL activated = VARIANT_FALSE;
    TraceIfFailed(group->HostActivateCommandGroup(&activated), L"HostActivateCommandGroup");
}

}  // namespace

// The result has exactly count elements, and none for a negative count. For an array holding 2 and
// 3, a count of 3 gives {2, 3, 0} and a count of 1 gives {2}.
std::vector<long> CommandSet::StoredIdsOf(long count, const VARIANT& ids) {
    std::vector<long> stored(static_cast<size_t>(std::max(count, 0L)), 0);
    // The type must match exactly, so an array passed by reference (VT_BYREF) is not read either.
    SAFEARRAY* array = V_VT(&ids) == (VT_ARRAY | VT_I4) ? V_ARRAY(&ids) : nullptr;
    // Only a one-dimensional array is a list of ids: the bound stored first in a wider one is
    // not its length.
    LONG lower = 0, upper = -1;
    if (!array || ::SafeArrayGetDim(array) != 1 || FAILED(::SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(::SafeArrayGetUBound(array, 1, &upper)) || upper < lower)
        return stored;
    // Widened before subtracting, because bounds far apart, such as -1 and 2147483647, would
    // overflow a 32-bit LONG. Bounds 0 and 1 give 2 elements.
    const size_t available = static_cast<size_t>(static_cast<LONGLONG>(upper) - lower + 1);
    long* data = nullptr;
    if (FAILED(::SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) return stored;
    std::copy_n(data, std::min(available, stored.size()), stored.begin());
    IgnoreResult(::SafeArrayUnaccessData(array), "the ids are copied already");
    return stored;
}

// Sorts copies, so order does not matter but repeats do: {3, 2} equals {2, 3}, while {2, 3, 3}
// does not.
bool CommandSet::SameCommandIds(std::span<const long> a, std::span<const long> b) {
    std::vector<long> left(a.begin(), a.end()), right(b.begin(), b.end());
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

void CommandSet::Register(IHostCommandManager* command_manager) {
    // A host that connects again without disconnecting must not orphan the earlier icon files.
    if (bitmap_handler_) bitmap_handler_->Dispose();
    bitmap_handler_ = Make<CBitmapHandler>();
    if (!command_manager) return;

    const ComPtr<IHostCommandGroup> group = CreateCommandGroup(command_manager);
    if (!group) return;
    // Open for the icon files too, so the strips come from the language library when one exists.
    ResourceLibraryScope scope;
    SetIconList(group.get(), bitmap_handler_.get());
    const ItemIndexes indexes = AddCommandItems(group.get());
    const UniqueBstr tab_title = ResourceBstr(IDS_GROUP_TITLE);
    ShowCommandGroup(group.get());
    for (long type : kDocumentTypes)
        BuildCommandTab(command_manager, group.get(), type, tab_title.get(), indexes[0], indexes[1], indexes[2]);
}

// Uses no member state. The document type and title together pick the tab, so the removal finds
// only a tab made under the same title.
void CommandSet::BuildCommandTab(IHostCommandManager* command_manager, IHostCommandGroup* group, long document_type,
                                 BSTR title, long publish_index, long tutorial_index, long about_index) {
    // A tab left from an earlier run may hold stale commands: rebuild it from scratch.
    ComPtr<IHostCommandTab> tab;
    IgnoreResult(command_manager->HostGetCommandTab(document_type, title, tab.put()), kOutParameterIsTheAnswer);
    if (tab) {
        VARIANT_BOOL removed = VARIANT_FALSE;
        TraceIfFailed(command_manager->HostRemoveCommandTab(tab.get(), &removed), L"HostRemoveCommandTab");
        // Cleared so that the null check after HostAddCommandTab speaks for the new tab and not
        // the removed one.
        tab.reset();
    }
    IgnoreResult(command_manager->HostAddCommandTab(document_type, title, tab.put()), kOutParameterIsTheAnswer);
    if (!tab) return;

    // Each command gets a box of its own. A box the host does not supply costs only that command,
    // and the loop goes on with the next.
    for (long index : {publish_index, tutorial_index, about_index}) {
        ComPtr<IHostCommandTabBox> box;
        IgnoreResult(tab->HostAddCommandTabBox(box.put()), kOutParameterIsTheAnswer);
        long command_id = 0;
        TraceIfFailed(group->HostGetCommandId(index, &command_id), L"HostGetCommandId");
        if (!box) continue;
        const UniqueVariant ids = BuildLongArrayVariant(command_id);
        const UniqueVariant display = BuildLongArrayVariant(kTextDisplayType);
        VARIANT_BOOL added = VARIANT_FALSE;
        // The count of 1 goes with the two arrays, which carry one command id and its display
        // type.
        TraceIfFailed(box->HostAddCommandsToTabBox(1, *ids.get(), *display.get(), &added), L"HostAddCommandsToTabBox");
    }
}

// The icon files are deleted even without a command manager. Resetting the handler makes a second
// call skip that step.
void CommandSet::Unregister(IHostCommandManager* command_manager) {
    if (bitmap_handler_) {
        bitmap_handler_->Dispose();
        bitmap_handler_.reset();
    }
    if (command_manager) {
        VARIANT_BOOL removed = VARIANT_FALSE;
        TraceIfFailed(command_manager->HostRemoveCommandGroup(kGroupUserId, &removed), L"HostRemoveCommandGroup");
    }
}

}  // namespace vrp
