// Scenario files of the sandbox host: what they say, what they refuse, and the model they set up.
#include "com/Strings.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostCommandManager.h"
#include "sim/host/HostComponent.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostFeature.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostScenario.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace vrp::test {
namespace {

using sim::HostScenario;

constexpr wchar_t kFull[] = LR"(; every section once
[host]
language=(none)
revision=29.5.0
workdir=D:\Work\
mainwindow=yes
cookie=7

[document]
type=2
path=C:\Jobs\Assem1.SLDASM
active=yes
views=0

[document]
type = 1
title = Part7
state = yes
features = Origin, Boss-Extrude1(Sketch1, Sketch2), Fillet1

[component]
assembly=Assem1
document=Part7

[stored-ids]
group=1
ids=3, 2

[tab]
type=2
title=Verrano Publisher

[answers]
221=no
default=ok

[fail]
HostAdviseEvents=0x80040201*2
HostGetCommandTab=nothing

[commands]
run=About, Tutorial
)";

TEST(HostScenario, ReadsEverySection) {
    std::wstring error;
    const auto scenario = HostScenario::Parse(kFull, &error);
    ASSERT_TRUE(scenario) << std::string(error.begin(), error.end());
    EXPECT_EQ(std::nullopt, scenario->language);
    EXPECT_EQ(L"29.5.0", scenario->revision);
    EXPECT_EQ(std::optional<std::wstring>(L"D:\\Work\\"), scenario->working_directory);
    EXPECT_TRUE(scenario->main_window);
    EXPECT_EQ(7, scenario->cookie);
    ASSERT_EQ(2u, scenario->documents.size());
    EXPECT_EQ(2, scenario->documents[0].setup.type);
    EXPECT_TRUE(scenario->documents[0].active);
    EXPECT_EQ(0, scenario->documents[0].setup.views);
    EXPECT_EQ(L"Part7", scenario->documents[1].setup.title);
    EXPECT_TRUE(scenario->documents[1].setup.queried_state);
    const auto& features = scenario->documents[1].setup.features;
    ASSERT_EQ(3u, features.size());
    EXPECT_EQ(L"Boss-Extrude1", features[1].name);
    ASSERT_EQ(2u, features[1].sub_features.size());
    EXPECT_EQ(L"Sketch2", features[1].sub_features[1].name);
    ASSERT_EQ(1u, scenario->stored_ids.size());
    EXPECT_EQ((std::vector<long>{3, 2}), scenario->stored_ids[0].stored.ids);
    EXPECT_TRUE(scenario->stored_ids[0].stored.found);
    ASSERT_EQ(1u, scenario->answers.size());
    EXPECT_EQ(221u, scenario->answers[0].string_id);
    EXPECT_EQ(IDNO, scenario->answers[0].button);
    EXPECT_EQ(std::optional<int>(IDOK), scenario->default_answer);
    ASSERT_EQ(2u, scenario->failures.size());
    EXPECT_EQ(static_cast<HRESULT>(0x80040201), scenario->failures[0].hr);
    EXPECT_EQ(2, scenario->failures[0].times);
    EXPECT_TRUE(scenario->failures[1].nothing);
    EXPECT_EQ((std::vector<std::wstring>{L"About", L"Tutorial"}), scenario->commands);
}

TEST(HostScenario, RefusesWhatItDoesNotUnderstandAndSaysWhere) {
    const struct {
        const wchar_t* text;
        const wchar_t* error;
    } cases[] = {
        {L"[host]\nlanguage=english\n[hosts]\n", L"line 3: unknown section [hosts]"},
        {L"language=english\n", L"line 1: key=value before the first section"},
        {L"[host]\ncolour=blue\n", L"line 2: unknown key colour"},
        {L"[document]\nviews=two\n", L"line 2: bad value for views: two"},
        {L"[document]\nactive=maybe\n", L"line 2: bad value for active: maybe"},
        {L"[fail]\nHostShowPage=0x00000000\n", L"line 2: bad value for HostShowPage: 0x00000000"},
        {L"[fail]\nHostShowPage=E_FAIL\n", L"line 2: bad value for HostShowPage: E_FAIL"},
        {L"[fail]\nHostShowPage=nothing*0\n", L"line 2: bad value for HostShowPage: nothing*0"},
        {L"[answers]\nquestion=yes\n", L"line 2: an answer is keyed by a string id or \"default\": question"},
        {L"[answers]\n221=perhaps\n", L"line 2: bad value for 221: perhaps"},
        {L"[commands]\n\n\nrun About\n", L"line 4: expected key=value"},
        {L"[component]\ndocument=Part7\n", L"a [component] names its assembly"},
        {L"[host]\nyear=25\n", L"line 2: bad value for year: 25"},
    };
    for (const auto& c : cases) {
        std::wstring error;
        EXPECT_FALSE(HostScenario::Parse(c.text, &error)) << std::string(error.begin(), error.end());
        EXPECT_EQ(c.error, error);
    }
}

// The AddIns key the sandbox host reads is the one of the host version it plays.
TEST(HostScenario, PlaysTheYearItNamesOrTheOneOfItsRevision) {
    const struct {
        const wchar_t* text;
        long year;
    } cases[] = {
        {L"[host]\nrevision=30.1.0\n", 2022},
        {L"[host]\nrevision=34.0\n", 2026},
        {L"[host]\nrevision=30.1.0\nyear=2025\n", 2025},
        {L"[host]\nrevision=unknown\n", 2025},
    };
    for (const auto& c : cases) {
        const auto scenario = HostScenario::Parse(c.text, nullptr);
        ASSERT_TRUE(scenario);
        EXPECT_EQ(c.year, scenario->HostYear()) << std::string(c.text, c.text + std::wcslen(c.text));
    }
}

TEST(HostScenario, SetsUpTheModelItDescribes) {
    const auto scenario = HostScenario::Parse(kFull, nullptr);
    ASSERT_TRUE(scenario);
    sim::HostModel model;
    std::wstring error;
    ASSERT_TRUE(scenario->ApplyTo(model, &error));

    BSTR language = reinterpret_cast<BSTR>(1);
    model.Application()->HostGetLanguageName(&language);
    EXPECT_EQ(nullptr, language) << "(none) reports no language";
    EXPECT_EQ(29, model.MajorVersion());
    EXPECT_EQ(L"D:\\Work\\", model.WorkingDirectory());
    EXPECT_TRUE(model.MainWindow());
    ASSERT_EQ(2u, model.Documents().size());
    EXPECT_EQ(model.Document(L"Assem1"), model.ActiveDocument());
    ComPtr<IHostFeature> feature;
    model.Document(L"Part7")->HostGetFirstFeature(feature.put());
    EXPECT_EQ(L"feature:Part7:Origin", model.ObjectText(feature.get()));
    EXPECT_TRUE(model.Find(L"component:Assem1:Part7-1"));
    ASSERT_TRUE(model.StoredIds(1));
    EXPECT_EQ((std::vector<long>{3, 2}), model.StoredIds(1)->ids);
    EXPECT_TRUE(model.CommandManager()->Tab(2, L"Verrano Publisher"));

    ComPtr<IHostCommandTab> tab;
    EXPECT_EQ(S_OK, model.CommandManager()->HostGetCommandTab(2, MakeBstr(L"Verrano Publisher").get(), tab.put()));
    EXPECT_FALSE(tab) << "the scenario's injected answer";
}

TEST(HostScenario, AComponentOfADocumentThatIsNotOpenIsAnError) {
    const auto scenario = HostScenario::Parse(L"[document]\ntype=2\ntitle=Assem1\n[component]\nassembly=Assem1\ndocument=Gone\n", nullptr);
    ASSERT_TRUE(scenario);
    sim::HostModel model;
    std::wstring error;
    EXPECT_FALSE(scenario->ApplyTo(model, &error));
    EXPECT_EQ(L"[component] names a document that is not open: Gone", error);
}

TEST(HostScenario, LoadsUtf8FilesWithAndWithoutByteOrderMark) {
    ScratchFolder folder;
    const struct {
        const char* bytes;
        const char* label;
    } cases[] = {{"\xEF\xBB\xBF[host]\r\nlanguage=deutsch\xC3\xA4\r\n", "with BOM, CR LF"},
                 {"[host]\nlanguage=deutsch\xC3\xA4\n", "without BOM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring path = folder.WriteFile(L"scenario.ini", c.bytes);
        std::wstring error;
        const auto scenario = HostScenario::Load(path, &error);
        ASSERT_TRUE(scenario);
        EXPECT_EQ(std::optional<std::wstring>(L"deutsch\u00e4"), scenario->language);
    }
    std::wstring error;
    EXPECT_FALSE(HostScenario::Load(folder.PathOf(L"missing.ini"), &error));
    EXPECT_NE(std::wstring::npos, error.find(L"cannot open"));
}

}  // namespace
}  // namespace vrp::test
