// Which language library a scope loads, how nested scopes hand the current module back, and
// the small pure rules of the add-in object (revision numbers, stored command ids).
#include "addin/CVerranoPublisherAddin.h"
#include "addin/CommandSet.h"
#include "support/ResourceLibraryScope.h"
#include "com/ThisModule.h"
#include "com/Variant.h"
#include "tests/support/ScratchAddinFolder.h"
#include "ui/ResourceModule.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace vrp {
namespace {

namespace fs = std::filesystem;

// A folder that looks like an installation: the add-in folder resolves to it, and it holds the
// language libraries the case asks for.
class Installation {
public:
    // An empty list gives an installation without a language library.
    explicit Installation(std::initializer_list<const wchar_t*> languages) {
        for (const wchar_t* language : languages) folder_.InstallLanguageLibrary(language);
    }
    std::wstring Library(const wchar_t* language) const {
        return folder_.Path() + L"lang\\" + language + L"\\VRPRes.dll";
    }

private:
    test::ScratchAddinFolder folder_;
};

TEST(ResourceLibraryScope, MakesTheLanguageLibraryCurrentWhileItLives) {
    // The rows cover the requested language being present, falling back to English when it is
    // missing, no library at all, and an empty language name, which also leads to English.
    struct Case {
        const wchar_t* language;
        std::initializer_list<const wchar_t*> present;
        const wchar_t* expected;  // language folder of the library loaded, null for none
    } cases[] = {
        {L"german", {L"english", L"german"}, L"german"},
        {L"german", {L"english"}, L"english"},
        {L"german", {}, nullptr},
        {L"", {L"english", L"german"}, L"english"},
    };
    for (const Case& c : cases) {
        // Declared before the scope, so the scope ends first and lets go of the library before the
        // folder holding it is destroyed.
        Installation install(c.present);
        // Has to come before the scope is created, because the scope chooses its library on
        // construction.
        SetCurrentLanguageName(c.language);
        ResourceLibraryScope scope;
        if (c.expected) {
            // Compares the files themselves, so a different spelling of the same path still counts
            // as equal.
            EXPECT_TRUE(fs::equivalent(ResourceLibraryPath(), install.Library(c.expected)))
                << "language '" << fs::path(c.language).string() << "'";
            EXPECT_NE(scope.library(), nullptr);
            EXPECT_EQ(ui::CurrentResourceModule(), scope.library());
        } else {
            EXPECT_EQ(scope.library(), nullptr);
            EXPECT_EQ(ResourceLibraryPath(), L"");
            EXPECT_EQ(ui::CurrentResourceModule(), ThisModule()) << "the add-in module stays current";
        }
    }
    // The language name outlives the test, so it is set back to empty for the tests that follow.
    SetCurrentLanguageName(L"");
}

TEST(ResourceLibraryScope, NestedScopesRestoreTheModuleCurrentBeforeTheFirst) {
    Installation install({L"english"});
    SetCurrentLanguageName(L"english");
    const HINSTANCE before = ui::CurrentResourceModule();
    {
        ResourceLibraryScope outer;
        const HINSTANCE library = ui::CurrentResourceModule();
        // If no library had been loaded, the later comparisons would hold without proving
        // anything.
        ASSERT_NE(library, before);
        {
            ResourceLibraryScope inner;
            EXPECT_EQ(ui::CurrentResourceModule(), library);
            // The depth counts the scopes that are open at the moment, the inner and the outer
            // one.
            EXPECT_EQ(ResourceLibraryScopeDepth(), 2);
        }
        EXPECT_EQ(ui::CurrentResourceModule(), library) << "the inner scope must hand the library back";
        EXPECT_EQ(LoadResourceString(IDS_GROUP_TITLE), L"Verrano Publisher");
        // Loading a string must not change the current module either, so it is checked again after
        // the call.
        EXPECT_EQ(ui::CurrentResourceModule(), library);
    }
    EXPECT_EQ(ResourceLibraryScopeDepth(), 0);
    EXPECT_EQ(ui::CurrentResourceModule(), before);
}

TEST(AddinRules, HostMajorVersionFromTheRevisionText) {
    // The number before the first dot counts: "30.1.0" gives 30. A leading blank is skipped and a
    // minus sign is kept, while text that does not start with a number gives 0.
    struct Row {
        const wchar_t* revision;
        long major;
    } rows[] = {{L"30.1.0", 30}, {L"29.5.0", 29}, {L"13.0", 13}, {L" 31.0", 31}, {L"", 0}, {L"beta", 0}, {L"-2.1", -2}};
    for (const Row& row : rows)
        EXPECT_EQ(CVerranoPublisherAddin::ParseHostMajorVersion(row.revision), row.major) << fs::path(row.revision).string();
}

TEST(AddinRules, StoredCommandIdsCompareAsSortedLists) {
    // Order does not matter but repeats do: {3, 2} sorts to {2, 3} and matches, while {2, 3, 3} is
    // one entry too long.
    const std::vector<long> known{2, 3};
    struct Row {
        std::vector<long> stored;
        bool same;
    } rows[] = {{{3, 2}, true}, {{2, 3}, true}, {{2, 3, 3}, false}, {{2}, false}, {{}, false}, {{2, 4}, false}};
    for (const Row& row : rows) EXPECT_EQ(CommandSet::SameCommandIds(row.stored, known), row.same);
}

// The host hands the stored ids back as a VARIANT; only a one-dimensional VT_I4 array is a list
// of ids. A two-dimensional one used to be read through the wrong dimension's bounds.
UniqueVariant IdArray(std::vector<SAFEARRAYBOUND> bounds, const std::vector<long>& values, VARTYPE type = VT_I4) {
    UniqueVariant value;
    // Each bound is an element count followed by a lower index, so {2, 1} means two elements
    // numbered 1 and 2. With several bounds the counts multiply: {1, 0} and {2, 0} make 1 x 2 = 2
    // elements.
    SAFEARRAY* array = ::SafeArrayCreate(type, static_cast<UINT>(bounds.size()), bounds.data());
    void* data = nullptr;
    ::SafeArrayAccessData(array, &data);
    // Copies without checking the room, so values must not be longer than the array. Other types
    // get no values and keep the zeroed elements of a new array, which for VT_BSTR are null
    // strings.
    if (type == VT_I4) std::copy(values.begin(), values.end(), static_cast<long*>(data));
    ::SafeArrayUnaccessData(array);
    // From here the variant owns the array and frees it when it is cleared, so there is no
    // separate destroy call.
    V_VT(value.get()) = VT_ARRAY | type;
    V_ARRAY(value.get()) = array;
    return value;
}

TEST(AddinRules, StoredCommandIdsComeOnlyFromAOneDimensionalIdArray) {
    // The result has as many entries as count says. Ids beyond the count are dropped and missing
    // ones become 0: a count of 3 with {3, 2} stored gives {3, 2, 0}. A variant of the wrong shape
    // or type gives zeros only, and a negative count an empty list.
    struct Case {
        const char* what;
        long count;
        UniqueVariant ids;
        std::vector<long> expected;
    } cases[] = {
        {"one dimension", 2, IdArray({{2, 0}}, {3, 2}), {3, 2}},
        {"lower bound 1", 2, IdArray({{2, 1}}, {3, 2}), {3, 2}},
        {"fewer than the count", 3, IdArray({{2, 0}}, {3, 2}), {3, 2, 0}},
        {"more than the count", 1, IdArray({{2, 0}}, {3, 2}), {3}},
        {"two dimensions", 2, IdArray({{1, 0}, {2, 0}}, {3, 2}), {0, 0}},
        {"strings", 2, IdArray({{2, 0}}, {}, VT_BSTR), {0, 0}},
        {"empty variant", 2, UniqueVariant(), {0, 0}},
        {"negative count", -1, IdArray({{2, 0}}, {3, 2}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandSet::StoredIdsOf(c.count, *c.ids.get()), c.expected) << c.what;
}

}  // namespace
}  // namespace vrp
