// Scenario files of the sandbox host: what they say, what they refuse, and the model they set up.
#include "com/Strings.h"
#include "resources/PageTable.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostCommandManager.h"
#include "sim/host/HostComponent.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostFeature.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostScenario.h"
#include "sim/host/ScenarioText.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace vrp::test {
namespace {

using page::IdOf;
using page::Role;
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
        // The publish road
        {L"[page]\npress=Print\n", L"line 2: bad value for press: Print"},
        {L"[page]\ncheck door = no\n", L"line 2: a check box is named by its id, controller or template: check door"},
        {L"[page]\ncheck 8 = maybe\n", L"line 2: bad value for check 8: maybe"},
        {L"[page]\nselect = -2\n", L"line 2: bad value for select: -2"},
        {L"[page]\nwait = 5\n", L"line 2: unknown key wait"},
        {L"[page]\npress Add\n", L"line 2: expected key=value"},
        {L"[page]\nref option = 2\n", L"line 2: bad value for ref option: 2"},
        {L"[page]\nref = later\n", L"line 2: bad value for ref: later"},
        {L"[page]\nref file = a.txt\npress = Add\n",
         L"line 3: a reference-file answer ends with ref = accept or ref = cancel"},
        {L"[page]\nsaveas = C:\\a.txvrpkg\ncheck 8 = no\n",
         L"line 3: a dialog answer must be followed by the press that opens the dialog"},
        {L"[page]\nsaveas = cancel\n[page]\npress = Add\n",
         L"line 3: a [page] dialog answer must be followed by the press that opens the dialog"},
        {L"[page]\nsaveas = cancel\n", L"a [page] dialog answer must be followed by the press that opens the dialog"},
        {L"[cam]\nserver = remote\n", L"line 2: bad value for server: remote"},
        {L"[cam]\nprogids = ACME.App\n", L"line 2: bad value for progids: ACME.App"},
        {L"[cam]\nclass = TXCamApplication\n", L"line 2: the sandbox host sets class itself (use progids = ...)"},
        {L"[cam]\nprogid QRCAM.TXApp = TXCamApplication\n",
         L"line 2: the sandbox host sets progid QRCAM.TXApp itself (use progids = ...)"},
        {L"[cam]\nversion = Tornix 2025\nmachine = lathe\n", L"line 3: [cam] expected a machine type"},
        {L"[cam]\n[cam]\n", L"line 2: one [cam] section only"},
        // Host events
        {L"[events]\nreopen=Bracket\n", L"line 2: unknown event step reopen"},
        {L"[events]\nclose=Bracket, Gear\n", L"line 2: event step close takes 1 value(s): Bracket, Gear"},
        {L"[events]\nopen=sketch, C:\\Jobs\\A.SLDPRT\n", L"line 2: bad document type for open: sketch"},
        {L"[events]\nreference-open=Assem1, Sheet1, drawing\n",
         L"line 2: bad document type T for reference-open: drawing"},
        {L"[viewer]\nversion = new\n", L"line 2: bad value for version: new"},
        {L"[viewer]\npath = C:\\Viewer\n", L"line 2: unknown key path"},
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

constexpr wchar_t kPublishRoad[] = LR"([cam]
server = in-process
progids = TORNIX.TXApp, QRCAM.TXApp
scenario = cam\mill.txt
version = "Tornix 2025"
machine = 3
entry

[viewer]
folder = (none)
version = 2025

[page]
check controller = no
check 12 = yes
saveas = out\Part.txvrpkg
press = Browse
ref file = samples\notes.txt
ref option = 0
ref text = Clamp left
ref = accept
ref = cancel
press = Add
select = 1
select = none
type = C:\Out\x.txvrpkg
press = publish

[page]
press = 18
)";

TEST(HostScenario, ReadsThePublishRoad) {
    std::wstring error;
    const auto scenario = HostScenario::Parse(kPublishRoad, &error);
    ASSERT_TRUE(scenario) << std::string(error.begin(), error.end());

    ASSERT_TRUE(scenario->cam);
    EXPECT_TRUE(scenario->cam->in_process);
    EXPECT_EQ((std::vector<std::wstring>{L"TORNIX.TXApp", L"QRCAM.TXApp"}), scenario->cam->prog_ids);
    EXPECT_EQ(L"cam\\mill.txt", scenario->cam->scenario_file);
    EXPECT_EQ(L"version = \"Tornix 2025\"\nmachine = 3\nentry\n", scenario->cam->text)
        << "the CAM stand-in's own lines, for its parser";
    ASSERT_TRUE(scenario->viewer);
    EXPECT_EQ(std::optional<std::wstring>(L""), scenario->viewer->folder) << "(none): no folder value";
    EXPECT_EQ(std::optional<long>(2025), scenario->viewer->version);

    using Action = sim::PageStep::Action;
    ASSERT_EQ(2u, scenario->pages.size());
    const auto& steps = scenario->pages[0].steps;
    ASSERT_EQ(8u, steps.size());
    EXPECT_EQ(Action::Check, steps[0].action);
    EXPECT_EQ(IdOf(Role::ControllerCheck), steps[0].control) << "a check box by its name in the page table";
    EXPECT_FALSE(steps[0].checked);
    EXPECT_EQ(12, steps[1].control) << "or by its id";
    EXPECT_TRUE(steps[1].checked);

    EXPECT_EQ(Action::Press, steps[2].action);
    EXPECT_EQ(IdOf(Role::Browse), steps[2].control);
    ASSERT_EQ(1u, steps[2].save_as.size()) << "the answer goes with the press after it";
    EXPECT_FALSE(steps[2].save_as[0].cancel);
    EXPECT_EQ(L"out\\Part.txvrpkg", steps[2].save_as[0].path);
    EXPECT_TRUE(steps[2].reference.empty());

    EXPECT_EQ(IdOf(Role::AddReference), steps[3].control);
    ASSERT_EQ(2u, steps[3].reference.size()) << "two dialogs, one after the other";
    EXPECT_EQ(std::optional<std::wstring>(L"samples\\notes.txt"), steps[3].reference[0].file);
    EXPECT_EQ(std::optional<long>(0), steps[3].reference[0].option);
    EXPECT_EQ(std::optional<std::wstring>(L"Clamp left"), steps[3].reference[0].text);
    EXPECT_TRUE(steps[3].reference[0].accept);
    EXPECT_FALSE(steps[3].reference[1].file);
    EXPECT_FALSE(steps[3].reference[1].accept);

    EXPECT_EQ(Action::Select, steps[4].action);
    EXPECT_EQ(1, steps[4].index);
    EXPECT_EQ(-1, steps[5].index);
    EXPECT_EQ(Action::Type, steps[6].action);
    EXPECT_EQ(L"C:\\Out\\x.txvrpkg", steps[6].text);
    EXPECT_EQ(IdOf(Role::Publish), steps[7].control) << "button names in any case";
    EXPECT_TRUE(steps[7].save_as.empty() && steps[7].reference.empty());
    ASSERT_EQ(1u, scenario->pages[1].steps.size());
    EXPECT_EQ(18, scenario->pages[1].steps[0].control);

    const auto plain = HostScenario::Parse(L"[host]\nlanguage=english\n", nullptr);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->cam) << "no [cam]: the CAM registration is left as it is";
    EXPECT_FALSE(plain->viewer);
    EXPECT_TRUE(plain->pages.empty());
}

TEST(HostScenario, RelativePathsStartAtTheScenarioFilesFolder) {
    ScratchFolder folder;
    const auto scenario = HostScenario::Load(folder.WriteFile(L"road\\demo.ini", "[page]\npress=Add\n"), nullptr);
    ASSERT_TRUE(scenario);
    EXPECT_EQ(folder.PathOf(L"road\\"), scenario->folder);
    EXPECT_EQ(folder.PathOf(L"road\\samples\\a.txt"), sim::PathFrom(scenario->folder, L"samples\\a.txt"));
    EXPECT_EQ(L"D:\\a.txt", sim::PathFrom(scenario->folder, L"D:\\a.txt"));
}

}  // namespace
}  // namespace vrp::test
