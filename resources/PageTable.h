// The publish page, declared once: every group and control the add-in creates on the host's
// PropertyManager page, in the order it creates them. The add-in builds the page from these rows
// and dispatches the host's notifications through their roles; the sandbox host and the tests
// name controls by role, and the tutorial's page picture is drawn from the same rows.
//
// It lives here, beside the resource ids, because it is data the add-in publishes to everyone
// who drives its page, not code of one layer: a header of constants with no library behind it.
// Keep one row per line in the form below: lang/make-page-picture reads the rows as written.
#pragma once

#include "ResourceIds.h"
#include "bridge/PublishOptions.h"

#include <iterator>
#include <optional>
#include <span>

namespace vrp::page {

// What each group and control is for; the add-in's handler acts on a notification by its role.
enum class Role {
    OutputGroup,
    IncludeGroup,
    ReferenceGroup,
    OutputFile,
    Browse,
    ControllerCheck,
    ControllerLabel,
    TemplateCheck,
    TemplateLabel,
    ReferenceList,
    AddReference,
    EditReference,
    RemoveReference,
    Publish,
};

// The host's control kinds by their numbers; a group is no control and has a kind of its own.
enum class Kind : long { Group = 0, Label = 1, Checkbox = 2, Button = 3, Textbox = 5, Listbox = 6, BitmapButton = 11 };

// The host's alignments of a control in its group.
enum class Align : long { Left = 1, Indent = 2 };

// The group a control sits in, or the page itself.
inline constexpr long kOnPage = -1;

// Each value the host is told after creating the control, in this order: left, top, width,
// list height, integer option. A value left out is not set at all.
struct Placement {
    std::optional<long> left = {};
    std::optional<long> top = {};
    std::optional<long> width = {};
    std::optional<long> list_height = {};
    std::optional<long> integer_option = {};
};

struct Row {
    long id;                // the id the host names the group or control by in its notifications
    Kind kind;
    long group;             // the id of the group, kOnPage for a group or a control on the page
    unsigned caption;       // string id; 0 is a caption of zero length
    unsigned tip;           // string id; 0 passes no tip
    Align alignment;
    Placement placement;
    long options;           // the host's option bits for the group or control
    unsigned bitmap;        // bitmap id of a bitmap button's images, 0 for none
    Role role;
    const wchar_t* name;    // how the sandbox host's scenarios name it
    PublishOption option = nullptr;  // the publish option a check box sets, null for every other row
};

inline constexpr long kPageOptions = 2;
inline constexpr long kGroupOptions = 12;
inline constexpr long kControlOptions = 3;

// clang-format off
inline constexpr Row kRows[] = {
    {1,  Kind::Group,        kOnPage, IDS_PAGE_GROUP_OUTPUT,     0,                         Align::Left,   {},                                    kGroupOptions,   0,               Role::OutputGroup,     L"output group"},
    {2,  Kind::Group,        kOnPage, IDS_PAGE_GROUP_INCLUDE,    0,                         Align::Left,   {},                                    kGroupOptions,   0,               Role::IncludeGroup,    L"include group"},
    {15, Kind::Group,        kOnPage, IDS_PAGE_GROUP_REFERENCES, 0,                         Align::Left,   {},                                    kGroupOptions,   0,               Role::ReferenceGroup,  L"reference group"},
    {5,  Kind::Textbox,      1,       IDS_TITLE,                 0,                         Align::Left,   {.left = 0, .width = 76},              kControlOptions, 0,               Role::OutputFile,      L"output"},
    {6,  Kind::Button,       1,       IDS_PAGE_BROWSE,           0,                         Align::Indent, {.left = 80, .top = 0, .width = 15},   kControlOptions, 0,               Role::Browse,          L"browse"},
    {8,  Kind::Checkbox,     2,       IDS_PAGE_CONTROLLER_CHECK, 0,                         Align::Left,   {},                                    kControlOptions, 0,               Role::ControllerCheck, L"controller",       &PublishOptions::include_controller},
    {10, Kind::Label,        2,       0,                         0,                         Align::Indent, {},                                    kControlOptions, 0,               Role::ControllerLabel, L"controller label"},
    {12, Kind::Checkbox,     2,       IDS_PAGE_TEMPLATE_CHECK,   0,                         Align::Left,   {},                                    kControlOptions, 0,               Role::TemplateCheck,   L"template",         &PublishOptions::include_template},
    {13, Kind::Label,        2,       0,                         0,                         Align::Indent, {},                                    kControlOptions, 0,               Role::TemplateLabel,   L"template label"},
    {19, Kind::Listbox,      15,      0,                         0,                         Align::Left,   {.left = 0, .width = 76, .list_height = 100}, kControlOptions, 0,        Role::ReferenceList,   L"references"},
    {16, Kind::BitmapButton, 15,      IDS_PAGE_ADD_REFERENCE,    IDS_PAGE_ADD_REFERENCE,    Align::Indent, {.left = 80, .top = 0, .width = 30},   kControlOptions, IDB_PAGE_ADD,    Role::AddReference,    L"add"},
    {17, Kind::BitmapButton, 15,      IDS_PAGE_EDIT_REFERENCE,   IDS_PAGE_EDIT_REFERENCE,   Align::Indent, {.left = 80, .top = 18, .width = 30},  kControlOptions, IDB_PAGE_EDIT,   Role::EditReference,   L"edit"},
    {18, Kind::BitmapButton, 15,      IDS_PAGE_REMOVE_REFERENCE, IDS_PAGE_REMOVE_REFERENCE, Align::Indent, {.left = 86, .top = 36, .width = 30},  kControlOptions, IDB_PAGE_REMOVE, Role::RemoveReference, L"remove"},
    {0,  Kind::Button,       kOnPage, IDS_PAGE_PUBLISH,          0,                         Align::Indent, {.width = 600, .integer_option = 1},   kControlOptions, 0,               Role::Publish,         L"publish"},
};
// clang-format on

inline constexpr std::span<const Row> Rows() noexcept { return kRows; }

// The row of a notification's id; null for an id the page does not have.
inline constexpr const Row* RowOf(long id) noexcept {
    for (const Row& row : kRows)
        if (row.id == id) return &row;
    return nullptr;
}

inline constexpr const Row& RowFor(Role role) noexcept {
    for (const Row& row : kRows)
        if (row.role == role) return row;
    return kRows[0];  // only for a role declared without a row, which the check below cannot see
}

inline constexpr long IdOf(Role role) noexcept { return RowFor(role).id; }

namespace detail {
// Each row has a role no other row has, and each role numbers below the count of rows: the roles
// the rows hold are then the first n of the enumeration, in whatever order it lists them. A role
// is declared with its row.
constexpr bool EveryRoleHasOneRowAndEveryIdIsItsOwn() {
    for (const Row& row : kRows) {
        if (static_cast<size_t>(row.role) >= std::size(kRows) || &RowFor(row.role) != &row) return false;
        if (RowOf(row.id) != &row) return false;
        // A check box sets an option; no other row does.
        if ((row.kind == Kind::Checkbox) != (row.option != nullptr)) return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::EveryRoleHasOneRowAndEveryIdIsItsOwn(), "one row per role, one row per id, an option per check box");

}  // namespace vrp::page
