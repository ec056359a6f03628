#include "sim/host/PageRunner.h"

#include "resources/PageTable.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostPage.h"
#include "sim/host/HostPageControl.h"
#include "sim/host/HostRef.h"
#include "sim/host/PackageReport.h"
#include "sim/host/PageView.h"
#include "sim/host/ScenarioText.h"
#include "sim/ui/DialogAnswerer.h"

#include <cwchar>
#include <map>
#include <optional>

namespace vrp::sim {
namespace {

HostPageControl* ControlFor(const HostPage& host_page, page::Role role) { return host_page.Control(page::IdOf(role)); }

// A handler answers E_NOTIMPL for the notifications it does not act on; the host then does what
// it does without a handler (the text stays as typed, the item stays selected).
std::wstring HandlerAnswer(HRESULT hr) {
    return L"  handler: " + HresultText(hr) +
           (hr == E_NOTIMPL ? L" (E_NOTIMPL: the add-in's page handler does not act on this, so the host goes on with "
                              L"its default)"
                            : L"");
}

// Keyed by the control's address, so a snapshot can be compared only with the same page object.
// The text from ControlState decides what counts as a change.
std::map<HostPageControl*, std::wstring> States(const HostPage& page) {
    std::map<HostPageControl*, std::wstring> states;
    for (HostPageControl* control : page.Controls()) states[control] = ControlState(*control);
    return states;
}

void PrintChanges(const HostPage& page, const std::map<HostPageControl*, std::wstring>& before,
                  const PageRunner::Print& print) {
    // Walks the controls the page has now: one that was not in the snapshot is printed as changed,
    // one that has since gone is not mentioned.
    for (HostPageControl* control : page.Controls()) {
        const auto earlier = before.find(control);
        if (earlier == before.end() || earlier->second != ControlState(*control)) print(L"  now " + ControlLine(*control));
    }
}

}  // namespace

PageRunner::PageRunner(HostModel& model, DialogAnswerer& dialogs, std::wstring scenario_folder,
                       std::wstring viewer_journal, Print print)
    : model_(model),
      dialogs_(dialogs),
      folder_(std::move(scenario_folder)),
      viewer_journal_(std::move(viewer_journal)),
      print_(std::move(print)) {}

int PageRunner::Run(const PageScript& script) {
    int problems = 0;
    for (const PageStep& step : script.steps) {
        // Held by the host for as long as it acts on it, as a host keeps a page during its own
        // call: a handler may let go of the page (the add-in disconnecting from inside it), and
        // the step's report still reads it. The next step then finds no page.
        const HostRef<HostPage> page(model_.Page());
        // The loop goes on after a left-out step, so if a press closes the page for good and three
        // steps follow, Run adds three problems.
        if (!page || !page->Shown()) {
            print_(L"page: " + Describe(step));
            print_(L"  problem: the page is not shown; the step is left out");
            ++problems;
            continue;
        }
        problems += Step(*page.get(), step);
    }
    return problems;
}

std::wstring PageRunner::Describe(const PageStep& step) const {
    switch (step.action) {
    case PageStep::Action::Check:
        return L"check " + std::to_wstring(step.control) + (step.checked ? L" on" : L" off");
    case PageStep::Action::Press:
        return L"press " + PageButtonName(step.control) + L" (" + std::to_wstring(step.control) + L")";
    case PageStep::Action::Select:
        // A negative index stands for no item; the parser stores -1 for "select = none".
        return step.index < 0 ? L"select no list item" : L"select list item " + std::to_wstring(step.index);
    case PageStep::Action::Type:
        return L"type \"" + step.text + L"\"";
    }
    return {};
}

int PageRunner::Step(HostPage& page, const PageStep& step) {
    print_(L"page: " + Describe(step));
    const auto before = States(page);
    int problems = 0;
    HRESULT hr = S_OK;
    switch (step.action) {
    case PageStep::Action::Check:
        hr = page.ToggleCheckbox(step.control, step.checked);
        break;
    case PageStep::Action::Press:
        // Press takes its own snapshot and prints its own report, so the shared lines at the end
        // are not reached.
        return Press(page, step);
    case PageStep::Action::Select:
    case PageStep::Action::Type: {
        const bool select = step.action == PageStep::Action::Select;
        // These two steps carry no control id in the script; the target is looked up by its role
        // on the page.
        HostPageControl* control = ControlFor(page, select ? page::Role::ReferenceList : page::Role::OutputFile);
        if (!control) {
            print_(std::wstring(L"  problem: the page has no ") + (select ? L"list box" : L"text box"));
            return 1;
        }
        hr = select ? page.SelectListboxItem(control->Id(), step.index) : page.ChangeText(control->Id(), step.text);
        break;
    }
    }
    print_(HandlerAnswer(hr));
    PrintChanges(page, before, print_);
    return problems;
}

int PageRunner::Press(HostPage& page, const PageStep& step) {
    // The script is const and its paths may be relative, so copies are resolved against the
    // scenario folder and then moved to the dialogs. A cancelled answer has no path to resolve.
    std::vector<SaveAsAnswer> save_as = step.save_as;
    for (auto& answer : save_as)
        if (!answer.cancel) answer.path = PathFrom(folder_, answer.path);
    std::vector<ReferenceDialogAnswer> reference = step.reference;
    // An unset file means the step gave no "ref file" line, and it must stay unset rather than
    // become the scenario folder.
    for (auto& answer : reference)
        if (answer.file) answer.file = PathFrom(folder_, *answer.file);

    // The output path is what the text box holds when the button is pressed.
    std::optional<PackageReport> report;
    // Made before the press, because the handler may change the text box or close the page. Other
    // buttons, or a page without the output box, get no report.
    if (step.control == page::IdOf(page::Role::Publish))
        if (HostPageControl* output = ControlFor(page, page::Role::OutputFile))
            report.emplace(output->Text(), viewer_journal_, print_);

    const auto before = States(page);
    const int closes_before = page.CloseCount();
    // The answers must be in place before PressButton, since the dialogs come up inside that call.
    // Done is asked after it, and the number of entries it returns is the step's problem count.
    dialogs_.Expect(std::move(save_as), std::move(reference));
    const HRESULT hr = page.PressButton(step.control);
    const int problems = static_cast<int>(dialogs_.Done().size());
    print_(HandlerAnswer(hr));
    PrintChanges(page, before, print_);
    // The close count is compared, not whether the page is shown. A close without an accept value
    // prints no "(accepted)".
    if (page.CloseCount() != closes_before)
        print_(std::wstring(L"  the page closed") + (page.LastCloseAccept().value_or(0) ? L" (accepted)" : L""));
    if (report) report->PrintAfterPublish();
    return problems;
}

}  // namespace vrp::sim
