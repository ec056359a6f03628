#pragma once
// A run of the sandbox host, described in a small INI-like text: one "key=value" per line, in
// sections; blank lines and lines starting with ';' or '#' are skipped.
//
//   [host]       language=english (or "(none)": the host reports no language), revision=30.1.0,
//                workdir=C:\Jobs\, mainwindow=yes (a shown frame window, which the add-in finds and
//                owns its boxes and dialogs by), cookie=1, year=2025 (the host version whose AddIns
//                key the sandbox host reads; by default the one of the revision: 30 is 2022)
//   [document]   one section per open document, in the host's order: type=1, path=..., title=...,
//                active=yes, views=2, state=yes (the answer of HostQueryActiveDocumentState),
//                features=Boss-Extrude1, Cut-Extrude1(Sketch2, Sketch3)
//   [component]  assembly=<title stem>, document=<title stem, or empty for not loaded>
//   [stored-ids] group=1, ids=3,2, found=yes
//   [tab]        type=2, title=... (a tab an earlier run left behind)
//   [answers]    <string id>=yes|no|ok|cancel|retry|abort|ignore: how to answer a box whose text is
//                that string of the language library; default=... for every other box
//   [fail]       <operation>=<hresult, e.g. 0x80004005, or "nothing">[*<times>]
//   [commands]   run=About,Tutorial (by callback name, with or without "UI_TB_", or item name)
//   [events]     steps the host takes after the commands (see EventSteps.h)
#include "sim/host/EventSteps.h"
//   [page], [cam], [viewer]: the publish road, see RunSections.h
#include "sim/host/HostModel.h"
#include "sim/host/RunSections.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrp::sim {

class HostScenario {
public:
    struct Document {
        DocumentSetup setup;
        bool active = false;
    };
    struct Component {
        std::wstring assembly;
        std::wstring document;
    };
    struct StoredIds {
        long group = 1;
        StoredCommandGroupIds stored;
    };
    struct Tab {
        long type = 1;
        std::wstring title;
    };
    using Answer = BoxAnswer;
    struct Failure {
        std::wstring op;
        HRESULT hr = S_OK;
        bool nothing = false;
        int times = HostModel::kAlways;
    };

    // Null with *error set to "line N: ..." when the text is not a scenario.
    static std::optional<HostScenario> Parse(std::wstring_view text, std::wstring* error);
    // UTF-8 (with or without BOM) or UTF-16 with BOM.
    static std::optional<HostScenario> Load(const std::wstring& path, std::wstring* error);

    // Sets up the model: host values, documents, components, stored ids, tabs, failures. False
    // (with *error) when a component names a document that is not there.
    bool ApplyTo(HostModel& model, std::wstring* error = nullptr) const;

    // The host version year the run plays: year, or else the one of the revision's major number
    // (SolidWorks 2022 is revision 30), or 2025 when the revision has none.
    long HostYear() const;

    std::optional<std::wstring> language = std::wstring(L"english");
    std::wstring revision = L"30.1.0";
    std::optional<std::wstring> working_directory;
    bool main_window = false;
    long cookie = 1;
    std::optional<long> year;
    std::vector<Document> documents;
    std::vector<Component> components;
    std::vector<StoredIds> stored_ids;
    std::vector<Tab> tabs;
    std::vector<Answer> answers;
    std::optional<int> default_answer;
    std::vector<Failure> failures;
    std::vector<std::wstring> commands;
    std::vector<EventStep> events;
    std::vector<PageScript> pages;
    std::optional<CamChoice> cam;
    std::optional<ViewerChoice> viewer;
    // Of the file Load read, with its trailing backslash: relative paths start there. Empty for
    // a parsed text.
    std::wstring folder;
};

}  // namespace vrp::sim
