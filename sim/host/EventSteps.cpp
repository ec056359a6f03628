#include "sim/host/EventSteps.h"

#include "com/Strings.h"
#include "sim/host/DebugOutputReader.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostComponent.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostView.h"
#include "sim/host/ScenarioText.h"

#include <cwchar>
#include <cwctype>
#include <map>
#include <set>

namespace vrp::sim {
namespace {

struct Action {
    const wchar_t* name;
    size_t args;
};

// The count is exact, so a path that itself contains a comma is refused as one value too many.
constexpr Action kActions[] = {
    {L"open", 2},           {L"new", 2},            {L"load", 2},           {L"close", 1},
    {L"open-view", 1},      {L"close-view", 1},     {L"reference-load", 3}, {L"reference-open", 3},
    {L"component-add", 2},  {L"component-reload", 2}, {L"regen", 1},
};

std::vector<std::wstring> SplitArgs(const std::wstring& value) {
    std::vector<std::wstring> args;
    for (size_t start = 0;;) {
        const size_t comma = value.find(L',', start);
        // Without a further comma the count is npos - start, which substr cuts to the rest of the
        // text. "Assem1," gives "Assem1" and an empty second argument, which is how component-add
        // asks for a component without a document.
        args.push_back(TrimBlanks(std::wstring_view(value).substr(start, comma - start)));
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
    // An empty value means no arguments, not one empty argument.
    if (args.size() == 1 && args[0].empty()) args.clear();
    return args;
}

// The words are matched in lower case only; all other text has to parse as a number.
std::optional<long> DocumentType(const std::wstring& text) {
    if (text == L"part") return 1;
    if (text == L"assembly") return 2;
    if (text == L"drawing") return 3;
    return ParseLong(text);
}

const wchar_t* TypeName(long type) {
    switch (type) {
    case 1: return L"part";
    case 2: return L"assembly";
    case 3: return L"drawing";
    default: return L"other";
    }
}

std::wstring Hex(HRESULT hr) {
    wchar_t text[16];
    // The cast keeps a failure code from printing as negative: E_FAIL gives 0x80004005, ten
    // characters, which fit the buffer with their terminator.
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// Control characters as their escapes, so a line shows exactly what was sent.
std::wstring Escaped(const std::wstring& text) {
    std::wstring shown;
    for (const wchar_t c : text) {
        if (c == L'\n') shown += L"\\n";
        else if (c == L'\t') shown += L"\\t";
        else if (c == L'\r') shown += L"\\r";
        else shown += c;
    }
    return shown;
}

// "DHostPartDocEvents", or "not connected"; a count when a source has more than one sink.
std::wstring SinkState(HostConnectionPoint* point) {
    if (!point || point->ConnectionCount() == 0) return L"not connected";
    std::wstring state = point->EventsName();
    if (point->ConnectionCount() > 1) state += L" x" + std::to_wstring(point->ConnectionCount());
    return state;
}

}  // namespace

std::wstring ParseEventStep(const std::wstring& key, const std::wstring& value, std::vector<EventStep>& steps) {
    std::wstring action = key;
    // The step keeps the lower-case action, because Run compares against lower-case names. The
    // messages show the key as it was written.
    for (auto& c : action) c = static_cast<wchar_t>(std::towlower(c));
    const Action* known = nullptr;
    for (const Action& candidate : kActions)
        if (action == candidate.name) known = &candidate;
    if (!known) return L"unknown event step " + key;
    EventStep step{action, SplitArgs(value)};
    if (step.args.size() != known->args)
        return L"event step " + key + L" takes " + std::to_wstring(known->args) + L" value(s): " + value;
    // Run dereferences DocumentType and ParseLong unchecked, so a step that fails here must not
    // reach the list. Each refusal returns before push_back and leaves the steps as they were.
    if ((action == L"open" || action == L"new" || action == L"load") && !DocumentType(step.args[0]))
        return L"bad document type for " + key + L": " + step.args[0];
    if (action.starts_with(L"reference-") && !ParseLong(step.args[2]))
        return L"bad document type T for " + key + L": " + step.args[2];
    steps.push_back(std::move(step));
    return {};
}

// The model is held by reference and has to outlive the runner. An empty print function is allowed
// and silences the output.
EventStepRunner::EventStepRunner(HostModel& model, Print print) : model_(model), print_(std::move(print)) {}

void EventStepRunner::Line(const std::wstring& text) const {
    if (print_) print_(text);
}

HostDocument* EventStepRunner::Named(const std::wstring& stem) {
    HostDocument* document = model_.Document(stem);
    if (!document) Line(L"  the host has no document " + stem);
    return document;
}

// There is one result for each sink that answered, so an empty list means nobody was listening.
// S_OK and E_FAIL print as "answered 0x00000000, 0x80004005".
void EventStepRunner::Fire(const std::wstring& what, const std::vector<HRESULT>& results) {
    std::wstring answers;
    for (const HRESULT hr : results) answers += (answers.empty() ? L"" : L", ") + Hex(hr);
    Line(L"  " + what + L": " + (results.empty() ? L"no sink connected" : L"answered " + answers));
}

bool EventStepRunner::Run(const EventStep& step) {
    std::wstring shown;
    for (const auto& arg : step.args) shown += (shown.empty() ? L"" : L", ") + arg;
    Line(L"event step " + step.action + L" " + shown);
    const auto& a = step.args;
    bool ran = true;
    DebugOutputReader debugger;
    if (step.action == L"open" || step.action == L"new" || step.action == L"load") {
        const long type = *DocumentType(a[0]);
        HostDocument* document = model_.AddDocument(step.action == L"new" ? DocumentSetup::Unsaved(type, a[1])
                                                                          : DocumentSetup::Saved(type, a[1]));
        if (step.action != L"load") model_.SetActiveDocument(document);
        if (step.action == L"open")
            Fire(L"application event 12 (a document loaded)",
                 model_.FireApplicationEvent(12, {document->Title(), document->Path(), EventArg(type)}));
        else if (step.action == L"new")
            Fire(L"application event 22 (a new document)", model_.FireApplicationEvent(22, {document->AsDispatch()}));
    } else if (step.action == L"close") {
        if (HostDocument* document = Named(a[0])) {
            Fire(L"document event 2 (the document is closing)", model_.FireDocumentEvent(document, 2));
            model_.RemoveDocument(document);
            if (!model_.ActiveDocument() && !model_.Documents().empty())
                model_.SetActiveDocument(model_.Documents().front());
        } else {
            ran = false;
        }
    } else if (step.action == L"open-view") {
        if (HostDocument* document = Named(a[0])) Line(L"  " + model_.AddView(document)->Name());
        else ran = false;
    } else if (step.action == L"close-view") {
        auto* view = dynamic_cast<HostView*>(model_.Find(L"view:" + a[0]));
        if (view && view->Document()) {
            Fire(L"view event 6 (the view is closing)", model_.FireViewEvent(view, 6));
            model_.RemoveView(view->Document(), view);
        } else {
            Line(L"  the host has no open view " + a[0]);
            ran = false;
        }
    } else if (step.action == L"reference-load" || step.action == L"reference-open") {
        HostDocument* assembly = Named(a[0]);
        HostDocument* document = Named(a[1]);
        if (assembly && document) {
            const long t = *ParseLong(a[2]);
            if (step.action == L"reference-load")
                Fire(L"assembly event 22 (a referenced document loaded)",
                     model_.FireDocumentEvent(assembly, 22, {document->AsDispatch(), 0, t}));
            else
                Fire(L"assembly event 25 (a referenced document opened)",
                     model_.FireDocumentEvent(assembly, 25, {document->AsDispatch(), document->Path(), 0, t}));
        } else {
            ran = false;
        }
    } else if (step.action == L"component-add" || step.action == L"component-reload") {
        HostDocument* assembly = Named(a[0]);
        HostDocument* document = a[1].empty() ? nullptr : Named(a[1]);
        HostComponent* component = nullptr;
        if (assembly && step.action == L"component-reload") {
            const std::wstring prefix = L"component:" + assembly->Stem() + L":" + a[1] + L"-";
            for (const auto& [name, count] : model_.LiveObjects())
                if (name.starts_with(prefix)) component = dynamic_cast<HostComponent*>(model_.Find(name));
        } else if (assembly && (document || a[1].empty())) {
            component = model_.AddComponent(assembly, document);
        }
        if (component) {
            Line(L"  " + component->Name());
            Fire(step.action == L"component-add" ? L"assembly event 46 (a component added)"
                                                 : L"assembly event 47 (a component reloaded)",
                 model_.FireDocumentEvent(assembly, step.action == L"component-add" ? 46 : 47,
                                          {component->AsDispatch()}));
        } else {
            if (assembly) Line(L"  no such component of " + a[0]);
            ran = false;
        }
    } else if (step.action == L"regen") {
        if (HostDocument* document = Named(a[0]))
            Fire(L"document event 5 (rebuilt)", model_.FireDocumentEvent(document, 5));
        else
            ran = false;
    }
    // Only the add-in writes there; on a rebuild it dumps the part's feature tree.
    const std::wstring source = step.action == L"regen" ? L"on rebuild, the add-in's debugger output"
                                                        : L"the add-in's debugger output";
    for (const auto& line : debugger.Take()) Line(L"  " + source + L": \"" + Escaped(line) + L"\"");
    PrintSinkChanges();
    return ran;
}

std::vector<EventStepRunner::SinkRow> EventStepRunner::SinkTable() const {
    std::vector<SinkRow> rows;
    // Collects the names of all open sources; a connected sink whose source is not among them
    // belongs to something closed.
    std::set<std::wstring> shown = {L"app"};
    rows.push_back({L"app", L"application " + SinkState(model_.Application()->EventPoint())});
    for (HostDocument* document : model_.Documents()) {
        shown.insert(document->Name());
        std::wstring views;
        for (HostView* view : document->Views()) {
            shown.insert(view->Name());
            views += (views.empty() ? L"" : L", ") + view->Name() + L" " + SinkState(view->EventPoint());
        }
        rows.push_back({document->Name(), document->Name() + L" (" + TypeName(document->Type()) + L"): " +
                                              SinkState(document->EventPoint()) + L"; views: " +
                                              (views.empty() ? L"none" : views)});
    }
    for (const auto& sink : model_.ConnectedSinks())
        if (!shown.count(sink.source))
            rows.push_back({L"closed " + sink.source + L" " + sink.events,
                            L"closed " + sink.source + L" still has " + sink.events + L" connected"});
    return rows;
}

void EventStepRunner::PrintSinks() {
    shown_ = SinkTable();
    for (size_t i = 0; i < shown_.size(); ++i) Line((i == 0 ? L"  sinks: " : L"    ") + shown_[i].text);
}

// Compares by key in two passes: first the rows that are new or whose text changed, then the rows
// that disappeared. Both need the old table, so shown_ is replaced last.
void EventStepRunner::PrintSinkChanges() {
    std::vector<SinkRow> now = SinkTable();
    auto find = [](const std::vector<SinkRow>& rows, const std::wstring& key) -> const SinkRow* {
        for (const SinkRow& row : rows)
            if (row.key == key) return &row;
        return nullptr;
    };
    bool changed = false;
    for (const SinkRow& row : now) {
        const SinkRow* before = find(shown_, row.key);
        // A new row has no earlier one and is printed as well. If a document's sink goes from "not
        // connected" to "DHostPartDocEvents", the key stays and the text differs.
        if (before && before->text == row.text) continue;
        Line(L"  sinks now: " + row.text);
        changed = true;
    }
    for (const SinkRow& row : shown_) {
        if (find(now, row.key)) continue;
        // A closed document's row goes with it; a sink left on a closed source has a row of its own.
        Line(L"  sinks now: " + (row.key.starts_with(L"closed ") ? row.text + L" no more" : row.key + L" gone"));
        changed = true;
    }
    if (!changed) Line(L"  sinks: no change");
    shown_ = std::move(now);
}

// The answer depends on the sinks alone; without a print function they are still counted against
// the add-in.
bool PrintSinksLeftConnected(const HostModel& model, const EventStepRunner::Print& print) {
    const auto sinks = model.ConnectedSinks();
    for (const auto& sink : sinks)
        if (print)
            print(L"sink left connected: " + sink.events + L" on " + sink.source + L", cookie " +
                  std::to_wstring(sink.cookie));
    return sinks.empty();
}

}  // namespace vrp::sim
