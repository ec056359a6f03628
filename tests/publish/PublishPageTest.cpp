// The publish page through the host stand-in: the controls it builds, what each run fills in,
// the save-as dialog behind the browse button, the check boxes, the handler's answers, and a
// detach that gives every host and CAM object back.
#include "addin/CBitmapHandler.h"
#include "com/Strings.h"
#include "publish/CPMPageHandler.h"
#include "sim/host/DebugOutputReader.h"
#include "support/MessageFormat.h"
#include "tests/cam/PublishCallJournal.h"
#include "tests/cam/CamTestSupport.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/ReplacedContext.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/ShellRecording.h"
#include "tests/support/UiRobot.h"
#include "ui/MainWindow.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>

namespace vrp::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string FileBytes(const std::wstring& path) {
    // Binary mode keeps the stream from translating line ends, so the bitmap and package
    // comparisons are made on the exact bytes. A file that cannot be opened comes back as an empty
    // string, the same as an empty file.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Types a path into the file name box of the save-as dialog.
UiRobot::Step Choose(const std::wstring& path) {
    // The path is captured by value because the step runs later, when the robot meets the dialog.
    // Callers pass temporaries such as JobsFolder() + L"Chosen", which are gone by then.
    return UiRobot::Inspect([path](HWND frame) {
        ::SendMessageW(frame, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(path.c_str()));
    });
}

// Nothing is connected by the fixture itself: a test first arranges the document, the CAM scenario
// and the host's refusals, then calls Connect, since the page is already built during the
// connection.
class PublishPage : public PublishFixture {
protected:
    // The part the page's tests publish, saved in a folder that exists so the dialog can open it.
    void OpenBracket() { Open(sim::DocumentSetup::Saved(1, env_.Folder().CreateFolder(L"Jobs") + L"Bracket.SLDPRT")); }
    // The path ends in a backslash, so a file name can be appended directly. It only names the
    // folder; OpenBracket is what creates it, so a test that writes or browses there calls that
    // first.
    std::wstring JobsFolder() { return env_.Folder().PathOf(L"Jobs\\"); }
};

// The host calls that make a row of the page table and place it; image is a bitmap button's file.
JournalEntries CallsThatBuild(const page::Row& row, const std::wstring& image) {
    // The journal holds arguments as text, so numbers are turned into decimal strings before they
    // can be compared.
    const std::wstring id = std::to_wstring(row.id);
    // A row without a caption is expected to pass an empty string, while a row without a tip is
    // expected as the text (null). The two are journaled differently and cannot be swapped here.
    const std::wstring caption = row.caption ? Text(row.caption) : L"";
    // A group takes a single call and has no placement or images, so its list ends here. Its
    // controls are rows of their own.
    if (row.kind == page::Kind::Group) return {{L"page/HostAddPageGroup", {id, caption, std::to_wstring(row.options)}}};
    // The receiver goes in front of the operation in the form PageJournal writes. A control
    // directly on the page is added by page/HostAddPageControl; one in group 5 is added by
    // pagegroup:5/HostAddGroupControl.
    const std::wstring added = row.group == page::kOnPage
                                   ? L"page/HostAddPageControl"
                                   : L"pagegroup:" + std::to_wstring(row.group) + L"/HostAddGroupControl";
    JournalEntries calls{{added,
                          {id, std::to_wstring(static_cast<long>(row.kind)), caption,
                           std::to_wstring(static_cast<long>(row.alignment)), std::to_wstring(row.options),
                           row.tip ? Text(row.tip) : L"(null)"}}};
    const std::wstring control = L"control:" + id + L"/";
    const page::Placement& place = row.placement;
    // The placement fields are optional, and one that is not set must cause no call at all, not a
    // call with zero. The calls are expected in this order: left, top, width, list height, integer
    // option. A change of that order in the page builder has to be made here too.
    if (place.left) calls.push_back({control + L"HostSetControlLeft", {std::to_wstring(*place.left)}});
    if (place.top) calls.push_back({control + L"HostSetControlTop", {std::to_wstring(*place.top)}});
    if (place.width) calls.push_back({control + L"HostSetControlWidth", {std::to_wstring(*place.width)}});
    if (place.list_height) calls.push_back({control + L"HostSetListboxHeight", {std::to_wstring(*place.list_height)}});
    if (place.integer_option)
        calls.push_back({control + L"HostSetControlIntegerOption", {std::to_wstring(*place.integer_option)}});
    // The one image file is expected in each of the three image arguments.
    if (row.kind == page::Kind::BitmapButton) calls.push_back({control + L"HostSetBitmapButtonImages", {image, image, image}});
    return calls;
}

// The expected journal is derived from page::Rows(), so a row added to the table is covered
// without a change here. What the table cannot tell, the names of the image files made at run
// time, is read back from the controls; their contents are compared separately further down.
TEST_F(PublishPage, BuildsItsGroupsAndControlsOnceAtConnection) {
    // No document is open and no CAM is started: the connection alone has to build the page.
    Connect();
    // The paths are copied while the controls exist. After Disconnect the controls can no longer
    // be asked, but the paths are still needed to see that the files are gone.
    const std::wstring f287 = Control(Role::AddReference)->Images().at(0);
    const std::wstring f289 = Control(Role::EditReference)->Images().at(0);
    const std::wstring f288 = Control(Role::RemoveReference)->Images().at(0);
    JournalEntries expected{{L"app/HostCreatePropertyManagerPage",
                             {Text(IDS_TITLE), std::to_wstring(page::kPageOptions), L"object", L"0"}}};
    for (const page::Row& row : page::Rows()) {
        const std::wstring image = row.kind == page::Kind::BitmapButton ? Control(row.role)->Images().at(0) : L"";
        const JournalEntries calls = CallsThatBuild(row, image);
        expected.insert(expected.end(), calls.begin(), calls.end());
    }
    // PageJournal starts at the creation of the page and drops the calls made on other objects, so
    // the rest of what the add-in does while connecting does not disturb the comparison.
    EXPECT_THAT(PageJournal(), JournalIs(expected));

    // Each button shows its own bitmap, from the language library.
    {
        // The test calls the bitmap handler directly, outside any command of the add-in, so it has
        // to open the resource scope itself and keep it open while the bitmaps are read.
        ResourceLibraryScope scope;
        ComPtr<CBitmapHandler> bitmaps = Make<CBitmapHandler>();
        for (const auto& [file, id] : {std::pair{f287, IDB_PAGE_ADD}, {f289, IDB_PAGE_EDIT}, {f288, IDB_PAGE_REMOVE}}) {
            UniqueBstr reference;
            ASSERT_EQ(bitmaps->CreateBitmapFileFromResource(id, reference.put()), S_OK);
            // The contents are compared and not the names, because the handler writes a file of
            // its own for the same resource. Two buttons with swapped bitmaps would fail here.
            EXPECT_EQ(FileBytes(file), FileBytes(ToWstring(reference.get()))) << id;
        }
        bitmaps->Dispose();
    }
    Disconnect();
    for (const std::wstring& file : {f287, f289, f288})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file))) << "image files go with the page";
}

// A host that refuses a group: the add-in does not ask for the group's controls, builds the rest
// of the page and fills what there is when the command shows it.
TEST_F(PublishPage, AGroupTheHostRefusesLeavesOutItsControlsAndTheRestWorks) {
    // The path is only turned into text in this test. Nothing is published, so the folder does not
    // have to exist.
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    StartCam();
    // The refusal is armed before Connect, because that is when the groups are asked for. Armed
    // later, it would meet no call.
    host_.FailCall(L"HostAddPageGroup", E_FAIL, 1);  // the first group: the output file's
    Connect();
    std::vector<std::wstring> built, expected;
    for (const JournalEntry& entry : PageJournal())
        if (entry.op.ends_with(L"/HostAddGroupControl") || entry.op.ends_with(L"/HostAddPageControl"))
            built.push_back(entry.args.at(0));
    // Group rows are left out because only controls were collected, and so are the controls whose
    // group is the refused one. Comparing the vectors also checks the order of the remaining
    // controls and that none is added twice.
    for (const page::Row& row : page::Rows())
        if (row.kind != page::Kind::Group && row.group != page::IdOf(Role::OutputGroup))
            expected.push_back(std::to_wstring(row.id));
    EXPECT_EQ(built, expected);

    ASSERT_EQ(Publish(), 1);
    EXPECT_TRUE(Page()->Shown());
    // The control does not exist, so Control gives null. OutputText() must not be used in this
    // test, as it goes through that pointer.
    EXPECT_EQ(Control(Role::OutputFile), nullptr);
    EXPECT_EQ(LabelText(Role::ControllerLabel), L"( Fanuc 0i.ctl )");
    EXPECT_EQ(Control(Role::ControllerCheck)->Checked(), true);
}

// Placements the host refuses leave a page that works; each refusal reaches the developer trace.
TEST_F(PublishPage, RefusedPlacementsAreTracedAndThePageStillWorks) {
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    StartCam();
    // Each failure hits only the first call of its operation, so one trace line per refusal is
    // expected, in the order of the calls: 0x80070005 is E_ACCESSDENIED and 0x80004005 is E_FAIL.
    host_.FailCall(L"HostSetControlLeft", E_ACCESSDENIED, 1);
    host_.FailCall(L"HostSetListboxHeight", E_FAIL, 1);
    // The reader has to exist before Connect, since the refused calls are made and traced during
    // the connection.
    sim::DebugOutputReader debugger;
    Connect();
    EXPECT_THAT(debugger.Take(), ElementsAre(L"VerranoPublisher: HostSetControlLeft failed (0x80070005)",
                                             L"VerranoPublisher: HostSetListboxHeight failed (0x80004005)"));

    ASSERT_EQ(Publish(), 1);
    EXPECT_TRUE(Page()->Shown());
    EXPECT_EQ(LabelText(Role::ControllerLabel), L"( Fanuc 0i.ctl )");
    EXPECT_THAT(debugger.Take(), IsEmpty()) << "the normal road sends nothing";
}

TEST_F(PublishPage, DefaultOutputPathFromTheDocumentAndTheMachine) {
    using camsim::CamFailureKind;
    // The expected path is the document's folder, its name without the extension, a hyphen with
    // the machine's label, and .txvrpkg. For D:\Jobs.old\Part and the machine Mill 1 that gives
    // D:\Jobs.old\Part-Mill 1.txvrpkg: the dot in the folder is not taken for the start of an
    // extension. Without a usable machine name the hyphen goes too.
    struct Case {
        const char* name;
        sim::DocumentSetup document;
        std::function<void(camsim::CamScenario&)> arrange;
        std::wstring expected;
        bool logs_no_machine;
        std::wstring working_folder = {};  // the host's, for a part never saved; empty: the host's default
    } cases[] = {
        {"saved part", sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"), {}, L"D:\\Jobs\\Bracket-Mill 1.txvrpkg",
         false},
        // Only the file's own name loses its extension: the package stays in the part's folder.
        {"no extension, a dot in the folder", sim::DocumentSetup::Saved(1, L"D:\\Jobs.old\\Part"), {},
         L"D:\\Jobs.old\\Part-Mill 1.txvrpkg", false},
        {"never saved, a dot in the working folder", sim::DocumentSetup::Unsaved(1, L"Part1"), {},
         L"C:\\hp\\Jobs.2024\\Part1-Mill 1.txvrpkg", false, L"C:\\hp\\Jobs.2024\\"},
        {"an extension and a dot in the folder", sim::DocumentSetup::Saved(1, L"D:\\Jobs.old\\Bracket.SLDPRT"), {},
         L"D:\\Jobs.old\\Bracket-Mill 1.txvrpkg", false},
        {"never saved", sim::DocumentSetup::Unsaved(1, L"Part7"), {},
         L"C:\\Users\\Public\\Documents\\Part7-Mill 1.txvrpkg", false},
        {"no machine name", sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"),
         [](camsim::CamScenario& s) { s.failures.push_back({L"CamGetMachineName", 0, CamFailureKind::Hresult, E_FAIL}); },
         L"D:\\Jobs\\Bracket.txvrpkg", true},
        {"an empty machine name", sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"),
         [](camsim::CamScenario& s) { s.machine.name.clear(); }, L"D:\\Jobs\\Bracket.txvrpkg", true},
    };
    // The machine's name is a label in the file name: whatever it holds, the package stays a
    // file in the document's folder.
    const struct {
        // Path separators, the other characters Windows forbids in file names and control
        // characters each become one underscore, and dots and spaces at both ends are dropped. So
        // ..\..\..\windows\evil gives _.._.._windows_evil: the first two dots are trimmed, the
        // inner ones stay but no longer form a path. A name of only dots or spaces leaves nothing
        // and counts as no name.
        std::wstring machine;
        std::wstring label;  // empty: no name at all
    } machine_names[] = {
        {L"..\\..\\..\\windows\\evil", L"_.._.._windows_evil"},
        {L"DMU 50/5-axis", L"DMU 50_5-axis"},
        {L"a: <b>", L"a_ _b_"},
        {L"C:\\Mill", L"C__Mill"},
        {L"\"*?|\"", L"_____"},
        {L"tab\there\x01", L"tab_here_"},
        {L" . Mill 3. . ", L"Mill 3"},
        {L"..", L""},
        {L" ", L""},
    };
    // The machine names become cases of the same kind, so they go through the same loop with the
    // same part. Only the machine's name, the expected path and the log expectation differ.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const auto& name : machine_names) {
        all.push_back({"machine name", sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"),
                       [machine = name.machine](camsim::CamScenario& s) { s.machine.name = machine; },
                       L"D:\\Jobs\\Bracket" + (name.label.empty() ? L"" : L"-" + name.label) + L".txvrpkg",
                       name.label.empty()});
    }
    for (const Case& c : all) {
        // The cases made from machine names share one case name, so the expected path is added to
        // the trace to tell which of them failed.
        SCOPED_TRACE(testing::Message() << c.name << ": " << testing::PrintToString(c.expected));
        // The folder is set for each case, also where the default is meant. Otherwise the folder
        // of the never-saved part with its own working folder would stay in force for the cases
        // after it.
        host_.SetWorkingDirectory(c.working_folder.empty() ? L"C:\\Users\\Public\\Documents\\" : c.working_folder);
        sim::HostDocument* document = Open(c.document);
        camsim::CamScenario scenario = camsim::DefaultCamScenario();
        if (c.arrange) c.arrange(scenario);
        StartCam(scenario);
        Connect();
        // The lines logged while connecting are thrown away, so the count below covers the Publish
        // command alone.
        log_.Take();
        ASSERT_EQ(Publish(), 1);
        EXPECT_EQ(OutputText(), c.expected);
        const auto lines = log_.Take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Could not get Machine name"), c.logs_no_machine ? 1 : 0);
        Disconnect();
        // Most of the cases open a part named Bracket. Each takes its document out of the host
        // again, so the next one does not find two of that name.
        host_.RemoveDocument(document);
    }
}

TEST_F(PublishPage, LabelsShowTheControllerAndTheTemplate) {
    const wchar_t* const quarrow_setup_sheet = L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet";
    struct Case {
        const char* name;
        // The registry is handed in beside the scenario because the template has two sources: the
        // CAM application, or the saved settings when the CAM has no style sheet method. An empty
        // function leaves both at their defaults.
        std::function<void(camsim::CamScenario&, RegistrySandbox&)> arrange;
        std::wstring controller;
        std::wstring template_text;
    } cases[] = {
        {"from the CAM application", {}, L"( Fanuc 0i.ctl )", L"( Standard )"},
        {"empty names from the CAM application",
         [](camsim::CamScenario& s, RegistrySandbox&) {
             // The calls succeed here and return empty strings. That reads as texts 283 and 284,
             // which is a different outcome from a call that fails: a failed read shows the text
             // for an unreadable value instead.
             s.machine.controller_path.clear();
             s.template_name.clear();
         },
         L"( " + Text(283) + L" )", L"( " + Text(284) + L" )"},
        {"no template in the registry", [](camsim::CamScenario& s, RegistrySandbox&) { s.has_style_sheet_method = false; },
         L"( Fanuc 0i.ctl )", L"( " + Text(284) + L" \n " + Text(248) + L" )"},
        {"template from the registry",
         [&](camsim::CamScenario& s, RegistrySandbox& registry) {
             // Without the method the template comes from the registry. The stored value Shop is
             // shown as Shop.xsl, with text 248 on a second line of the label.
             s.has_style_sheet_method = false;
             // The value stays in the sandbox for the rest of the test, as the loop does not
             // remove it. This case therefore has to come after the one that expects no template
             // in the registry.
             registry.SetString(HKEY_CURRENT_USER, quarrow_setup_sheet, L"MillTemplateBeingUsed", L"Shop");
         },
         L"( Fanuc 0i.ctl )", L"( Shop.xsl \n " + Text(248) + L" )"},
    };
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camsim::CamScenario scenario = camsim::DefaultCamScenario();
        if (c.arrange) c.arrange(scenario, registry_);
        StartCam(scenario);
        Connect();
        ASSERT_EQ(Publish(), 1);
        EXPECT_EQ(LabelText(Role::ControllerLabel), c.controller);
        EXPECT_EQ(LabelText(Role::TemplateLabel), c.template_text);
        Disconnect();
    }
}

TEST_F(PublishPage, EachRunResetsTheFieldsAndKeepsTheChoices) {
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    StartCam();
    Connect();
    ASSERT_EQ(Publish(), 1);
    EXPECT_EQ(Control(Role::ControllerCheck)->Checked(), true);
    EXPECT_EQ(Control(Role::TemplateCheck)->Checked(), true);

    // Toggling changes the choices only; the labels keep their text.
    const std::wstring controller = LabelText(Role::ControllerLabel), template_text = LabelText(Role::TemplateLabel);
    // Cleared so that the empty journal checked below proves that a toggle makes no host call: it
    // only changes the session's options.
    host_.ClearJournal();
    EXPECT_EQ(Page()->ToggleCheckbox(IdOf(Role::ControllerCheck), false), S_OK);
    EXPECT_EQ(Page()->ToggleCheckbox(3, true), S_OK) << "other ids do nothing";
    EXPECT_EQ(Owner()->Session().Options().include_controller, false);
    EXPECT_EQ(Owner()->Session().Options().include_template, true);
    EXPECT_TRUE(host_.Journal().empty());
    EXPECT_EQ(LabelText(Role::ControllerLabel), controller);
    EXPECT_EQ(LabelText(Role::TemplateLabel), template_text);
    // This stands for the user typing a path of their own. The next run must replace it with the
    // default path, unlike the check box choices, which stay.
    Control(Role::OutputFile)->UserSetsText(L"C:\\Elsewhere\\typed.txvrpkg");

    host_.ClearJournal();
    ASSERT_EQ(Publish(), 1);
    EXPECT_EQ(OutputText(), L"D:\\Jobs\\Bracket-Mill 1.txvrpkg");
    EXPECT_EQ(Control(Role::ControllerCheck)->Checked(), false) << "a choice lasts into the next run";
    EXPECT_EQ(Control(Role::TemplateCheck)->Checked(), true);
    // The order matters: the list is emptied and the fields, boxes and labels are filled before
    // the page is shown, so the user never sees values of the last run. The false state belongs to
    // the controller box, the only choice turned off above.
    EXPECT_THAT(host_.Journal(), JournalContainsInOrder({{L"HostListboxDeleteItem", {L"0"}},
                                                         {L"HostSetTextboxText", {L"D:\\Jobs\\Bracket-Mill 1.txvrpkg"}},
                                                         {L"HostPageOperationWithZero", {L"0"}},
                                                         {L"HostSetCheckboxState", {L"true"}},
                                                         {L"HostSetCheckboxState", {L"false"}},
                                                         {L"HostSetLabelCaption", {controller}},
                                                         {L"HostSetLabelCaption", {template_text}},
                                                         {L"HostShowPage", {}}}));
}

// Each check box of the page table sets its own option of the CAM publish call and no other.
TEST_F(PublishPage, EachCheckBoxReachesItsOwnOptionOfTheCamPublishCall) {
    struct Case {
        std::wstring name;
        std::vector<std::pair<long, bool>> toggles;  // control, checked
        PublishOptions sent;
    };
    // The options start with each box on. The row without toggles checks that, and it is the base
    // from which the other rows differ.
    std::vector<Case> rows = {{L"every box as it starts", {}, PublishOptions{}}};
    Case all_off{L"every box off", {}, PublishOptions{}};
    for (const page::Row& row : page::Rows()) {
        // The option is a pointer to a member of PublishOptions and is null for rows that are not
        // such a check box. Applied with .* it selects the one field the row controls, so a new
        // box in the table gets its cases here by itself.
        if (!row.option) continue;
        PublishOptions off;
        off.*row.option = false;
        all_off.toggles.push_back({row.id, false});
        all_off.sent.*row.option = false;
        // Only the field of this row differs from the defaults in what the CAM should receive. A
        // box wired to another box's option would send the wrong field as off and fail the
        // comparison.
        rows.push_back({std::wstring(row.name) + L" off", {{row.id, false}}, off});
        rows.push_back({std::wstring(row.name) + L" off and on again", {{row.id, false}, {row.id, true}}, {}});
    }
    rows.push_back(all_off);
    OpenBracket();
    const std::wstring output = JobsFolder() + L"Bracket-Mill 1.txvrpkg";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The choices last from one run to the next on the same page owner, so each row gets a
        // fresh add-in and a fresh CAM. Otherwise a box turned off in one row would still be off
        // in the next.
        StartCam();
        Connect();
        ASSERT_EQ(Publish(), 1);
        for (const auto& [control, checked] : row.toggles) EXPECT_EQ(Page()->ToggleCheckbox(control, checked), S_OK);
        // Filling the page has already called the CAM. Clearing here leaves only the calls that
        // the Publish button causes.
        cam_->ClearJournal();
        {
            UiRobot robot;
            robot.Answer(IDNO);  // no viewer: show the folder? No.
            EXPECT_EQ(Page()->PressButton(IdOf(Role::Publish)), S_OK);
            EXPECT_EQ(robot.Boxes().size(), 1u);
        }
        JournalEntries published;
        for (const JournalEntry& call : cam_->Journal())
            if (call.op == L"PublishVerranoFileRef") published.push_back(call);
        ASSERT_EQ(published.size(), 1u);
        // VT_EMPTY is what the reference files argument holds when the list is empty. With one
        // file it holds a list, as the reference file test below shows.
        EXPECT_EQ(published[0], test::PublishVerranoFileRefEntry(output, row.sent, L"VT_EMPTY"));
        Disconnect();
        // The deletion does two jobs. It fails if no package was written, and it clears the path
        // for the next row: a file left there would bring up the overwrite question, a second box
        // that this robot has no answer for.
        ASSERT_TRUE(::DeleteFileW(output.c_str())) << "the package was written";
    }
}

// A CAM application that cannot read the controller or the template it names refuses the
// publish with its code; the user reads what it means and no package is left behind. Left out
// of the package, the missing file does not matter.
TEST_F(PublishPage, AControllerOrTemplateTheCamCannotReadIsReportedAndNoPackageIsWritten) {
    const struct {
        const char* name;
        bool controller_there, template_there;
        std::optional<long> unticked;
        UINT box;  // 0: the package is written
    } rows[] = {
        {"controller missing", false, true, std::nullopt, 233},
        {"template missing", true, false, std::nullopt, 234},
        {"template missing and left out", true, false, IdOf(Role::TemplateCheck), 0},
    };
    OpenBracket();
    const std::wstring output = JobsFolder() + L"Bracket-Mill 1.txvrpkg";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The scenario starts with both files on disk, and then the path of one is pointed at a
        // name that was never written. The CAM still names a file, so the label has a value, but
        // the file cannot be read when it is packed.
        camsim::CamScenario scenario = PackableCamScenario();
        if (!row.controller_there) scenario.machine.controller_path = env_.Folder().PathOf(L"Cam\\gone.ctl");
        if (!row.template_there) scenario.template_path = env_.Folder().PathOf(L"Cam\\gone.xsl");
        StartCam(scenario);
        Connect();
        ASSERT_EQ(Publish(), 1);
        if (row.unticked) {
            EXPECT_EQ(Page()->ToggleCheckbox(*row.unticked, false), S_OK);
        }
        {
            UiRobot robot;
            // Exactly one box comes up in either outcome, but it takes a different button: OK on
            // the error, No on the question after a successful publish.
            robot.Answer(row.box ? IDOK : IDNO);  // the error's OK, or no viewer: show the folder? No.
            EXPECT_EQ(Page()->PressButton(IdOf(Role::Publish)), S_OK);
            ASSERT_EQ(robot.Boxes().size(), 1u);
            if (row.box) {
                EXPECT_EQ(robot.Boxes()[0].text, Text(row.box));
            }
        }
        Disconnect();
        // DeleteFileW succeeds only if the file is there, so its result tells whether a package
        // was written, and a package from a good row is removed in the same step.
        EXPECT_EQ(::DeleteFileW(output.c_str()) != FALSE, row.box == 0) << "a package only without an error";
    }
}

// A controller or template the CAM application could not tell is not "none": the page says it
// could not be read, its box is unticked for the run, and the package goes out without it (the
// CAM would pack it under a ticked box while the page named nothing). The user's choice comes
// back with the next run that reads the value.
TEST_F(PublishPage, AControllerOrTemplateThatCannotBeReadIsNeitherNoneNorPacked) {
    using camsim::CamFailureKind;
    const struct {
        const char* name;
        // The number 1 in a failure means that the first call of that operation fails and later
        // ones succeed. That is why the second run can read the value. A refused interface has no
        // such count and stays refused, so its row is not marked as first run only.
        std::vector<camsim::CamFailure> failures;
        std::vector<std::wstring> refused;
        bool controller_unread, template_unread;  // the other label reads as usual
        bool first_run_only;                      // the CAM answers the next run
        bool has_style_sheet_method = true;       // false: the template comes from the saved settings
    } rows[] = {
        {"controller path: a failed call", {{L"CamGetControllerPath", 1, CamFailureKind::Hresult, E_FAIL}}, {}, true,
         false, true},
        {"controller path: no string", {{L"CamGetControllerPath", 1, CamFailureKind::NoObject}}, {}, true, false, true},
        {"machine type: none given", {{L"CamGetMachineType", 1, CamFailureKind::NoObject}}, {}, true, false, true},
        {"machine without its facet", {}, {L"ITXMillMachine"}, true, false, false},
        {"template: a failed call", {{L"GetStyleSheetNameAndPath", 1, CamFailureKind::Hresult, E_FAIL}}, {}, false,
         true, true},
        {"template: no strings", {{L"GetStyleSheetNameAndPath", 1, CamFailureKind::NoObject}}, {}, false, true, true},
        // The saved settings keep a template per machine type: without the type they name none.
        {"machine type: none given, template from the settings", {{L"CamGetMachineType", 1, CamFailureKind::NoObject}},
         {}, true, true, true, false},
    };
    OpenBracket();
    const std::wstring unreadable = L"( " + Text(IDS_PAGE_VALUE_UNREADABLE) + L" )";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The package is really written and then opened, so the controller and the template must
        // exist on disk. With the plain default scenario the CAM would refuse to pack them.
        camsim::CamScenario scenario = PackableCamScenario();
        scenario.failures = row.failures;
        scenario.refused_interfaces = row.refused;
        scenario.has_style_sheet_method = row.has_style_sheet_method;
        StartCam(scenario);
        Connect();
        ASSERT_EQ(Publish(), 1);
        ASSERT_TRUE(Page()->Shown());
        // The path is read from the page because the machine's name is part of it only where the
        // machine could be read, so the file is not called the same in each row.
        const std::wstring output = OutputText();  // without a machine type, without its name
        EXPECT_EQ(LabelText(Role::ControllerLabel), row.controller_unread ? unreadable : L"( Fanuc 0i.ctl )");
        // The text ( Standard ) is the CAM's own answer. A template from the saved settings would
        // read differently, so where the CAM lacks the method only the unreadable text is
        // compared.
        if (row.template_unread || row.has_style_sheet_method) {
            EXPECT_EQ(LabelText(Role::TemplateLabel), row.template_unread ? unreadable : L"( Standard )");
        }
        // The boxes have to agree with the labels: a value shown as unreadable starts unticked,
        // the other one stays ticked. The contents of the package below confirm that the publish
        // followed the boxes.
        EXPECT_EQ(Control(Role::ControllerCheck)->Checked(), !row.controller_unread);
        EXPECT_EQ(Control(Role::TemplateCheck)->Checked(), !row.template_unread);
        {
            UiRobot robot;
            robot.Answer(IDNO);  // no viewer: show the folder? No.
            EXPECT_EQ(Page()->PressButton(IdOf(Role::Publish)), S_OK);
            EXPECT_EQ(robot.Boxes().size(), 1u);
        }
        std::string error;
        std::vector<std::string> members;
        for (const auto& member : camtest::ReadZip(camtest::ReadFileBytes(output), error)) members.push_back(member.name);
        EXPECT_EQ(error, "");
        EXPECT_EQ(std::count(members.begin(), members.end(), "controller/Fanuc 0i.ctl"), row.controller_unread ? 0 : 1);
        EXPECT_EQ(std::count(members.begin(), members.end(), "template/Standard.xsl"), row.template_unread ? 0 : 1);
        ASSERT_TRUE(::DeleteFileW(output.c_str()));

        // The next run reads the values: the boxes are ticked again, as the user left them.
        if (!row.first_run_only) {
            // The refusal belongs to the CAM scenario and would meet the second run as well, so
            // there is no recovery to check for this row.
            Disconnect();
            continue;
        }
        ASSERT_EQ(Publish(), 1);
        EXPECT_EQ(LabelText(Role::ControllerLabel), L"( Fanuc 0i.ctl )");
        // Only the unreadable text is ruled out, because the rows read the template from different
        // sources. In the settings row the type is known again, but the settings hold no template,
        // so the label is not ( Standard ) there.
        EXPECT_NE(LabelText(Role::TemplateLabel), unreadable);
        // The page unticked the box in the first run, not the user. The tick comes back only if
        // that hold was kept apart from the user's choice; stored as the choice, it would leave
        // the box off from then on.
        EXPECT_EQ(Control(Role::ControllerCheck)->Checked(), true);
        EXPECT_EQ(Control(Role::TemplateCheck)->Checked(), true);
        Disconnect();
    }
}

// The user may still tick the box of a value that could not be read: the package then holds
// what the CAM application packs, as the tick asks.
TEST_F(PublishPage, ABoxHeldBackForAnUnreadableValueIsTheUsersToTick) {
    OpenBracket();
    camsim::CamScenario scenario = PackableCamScenario();
    scenario.failures = {{L"CamGetControllerPath", 1, camsim::CamFailureKind::Hresult, E_FAIL}};
    StartCam(scenario);
    Connect();
    ASSERT_EQ(Publish(), 1);
    // This has to hold before the toggle below means anything: a box that was never held back
    // would be ticked anyway.
    ASSERT_EQ(Control(Role::ControllerCheck)->Checked(), false);
    EXPECT_EQ(Page()->ToggleCheckbox(IdOf(Role::ControllerCheck), true), S_OK);
    cam_->ClearJournal();
    {
        UiRobot robot;
        robot.Answer(IDNO);
        EXPECT_EQ(Page()->PressButton(IdOf(Role::Publish)), S_OK);
    }
    JournalEntries published;
    for (const JournalEntry& call : cam_->Journal())
        if (call.op == L"PublishVerranoFileRef") published.push_back(call);
    ASSERT_EQ(published.size(), 1u);
    // Flags are journaled as VARIANT_BOOL numbers, so -1 is a ticked box and 0 an unticked one.
    // Argument 2 is the controller, argument 3 the template.
    EXPECT_EQ(published[0].args.at(2), L"-1") << "the controller is asked for";
    ::DeleteFileW((JobsFolder() + L"Bracket-Mill 1.txvrpkg").c_str());
}

// A CAM application that is gone or broke down while the page is filled stopped responding, as
// everywhere else in the publish: no page of placeholders.
TEST_F(PublishPage, ACamThatStopsRespondingWhileThePageIsFilledShowsNoPage) {
    using camsim::CamFailureKind;
    constexpr HRESULT kGone = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
    // The codes decide what happens. E_FAIL from the same calls still shows the page with an
    // unreadable value, as the test above expects, while these RPC codes mean that the server is
    // gone or broken, and the run ends with a box.
    const struct {
        const char* name;
        camsim::CamFailure failure;
        const char* logged;
    } rows[] = {
        {"controller path, server gone", {L"CamGetControllerPath", 1, CamFailureKind::Hresult, kGone}, "0x800706BA"},
        {"controller path, server fault", {L"CamGetControllerPath", 1, CamFailureKind::Hresult, RPC_E_SERVERFAULT},
         "0x80010105"},
        {"template, server gone", {L"GetStyleSheetNameAndPath", 1, CamFailureKind::Hresult, kGone}, "0x800706BA"},
        {"template, server fault", {L"GetStyleSheetNameAndPath", 1, CamFailureKind::Hresult, RPC_E_SERVERFAULT},
         "0x80010105"},
        {"machine name, call failed",
         {L"CamGetMachineName", 1, CamFailureKind::Hresult, HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)}, "0x800706BE"},
        // Every walk step fails without a status the page sees; one more call tells a dead server.
        {"document kind, server gone", {L"CamGetDocumentKind", 0, CamFailureKind::Hresult, kGone}, "0x800706BA"},
    };
    OpenBracket();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        camsim::CamScenario scenario = PackableCamScenario();
        scenario.failures = {row.failure};
        StartCam(scenario);
        Connect();
        log_.Take();
        {
            UiRobot robot;
            robot.Answer(IDOK);
            Publish();
            ASSERT_EQ(robot.Boxes().size(), 1u);
            EXPECT_EQ(robot.Boxes()[0].text, Text(IDS_ERR_CAM_NOT_RESPONDING));
        }
        // The page has existed since the connection, so it is the count of showings, not a missing
        // page, that tells that the run stopped before showing it.
        EXPECT_EQ(Page()->ShowCount(), 0);
        EXPECT_THAT(log_.Take(), Contains(std::string("CAM application stopped responding, HRESULT ") + row.logged));
        Disconnect();
    }
}

// Adds a main window that is declared to the add-in, so a dialog's owner can be checked against a
// known window, and a step that reads what the save-as dialog starts with.
class PublishPageBrowse : public PublishPage {
protected:
    void SetUp() override {
        // The base goes first: it initializes COM on this thread and records the reference counts
        // that the teardown compares with, before the window is made.
        PublishPage::SetUp();
        context_.Ui().declared_main_window = host_.CreateMainWindow();
    }

    // As a member it is in place before SetUp runs and goes away after TearDown, so the declared
    // window belongs to one test only.
    test::ReplacedContext context_;

    struct Seen {
        std::wstring file_name, folder, filter;
    };
    // The result is filled in through the reference while the dialog is up, so the caller's Seen
    // has to outlive the robot's run. The step has to come before Choose, which overwrites the
    // file name.
    static UiRobot::Step Look(Seen& seen) {
        return UiRobot::Inspect([&seen](HWND frame) {
            wchar_t text[MAX_PATH] = {};
            ::SendMessageW(frame, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(text));
            seen.file_name = text;
            ::SendMessageW(frame, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
            seen.folder = text;
            ::GetDlgItemTextW(frame, cmb1, text, MAX_PATH);
            // The item text of the type list is the selected entry, which is the filter's visible
            // part without its pattern.
            seen.filter = text;
        });
    }
};

TEST_F(PublishPageBrowse, TheChosenFileBecomesTheOutputAndTheNextRunResetsIt) {
    OpenBracket();
    StartCam();
    Connect();
    ASSERT_EQ(Publish(), 1);
    const std::wstring default_path = JobsFolder() + L"Bracket-Mill 1.txvrpkg";
    ASSERT_EQ(OutputText(), default_path);

    const std::wstring chosen = JobsFolder() + L"Chosen.txvrpkg";
    Seen seen;
    {
        UiRobot robot;
        // The name is typed without an extension, and the expected path has one: the dialog
        // appends the default extension.
        robot.AnswerDialog({Look(seen), Choose(JobsFolder() + L"Chosen"), {UiRobot::Press, IDOK}});
        EXPECT_EQ(Page()->PressButton(IdOf(Role::Browse)), S_OK);
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].owner, host_.MainWindow());
    }
    // The dialog starts from the path in the output field, taken apart: the file name is shown
    // without .txvrpkg, and the folder is read back without its last backslash, so one is added
    // for the comparison.
    EXPECT_EQ(seen.file_name, L"Bracket-Mill 1");
    EXPECT_EQ(seen.folder + L"\\", JobsFolder());
    EXPECT_EQ(seen.filter, L"Verrano File (*.txvrpkg)");
    EXPECT_EQ(OutputText(), chosen);
    EXPECT_EQ(Owner()->Session().LastBrowsedPath(), chosen);

    ASSERT_EQ(Publish(), 1);
    EXPECT_EQ(OutputText(), default_path);
    EXPECT_EQ(Owner()->Session().LastBrowsedPath(), chosen) << "the browsed path is never cleared";
}

// The save-as dialog itself asks before it takes a file that exists, in a box it owns: Yes takes
// the file as the output, No leaves the dialog open.
TEST_F(PublishPageBrowse, AFileThatExistsIsOnlyTakenAfterTheDialogAskedAboutIt) {
    OpenBracket();
    const std::wstring existing = env_.Folder().WriteFile(L"Jobs\\Existing.txvrpkg", "earlier");
    StartCam();
    Connect();
    ASSERT_EQ(Publish(), 1);
    const std::wstring default_path = OutputText();
    // No comes first on purpose. It expects the default path and an empty browsed path, and after
    // Yes both would already hold the existing file.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No, then Cancel");
        UiRobot robot;
        // The answers are used in the order the windows come up: the save-as dialog, the question
        // over it and, after No, the dialog once more.
        robot.AnswerDialog({Choose(existing), {UiRobot::Press, IDOK}});
        robot.Answer(answer);
        if (answer == IDNO) robot.Answer(IDCANCEL);  // the dialog is still open
        EXPECT_EQ(Page()->PressButton(IdOf(Role::Browse)), S_OK);
        // The dialog that is cancelled after No is the same window as before and is not counted
        // again, so both runs end with two boxes although the first needs three answers.
        ASSERT_EQ(robot.Boxes().size(), 2u);
        const Box& question = robot.Boxes()[1];
        EXPECT_TRUE(question.message_box);
        std::vector<int> buttons;
        for (const BoxButton& button : question.buttons) buttons.push_back(button.id);
        EXPECT_EQ(buttons, (std::vector<int>{IDYES, IDNO})) << "the system's overwrite question";
        EXPECT_EQ(question.owner, robot.Boxes()[0].window) << "the dialog owns its question";
        EXPECT_EQ(OutputText(), answer == IDYES ? existing : default_path);
        EXPECT_EQ(Owner()->Session().LastBrowsedPath(), answer == IDYES ? existing : L"");
    }
    // Yes only puts the path into the output field. The earlier contents are still there until a
    // publish replaces them.
    EXPECT_EQ(FileBytes(existing), "earlier") << "choosing is not writing";
}

TEST_F(PublishPageBrowse, CancelChangesNothingAndWithoutAnyWindowTheDialogOpensUnowned) {
    OpenBracket();
    StartCam();
    Connect();
    ASSERT_EQ(Publish(), 1);
    const std::wstring default_path = OutputText();
    {
        UiRobot robot;
        // A cancel must leave both the output text and the browsed path alone. The path is still
        // empty here because no file has been chosen before.
        robot.Answer(IDCANCEL);
        EXPECT_EQ(Page()->PressButton(IdOf(Role::Browse)), S_OK);
        EXPECT_EQ(robot.Boxes().size(), 1u);
    }
    EXPECT_EQ(OutputText(), default_path);
    EXPECT_EQ(Owner()->Session().LastBrowsedPath(), L"");

    // Nothing declared and no window of this process shown: there is nothing to own the dialog,
    // and the button still does what it says (it used to do nothing at all).
    context_.Ui().declared_main_window = nullptr;
    ::ShowWindow(host_.MainWindow(), SW_HIDE);
    const std::wstring chosen = JobsFolder() + L"Unowned.txvrpkg";
    {
        UiRobot robot;
        robot.AnswerDialog({Choose(chosen), {UiRobot::Press, IDOK}});
        EXPECT_EQ(Page()->PressButton(IdOf(Role::Browse)), S_OK);
        ASSERT_EQ(robot.Boxes().size(), 1u);
        // The add-in found no window to use, so the dialog has no owner. It must still open and
        // return the chosen file, which the checks below confirm.
        EXPECT_EQ(robot.Boxes()[0].owner, nullptr);
    }
    EXPECT_EQ(OutputText(), chosen);
    EXPECT_EQ(Owner()->Session().LastBrowsedPath(), chosen);
}

// Add through the page's button: the reference-file dialog, its browse through the save-as
// dialog, then accept.
void AddThroughTheDialog(UiRobot& robot, const std::wstring& file) {
    // Queues three answers for one press of Add: Browse in the reference dialog, the save-as
    // dialog that opens over it, and then the reference dialog again, which is accepted. It
    // presses nothing itself, so the caller presses Add once for each call, in the same order as
    // the calls.
    robot.AnswerDialog({{UiRobot::Press, IDC_REF_BROWSE}});
    robot.AnswerDialog({Choose(file), {UiRobot::Press, IDOK}});
    robot.AnswerDialog({{UiRobot::Press, IDC_REF_ACCEPT}});
}

TEST_F(PublishPageBrowse, TheButtonsReachTheReferenceFilesAndThePublishAndEachRunStartsEmpty) {
    OpenBracket();
    // Both files already exist, and the queued answers leave no place for a question about it:
    // browsing for a reference file does not ask about overwriting.
    const std::wstring first = env_.Folder().WriteFile(L"Jobs\\Drawing.pdf", "drawing");
    const std::wstring second = env_.Folder().WriteFile(L"Jobs\\Notes.txt", "notes");
    StartCam();
    Connect();
    ASSERT_EQ(Publish(), 1);
    {
        UiRobot robot;
        AddThroughTheDialog(robot, first);
        AddThroughTheDialog(robot, second);
        EXPECT_EQ(Page()->PressButton(IdOf(Role::AddReference)), S_OK);
        EXPECT_EQ(Page()->PressButton(IdOf(Role::AddReference)), S_OK);
    }
    EXPECT_EQ(Control(Role::ReferenceList)->Items(), (std::vector<std::wstring>{first, second}));
    // The handler leaves the selection notice to the host, hence E_NOTIMPL, but the list still has
    // item 0 selected, and that is the entry the Remove button takes.
    EXPECT_EQ(Page()->SelectListboxItem(IdOf(Role::ReferenceList), 0), E_NOTIMPL);
    EXPECT_EQ(Page()->PressButton(IdOf(Role::RemoveReference)), S_OK);
    EXPECT_EQ(Control(Role::ReferenceList)->Items(), (std::vector<std::wstring>{second}));
    // The session's entries and the items in the list box are two separate lists that have to stay
    // in step, so both are checked after the removal.
    ASSERT_EQ(Owner()->Session().ReferenceFiles().size(), 1u);
    EXPECT_EQ(Owner()->Session().ReferenceFiles()[0].FilePath, second);

    // The next run starts with neither entries nor items; what is added then is all there is.
    ASSERT_EQ(Publish(), 1);
    EXPECT_TRUE(Owner()->Session().ReferenceFiles().empty());
    EXPECT_TRUE(Control(Role::ReferenceList)->Items().empty());
    {
        UiRobot robot;
        AddThroughTheDialog(robot, first);
        EXPECT_EQ(Page()->PressButton(IdOf(Role::AddReference)), S_OK);
    }
    EXPECT_EQ(Control(Role::ReferenceList)->Items(), (std::vector<std::wstring>{first}));

    // Publish: the CAM application gets the output path, the choices and the one file.
    EXPECT_EQ(Page()->ToggleCheckbox(IdOf(Role::ControllerCheck), false), S_OK);
    // Cleared so that the reference file calls found below are known to come from the Publish
    // button and not from adding the file.
    cam_->ClearJournal();
    {
        UiRobot robot;
        robot.Answer(IDNO);  // no viewer: show the folder? No.
        EXPECT_EQ(Page()->PressButton(IdOf(Role::Publish)), S_OK);
        ASSERT_EQ(robot.Boxes().size(), 1u);
    }
    const std::wstring output = JobsFolder() + L"Bracket-Mill 1.txvrpkg";
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(output)));
    EXPECT_EQ(Page()->LastCloseAccept(), 1);
    bool published = false;
    for (const JournalEntry& call : cam_->Journal()) {
        if (call.op != L"PublishVerranoFileRef") continue;
        published = true;
        // The count is checked first because the lines after it index into the arguments.
        ASSERT_EQ(call.args.size(), 5u);
        EXPECT_EQ(call.args[0], output);
        EXPECT_EQ(call.args[2], L"0") << "the controller choice";
        EXPECT_EQ(call.args[3], L"-1") << "the template choice";
        EXPECT_EQ(call.args[4], L"[ref1]") << "one reference file";
    }
    EXPECT_TRUE(published);
    EXPECT_THAT(cam_->Journal(), Contains(JournalEntry{L"CamRefFileSetPath", {first}}));
}

// Nothing declared: each command and page button finds the host's window by itself. Every box
// and dialog is owned by it, or by the dialog of ours that is up over it, so the host is
// disabled while any of them is up, and enabled again once they have gone.
TEST_F(PublishPage, TheHostWindowOwnsEveryBoxAndDialogAndIsDisabledUnderThem) {
    HWND host_window = host_.CreateMainWindow();
    ASSERT_TRUE(host_window);
    OpenBracket();
    // The state is set so that the command has a question to ask. Without it the Publish command
    // would show no box whose owner could be looked at.
    host_.Document(L"Bracket")->SetQueriedState(true);  // the command asks about the document
    StartCam();
    Connect();

    // The starting values are the opposite of what the checks expect: no window, a disabled box,
    // and an enabled owner and host. A step that never ran therefore fails and does not pass by
    // accident.
    struct Seen {
        HWND box = nullptr;
        HWND owner = nullptr;
        bool enabled = false;
        bool owner_enabled = true;
        bool host_enabled = true;
    };
    const auto look = [host_window](Seen& seen) {
        return UiRobot::Inspect([host_window, &seen](HWND box) {
            seen.box = box;
            seen.owner = ::GetWindow(box, GW_OWNER);
            seen.enabled = ::IsWindowEnabled(box) != FALSE;
            seen.owner_enabled = seen.owner && ::IsWindowEnabled(seen.owner);
            seen.host_enabled = ::IsWindowEnabled(host_window) != FALSE;
        });
    };
    Seen question, save_as, reference, missing, reference_again, about;
    {
        UiRobot robot;
        robot.AnswerDialog({look(question), {UiRobot::Press, IDYES}});
        ASSERT_EQ(Publish(), 1);
        EXPECT_TRUE(::IsWindowEnabled(host_window)) << "after the Publish command";

        robot.AnswerDialog({look(save_as), {UiRobot::Press, IDCANCEL}});
        EXPECT_EQ(Page()->PressButton(IdOf(Role::Browse)), S_OK);
        EXPECT_TRUE(::IsWindowEnabled(host_window)) << "after Browse";

        // Accepted without a file: the box that says so comes from inside the reference dialog.
        robot.AnswerDialog({look(reference), {UiRobot::Press, IDC_REF_ACCEPT}});
        // The reference dialog is answered twice with the box in between: accepting without a file
        // raises the box, and once that has gone the dialog is still up and has to be cancelled.
        robot.AnswerDialog({look(missing), {UiRobot::Press, IDOK}});
        robot.AnswerDialog({look(reference_again), {UiRobot::Press, IDCANCEL}});
        EXPECT_EQ(Page()->PressButton(IdOf(Role::AddReference)), S_OK);
        EXPECT_TRUE(::IsWindowEnabled(host_window)) << "after Add";

        robot.AnswerDialog({look(about), {UiRobot::Press, IDOK}});
        EXPECT_EQ(addin_->UI_TB_About(), S_OK);
        EXPECT_TRUE(::IsWindowEnabled(host_window)) << "after About";
        // Six answers were given, but the reference dialog counts once although it was answered
        // twice, which leaves five windows.
        EXPECT_EQ(robot.Boxes().size(), 5u);
    }
    const std::pair<const char*, const Seen&> owned_by_the_host[] = {
        {"the question of the Publish command", question},
        {"the save-as dialog", save_as},
        {"the reference-file dialog", reference},
        {"the About dialog", about},
    };
    for (const auto& [name, seen] : owned_by_the_host) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(seen.box);
        EXPECT_EQ(seen.owner, host_window);
        EXPECT_FALSE(seen.host_enabled);
    }
    EXPECT_EQ(missing.owner, reference.box) << "the box is modal to the dialog it came from";
    EXPECT_FALSE(missing.owner_enabled);
    EXPECT_FALSE(missing.host_enabled);
    // The same window handle shows that the dialog survived its error box and was not closed and
    // opened again.
    EXPECT_EQ(reference_again.box, reference.box);
    EXPECT_TRUE(reference_again.enabled) << "the dialog is enabled again once its box has gone";
    EXPECT_FALSE(reference_again.host_enabled) << "while the host stays disabled under the dialog";
    // No window was declared in this test. Null after the commands shows that the owner they found
    // was held only while they ran.
    EXPECT_EQ(ui::ApplicationMainWindow(), nullptr) << "the owner is the command's, not the process's";
}

// The host runs a command from the loop of a box that is up (here About, under the Publish
// command's question): its dialog is owned by the question, which it disables while it is up,
// and the host's window stays disabled when it goes, since the question is still up; the
// command's owner comes back for the question.
TEST_F(PublishPage, ACommandRunWhileABoxIsUpKeepsTheHostDisabledAndGivesTheOwnerBack) {
    HWND host_window = host_.CreateMainWindow();
    OpenBracket();
    host_.Document(L"Bracket")->SetQueriedState(true);
    StartCam();
    Connect();
    HWND question = nullptr, about_owner = nullptr, owner_after_about = nullptr;
    // These flags also start as the opposite of the expected result, so a step that did not run is
    // noticed.
    bool host_enabled_after_about = true, question_enabled_under_about = true, question_enabled_after_about = false;
    {
        UiRobot robot;
        robot.AnswerDialog({UiRobot::Inspect([&](HWND box) {
                                question = box;
                                // The call returns only when the About dialog has been answered by
                                // the second robot answer. The lines after it therefore see the
                                // moment in which About has gone while the question is still up.
                                EXPECT_EQ(addin_->UI_TB_About(), S_OK);
                                question_enabled_after_about = ::IsWindowEnabled(box) != FALSE;
                                owner_after_about = ui::ApplicationMainWindow();
                                host_enabled_after_about = ::IsWindowEnabled(host_window) != FALSE;
                            }),
                            {UiRobot::Press, IDYES}});
        // Queued before the Publish command starts, because the About dialog opens from inside the
        // first answer, where no new one could be prepared.
        robot.AnswerDialog({UiRobot::Inspect([&](HWND about) {
                                about_owner = ::GetWindow(about, GW_OWNER);
                                question_enabled_under_about = ::IsWindowEnabled(question) != FALSE;
                            }),
                            {UiRobot::Press, IDOK}});
        ASSERT_EQ(Publish(), 1);
        EXPECT_EQ(robot.Boxes().size(), 2u);
    }
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(about_owner, question) << "the modal window up owns the dialog";
    EXPECT_FALSE(question_enabled_under_about) << "the question cannot be answered under About";
    EXPECT_TRUE(question_enabled_after_about);
    EXPECT_EQ(owner_after_about, host_window);
    EXPECT_FALSE(host_enabled_after_about);
    EXPECT_TRUE(::IsWindowEnabled(host_window));
    EXPECT_EQ(ui::ApplicationMainWindow(), nullptr);
}

TEST_F(PublishPage, WhileAnAttemptAsksNeitherASecondPressNorAPublishCommandReachesIntoIt) {
    OpenBracket();
    const std::wstring default_path = JobsFolder() + L"Bracket-Mill 1.txvrpkg";
    // A marker at the default path. If the nested command refilled the page during the attempt,
    // the output would fall back to this path and the marker would be overwritten.
    const std::wstring untouched = env_.Folder().WriteFile(L"Jobs\\Bracket-Mill 1.txvrpkg", "nobody asked");
    const std::wstring asked = env_.Folder().WriteFile(L"Jobs\\Asked.txvrpkg", "asked about");
    // Makes sure that the marker lies exactly where the default output goes. Elsewhere it would
    // stay unchanged whatever the command did, and the check on its contents would prove nothing.
    ASSERT_EQ(untouched, default_path);
    StartCam();
    Connect();
    ASSERT_EQ(Publish(), 1);
    Control(Role::OutputFile)->UserSetsText(asked);
    log_.Take();

    std::wstring text_after_command;
    {
        UiRobot robot;
        // While the overwrite question is up: the Publish command once more, and Publish pressed again.
        robot.AnswerDialog({UiRobot::Inspect([&](HWND) {
                                // The nested command returns 1, just as a run that shows the page,
                                // so the result alone does not tell that it held back. The text,
                                // the show count and the log lines below do.
                                EXPECT_EQ(Publish(), 1);
                                text_after_command = OutputText();
                                EXPECT_EQ(Page()->PressButton(IdOf(Role::Publish)), S_OK);
                            }),
                            {UiRobot::Press, IDYES}});
        robot.Answer(IDNO);  // no viewer: show the folder? No.
        EXPECT_EQ(Page()->PressButton(IdOf(Role::Publish)), S_OK);
        // One overwrite question and one question after the publish. A second attempt started by
        // the nested press would have added boxes of its own.
        ASSERT_EQ(robot.Boxes().size(), 2u) << "the second press asked nothing";
        EXPECT_EQ(robot.Boxes()[0].text, FormatResourceText(Text(IDS_ASK_OVERWRITE), {asked}));
        EXPECT_EQ(robot.Boxes()[1].text, FormatResourceText(Text(IDS_ASK_OPEN_RESULT), {asked}));
    }
    EXPECT_EQ(text_after_command, asked) << "the command left the page as the user filled it";
    EXPECT_EQ(Page()->ShowCount(), 1);
    EXPECT_EQ(FileBytes(untouched), "nobody asked");
    EXPECT_NE(FileBytes(asked), "asked about") << "the package replaced the file asked about";
    EXPECT_EQ(Page()->LastCloseAccept(), 1);
    const std::vector<std::string> lines = log_.Take();
    // The nested press is turned away before it logs, so the line appears once for two presses.
    // The page's showing was logged before the log was emptied, so its count must be zero.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Publish button clicked"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Showing Publish dialog"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Succeesfully Published"), 1);

    // Once the attempt is over, the command refills and shows the page again.
    ASSERT_EQ(Publish(), 1);
    EXPECT_EQ(Page()->ShowCount(), 2);
    EXPECT_EQ(OutputText(), default_path);
}

TEST_F(PublishPage, TheActiveDocumentsOwnFileIsRefusedAsTheOutputAndThePageStaysOpen) {
    OpenBracket();
    const std::wstring part = env_.Folder().WriteFile(L"Jobs\\Bracket.SLDPRT", "the part");
    StartCam();
    Connect();
    ASSERT_EQ(Publish(), 1);
    // The path differs from the document's only in upper and lower case. Windows takes both for
    // the same file, so the check must not compare the letters exactly.
    Control(Role::OutputFile)->UserSetsText(JobsFolder() + L"BRACKET.sldprt");
    cam_->ClearJournal();
    {
        UiRobot robot;
        robot.Answer(IDOK);
        EXPECT_EQ(Page()->PressButton(IdOf(Role::Publish)), S_OK);
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].text, Text(IDS_ERR_OUTPUT_IS_DOCUMENT));
    }
    EXPECT_EQ(FileBytes(part), "the part");
    // No value means that the page was never closed, which is different from a close that was not
    // accepted.
    EXPECT_EQ(Page()->LastCloseAccept(), std::nullopt) << "the user picks another path on the open page";
    // The refusal comes before the CAM application is asked for anything, so the part file is
    // never at risk from the publish itself.
    EXPECT_TRUE(cam_->Journal().empty());
}

TEST_F(PublishPage, DetachGivesBackEveryHostAndCamObject) {
    OpenBracket();
    StartCam();
    Connect();
    ASSERT_EQ(Publish(), 1);
    // An extra reference keeps the page owner alive past the disconnection. The counts checked
    // below can then only have come back because the detach released things, not because a
    // destructor did.
    ComPtr<CUserPropertyManagerPage> kept(Owner());
    const std::wstring image = Control(Role::AddReference)->Images().at(0);
    host_.ClearJournal();
    Disconnect();

    // The page owner itself is still alive: the detach, not its destruction, let go.
    EXPECT_EQ(host_.OutsideReferences(), before_);
    EXPECT_EQ(cam_->LiveObjectCount(), 0u);
    EXPECT_EQ(Page(), nullptr) << "nobody holds the page any more";
    EXPECT_THAT(host_.Journal(), Contains(JournalEntry{L"HostClosePage", {L"0"}}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(image)));
    EXPECT_EQ(kept->Session().CamApplication(), nullptr);
    // One reference is left, the test's own, so neither the host nor the add-in still holds the
    // page owner.
    ExpectRef(kept, 1);
}

// A host may keep the page, and the handler with it, after the add-in disconnected: what the
// user does on that page then reaches nothing of the add-in, which stays as it was left.
TEST_F(PublishPage, AHandlerTheHostKeptAfterDisconnectionReachesNothing) {
    OpenBracket();
    env_.Folder().WriteFile(L"Jobs\\Notes.txt", "notes");
    StartCam();
    Connect();
    ASSERT_EQ(Publish(), 1);
    // The owner and the page are both held by the test: the page so that its controls can still be
    // used, the owner so that its session can be read after the add-in has let go of it.
    ComPtr<CUserPropertyManagerPage> owner(Owner());
    ComPtr<sim::HostPage> kept(Page());
    Disconnect();
    // The host still finds its page, but only because the test holds it. The page is let go at the
    // end to check that.
    ASSERT_EQ(Page(), kept.get());
    // The journals are cleared after the disconnection, whose own calls would otherwise hide a
    // call that one of the actions below makes.
    host_.ClearJournal();
    cam_->ClearJournal();
    const struct {
        const char* name;
        std::function<HRESULT()> act;
        HRESULT answer;
    } rows[] = {
        {"controller box", [&] { return kept->ToggleCheckbox(IdOf(Role::ControllerCheck), false); }, S_OK},
        {"template box", [&] { return kept->ToggleCheckbox(IdOf(Role::TemplateCheck), false); }, S_OK},
        {"Publish", [&] { return kept->PressButton(IdOf(Role::Publish)); }, S_OK},
        {"Browse", [&] { return kept->PressButton(IdOf(Role::Browse)); }, S_OK},
        {"Add", [&] { return kept->PressButton(IdOf(Role::AddReference)); }, S_OK},
        {"Edit", [&] { return kept->PressButton(IdOf(Role::EditReference)); }, S_OK},
        {"Remove", [&] { return kept->PressButton(IdOf(Role::RemoveReference)); }, S_OK},
        {"output text",
         [&] { return kept->ChangeText(IdOf(Role::OutputFile), L"C:\\Elsewhere\\typed.txvrpkg"); },
         E_NOTIMPL},
        {"output notification", [&] { return kept->NotifyControl(IdOf(Role::OutputFile)); }, S_OK},
        {"list selection", [&] { return kept->SelectListboxItem(IdOf(Role::ReferenceList), 0); }, E_NOTIMPL},
    };
    {
        UiRobot robot;  // any box or dialog would fail the test
        // The answers are the same as on a connected page: S_OK for the notifications the handler
        // takes and E_NOTIMPL for the rest. The host therefore sees no error, and the checks below
        // show that nothing happened behind the answers.
        for (const auto& row : rows) EXPECT_EQ(row.act(), row.answer) << row.name;
        EXPECT_TRUE(robot.Boxes().empty());
    }
    EXPECT_EQ(owner->Session().Options().include_controller, true);
    EXPECT_EQ(owner->Session().Options().include_template, true);
    EXPECT_TRUE(owner->Session().ReferenceFiles().empty());
    EXPECT_EQ(owner->Session().LastBrowsedPath(), L"");
    EXPECT_TRUE(host_.Journal().empty()) << "no host call";
    EXPECT_TRUE(cam_->Journal().empty()) << "no CAM call";
    EXPECT_EQ(cam_->LiveObjectCount(), 0u);
    kept.reset();
    // With the test's reference gone the page disappears, so the handler it holds did not hold the
    // page in return.
    EXPECT_EQ(Page(), nullptr) << "the handler kept nothing alive";
    ExpectRef(owner, 1);
}

TEST(PublishPageHandler, HelpWithoutAHelpFileAnswersNotHandled) {
    test::ScratchAddinFolder addin;  // holds no help file
    ShellRecording shell;
    ComPtr<CPMPageHandler> handler = Make<CPMPageHandler>();
    // Two different starting values are used, so a false result can only have been written by the
    // handler. With a single one that was already false, an untouched flag would look right.
    for (const VARIANT_BOOL before : {VARIANT_BOOL(0x5a5a), VARIANT_TRUE}) {
        VARIANT_BOOL handled = before;
        EXPECT_EQ(handler->PageHelpRequested(&handled), S_OK);
        EXPECT_EQ(handled, VARIANT_FALSE) << "the [out] flag is set whatever the host left in it";
    }
    // A null pointer for the flag is accepted and nothing is written through it.
    EXPECT_EQ(handler->PageHelpRequested(nullptr), S_OK);
    EXPECT_TRUE(shell.Requests().empty());
}

TEST(PublishPageHandler, ActsOnFourNotificationsAndLeavesTheRestToTheHost) {
    // The handler has no page owner here, so the check box, the button and the output notification
    // have to answer S_OK with nobody to pass them on to.
    ComPtr<CPMPageHandler> handler = Make<CPMPageHandler>();
    // The calls go through the interface, the way the host makes them, and not through the class.
    IPropertyManagerPage2Handler9* h = handler.get();
    // The starting value is neither of the two Boolean values, so an untouched flag can be told
    // from a written one. Help comes first in the table and sets it; the later rows share the same
    // flag.
    VARIANT_BOOL flag = 0x5a5a;
    const long check = IdOf(Role::ControllerCheck), list = IdOf(Role::ReferenceList);
    const long browse = IdOf(Role::Browse), output = IdOf(Role::OutputFile);
    using Call = std::function<HRESULT()>;
    const struct {
        const char* name;
        Call call;
        HRESULT expected;
    } rows[] = {
        {"PageHelpRequested", [&] { return h->PageHelpRequested(&flag); }, S_OK},
        {"PageCheckboxToggled", [&] { return h->PageCheckboxToggled(check, VARIANT_FALSE); }, S_OK},
        {"PageButtonPressed", [&] { return h->PageButtonPressed(browse); }, S_OK},
        {"PageControlNotified", [&] { return h->PageControlNotified(output); }, S_OK},
        {"PageActivated", [&] { return h->PageActivated(); }, E_NOTIMPL},
        {"PageBeforeClose", [&] { return h->PageBeforeClose(1, &flag); }, E_NOTIMPL},
        {"PageClosing", [&] { return h->PageClosing(1); }, E_NOTIMPL},
        {"PageClosed", [&] { return h->PageClosed(1); }, E_NOTIMPL},
        {"PagePreviewRequested", [&] { return h->PagePreviewRequested(&flag); }, E_NOTIMPL},
        {"PageWhatsNewRequested", [&] { return h->PageWhatsNewRequested(); }, E_NOTIMPL},
        {"PageUndoRequested", [&] { return h->PageUndoRequested(); }, E_NOTIMPL},
        {"PageRedoRequested", [&] { return h->PageRedoRequested(); }, E_NOTIMPL},
        {"PageNextPageRequested", [&] { return h->PageNextPageRequested(&flag); }, E_NOTIMPL},
        {"PagePreviousPageRequested", [&] { return h->PagePreviousPageRequested(&flag); }, E_NOTIMPL},
        {"PageTabClicked", [&] { return h->PageTabClicked(1, &flag); }, E_NOTIMPL},
        {"PageGroupExpanded", [&] { return h->PageGroupExpanded(1, VARIANT_TRUE); }, E_NOTIMPL},
        {"PageGroupChecked", [&] { return h->PageGroupChecked(1, VARIANT_TRUE); }, E_NOTIMPL},
        {"PageOptionButtonChosen", [&] { return h->PageOptionButtonChosen(1); }, E_NOTIMPL},
        {"PageTextChanged", [&] { return h->PageTextChanged(output, nullptr); }, E_NOTIMPL},
        {"PageNumberChanged", [&] { return h->PageNumberChanged(1, 1.0); }, E_NOTIMPL},
        {"PageNumberTrackingFinished", [&] { return h->PageNumberTrackingFinished(1, 1.0); }, E_NOTIMPL},
        {"PageComboboxTextChanged", [&] { return h->PageComboboxTextChanged(1, nullptr); }, E_NOTIMPL},
        {"PageComboboxSelectionChanged", [&] { return h->PageComboboxSelectionChanged(1, 0); }, E_NOTIMPL},
        {"PageListboxSelectionChanged", [&] { return h->PageListboxSelectionChanged(list, 0); }, E_NOTIMPL},
        {"PageListboxItemDoubleClicked", [&] { return h->PageListboxItemDoubleClicked(list, 0); }, E_NOTIMPL},
        {"PageListboxRightClicked", [&] { return h->PageListboxRightClicked(list, 0); }, E_NOTIMPL},
        {"PageSliderPositionChanged", [&] { return h->PageSliderPositionChanged(1, 1.0); }, E_NOTIMPL},
        {"PageSliderTrackingFinished", [&] { return h->PageSliderTrackingFinished(1, 1.0); }, E_NOTIMPL},
        {"PageSelectionBoxFocusChanged", [&] { return h->PageSelectionBoxFocusChanged(1); }, E_NOTIMPL},
        {"PageSelectionBoxListChanged", [&] { return h->PageSelectionBoxListChanged(1, 0); }, E_NOTIMPL},
        {"PageSelectionSubmitted", [&] { return h->PageSelectionSubmitted(1, nullptr, 0, nullptr, &flag); }, E_NOTIMPL},
        {"PageSelectionBoxCalloutCreated", [&] { return h->PageSelectionBoxCalloutCreated(1); }, E_NOTIMPL},
        {"PageSelectionBoxCalloutDestroyed", [&] { return h->PageSelectionBoxCalloutDestroyed(1); }, E_NOTIMPL},
        {"PageControlGainedFocus", [&] { return h->PageControlGainedFocus(1); }, E_NOTIMPL},
        {"PageControlLostFocus", [&] { return h->PageControlLostFocus(1); }, E_NOTIMPL},
        {"PageKeyPressed", [&] { return h->PageKeyPressed(1, 13, 0, &flag); }, E_NOTIMPL},
        {"PageContextMenuItemChosen", [&] { return h->PageContextMenuItemChosen(1, 1); }, E_NOTIMPL},
    };
    // Checked when the test is built, so a row that is dropped or added by mistake stops the build
    // and does not silently change what is covered.
    static_assert(std::size(rows) == 37);
    // Requests to the shell are recorded here, so that the one for help can be counted and its
    // action read below.
    ShellRecording shell;  // help opens through the shell
    for (const auto& row : rows) EXPECT_EQ(row.call(), row.expected) << row.name << ", without a page owner";
    EXPECT_EQ(flag, VARIANT_TRUE) << "help was shown and said so; no other notification touched the flag";
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].action, ui::ShellAction::Open);

    // The host gives the page's notifications to the object it was handed and asks it for them.
    const struct {
        const IID* iid;
        bool answered;
    } interfaces[] = {{&IID_IPMPageHandler, true}, {&IID_IDispatch, true}, {&IID_IPropertyManagerPage2Handler9, true},
                      {&IID_IUserPropertyManagerPage, false}, {&IID_IVerranoPublisherAddin, false}};
    // COM requires an object to give the same IUnknown pointer each time it is asked, so this
    // pointer stands for the object's identity.
    ComPtr<IUnknown> identity;
    ASSERT_EQ(handler->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
    for (const auto& entry : interfaces) {
        ComPtr<IUnknown> answer;
        // The handler answers only for its own interfaces. Those of the page owner and the add-in
        // belong to other objects and must be refused.
        EXPECT_EQ(handler->QueryInterface(*entry.iid, answer.put_void()), entry.answered ? S_OK : E_NOINTERFACE);
    }
    // The class inherits IUnknown through its interfaces, so the cast names IPMPageHandler as the
    // way to it. The identity has to be the pointer reached that way.
    EXPECT_EQ(identity.get(), static_cast<IUnknown*>(static_cast<IPMPageHandler*>(handler.get())));
}

}  // namespace
}  // namespace vrp::test
