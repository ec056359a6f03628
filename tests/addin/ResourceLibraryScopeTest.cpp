// Which language library a scope loads, how nested scopes hand the current module back, and
// the small pure rules of the add-in object (revision numbers, stored command ids).
#include "addin/CVerranoPublisherAddin.h"
#include "addin/CommandSet.h"
#include "support/ResourceLibraryScope.h"
#include "com/ThisModule.h"
#include "tests/support/ScratchAddinFolder.h"
#include "ui/ResourceModule.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace vrp {
namespace {

namespace fs = std::filesystem;

// A folder that looks like an installation: the add-in folder resolves to it, and it holds the
// language libraries the case asks for.
class Installation {
public:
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
        Installation install(c.present);
        SetCurrentLanguageName(c.language);
        ResourceLibraryScope scope;
        if (c.expected) {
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
    SetCurrentLanguageName(L"");
}

TEST(ResourceLibraryScope, NestedScopesRestoreTheModuleCurrentBeforeTheFirst) {
    Installation install({L"english"});
    SetCurrentLanguageName(L"english");
    const HINSTANCE before = ui::CurrentResourceModule();
    {
        ResourceLibraryScope outer;
        const HINSTANCE library = ui::CurrentResourceModule();
        ASSERT_NE(library, before);
        {
            ResourceLibraryScope inner;
            EXPECT_EQ(ui::CurrentResourceModule(), library);
            EXPECT_EQ(ResourceLibraryScopeDepth(), 2);
        }
        EXPECT_EQ(ui::CurrentResourceModule(), library) << "the inner scope must hand the library back";
        EXPECT_EQ(LoadResourceString(IDS_GROUP_TITLE), L"Verrano Publisher");
        EXPECT_EQ(ui::CurrentResourceModule(), library);
    }
    EXPECT_EQ(ResourceLibraryScopeDepth(), 0);
    EXPECT_EQ(ui::CurrentResourceModule(), before);
}

TEST(AddinRules, HostMajorVersionFromTheRevisionText) {
    struct Row {
        const wchar_t* revision;
        long major;
    } rows[] = {{L"30.1.0", 30}, {L"29.5.0", 29}, {L"13.0", 13}, {L" 31.0", 31}, {L"", 0}, {L"beta", 0}, {L"-2.1", -2}};
    for (const Row& row : rows)
        EXPECT_EQ(CVerranoPublisherAddin::ParseHostMajorVersion(row.revision), row.major) << fs::path(row.revision).string();
}

TEST(AddinRules, StoredCommandIdsCompareAsSortedLists) {
    const std::vector<long> known{2, 3};
    struct Row {
        std::vector<long> stored;
        bool same;
    } rows[] = {{{3, 2}, true}, {{2, 3}, true}, {{2, 3, 3}, false}, {{2}, false}, {{}, false}, {{2, 4}, false}};
    for (const Row& row : rows) EXPECT_EQ(CommandSet::SameCommandIds(row.stored, known), row.same);
}

}  // namespace
}  // namespace vrp
