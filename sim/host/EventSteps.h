#pragma once
// The [events] steps of a sandbox host scenario: what a user's work does to the host while the
// add-in is connected. The host opens and closes documents and views and fires its events through
// its real connection points. The table of connected sinks is shown once, and after each step
// only what the step changed in it, with what the step sent to the debugger output.
//
//   [events]  one step per line, run in order after the commands:
//     open=part, C:\Jobs\Gear.SLDPRT      the host opens a saved document (part, assembly, drawing
//                                         or a type number): application event 12
//     new=part, Part2                     a new document, never saved: application event 22
//     load=drawing, C:\Jobs\Sheet1.SLDDRW the host loads a document and tells nobody (the document
//                                         an assembly refers to, for the reference events)
//     close=Gear                          document event 2, then the host closes the document
//     open-view=Bracket                   one more view of a document; no event of its own
//     close-view=Bracket:2                view event 6, then the host closes that view
//     reference-load=Assem1, Sheet1, 3    assembly event 22 with the document, load options 0, T
//     reference-open=Assem1, Sheet1, 3    assembly event 25 with the document, its path, 0, T
//     component-add=Assem1, Gear          a new component of the assembly: assembly event 46
//     component-reload=Assem1, Gear       that component again: assembly event 47
//     regen=Bracket                       document event 5 (a part dumps its feature tree)
// Documents are named by the stem of their title, views by document stem and number.
#include "sim/host/HostModel.h"

#include <functional>
#include <string>
#include <vector>

namespace vrp::sim {

struct EventStep {
    std::wstring action;
    std::vector<std::wstring> args;
};

// Adds the step of one [events] line; an empty answer is success, otherwise what is wrong.
std::wstring ParseEventStep(const std::wstring& key, const std::wstring& value, std::vector<EventStep>& steps);

class EventStepRunner {
public:
    using Print = std::function<void(const std::wstring&)>;

    EventStepRunner(HostModel& model, Print print);

    // False when the step names a document, view or component the host does not have.
    bool Run(const EventStep& step);
    // The application's sink, every open document's and view's, and any still connected to a
    // document or view the host closed.
    void PrintSinks();

private:
    struct SinkRow {
        std::wstring key;   // the source the row is about
        std::wstring text;  // as printed
    };
    std::vector<SinkRow> SinkTable() const;
    // The rows that are new or different since the table was last shown, and those that went.
    void PrintSinkChanges();

    void Line(const std::wstring& text) const;
    void Fire(const std::wstring& what, const std::vector<HRESULT>& results);
    HostDocument* Named(const std::wstring& stem);

    HostModel& model_;
    Print print_;
    std::vector<SinkRow> shown_;  // the table as last shown
};

// After the add-in was disconnected and let go: prints every sink it left advised. False when
// there is any.
bool PrintSinksLeftConnected(const HostModel& model, const EventStepRunner::Print& print);

}  // namespace vrp::sim
