// Sinks the host will not connect or disconnect, events the add-in cannot read, and objects left
// behind when their add-in or document is gone: every one is answered without harm.
#include "sim/host/DebugOutputReader.h"
#include "sim/host/HostComponent.h"
#include "tests/events/EventsFixture.h"

#include <olectl.h>

#include <functional>

namespace vrp::test {
namespace {

using sim::EventArg;
using sim::HostDocument;
using sim::HostModel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Arms failures in the simulated host with FailCall, or fires events whose arguments do not fit,
// then compares three things: the HRESULTs the sinks answer, the documents the add-in tracks and
// the sinks the host still has connected. Documents opened before Connect are there for the add-in
// to pick up at connection; later ones stay unknown to it until an event brings them in. A failure
// is keyed by object and call, as in doc:Gear/Advise, and tests that retry the call clear it
// first. Expected answers are vectors because firing an event returns a list of results, here with
// a single entry.
const std::vector<HRESULT> kAnsweredOk{S_OK};

// Bracket is open and active before Connect, so it would be tracked if the application's sink had
// connected; that gives the zero count its meaning. Connect itself asserts that the add-in still
// reports VARIANT_TRUE.
TEST_F(EventsTest, AnApplicationSinkThatCannotConnectTracksNothingAndTheConnectionStands) {
    Open(1, L"C:\\Jobs\\Bracket.SLDPRT");
    host_.SetActiveDocument(host_.Document(L"Bracket"));
    host_.FailCall(L"app/Advise", CONNECT_E_ADVISELIMIT);
    Connect();
    EXPECT_EQ(TrackedCount(), 0u);
    EXPECT_THAT(Sinks(), IsEmpty());
    EXPECT_EQ(Disconnect(), VARIANT_TRUE) << "nothing was left to disconnect";
}

// Event 12 names Gear by title and path, not by object. The sink's refusal reaches the host as the
// general E_FAIL, not as the CONNECT_E_ADVISELIMIT that Advise returned, and Bracket's tracking is
// unaffected.
TEST_F(EventsTest, ADocumentWhoseSinkCannotConnectIsNotTrackedAndTheEventAnswersTheFailure) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT");
    host_.SetActiveDocument(part);
    Connect();
    HostDocument* gear = Open(1, L"C:\\Jobs\\Gear.SLDPRT");
    host_.FailCall(L"doc:Gear/Advise", CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(host_.FireApplicationEvent(12, {L"Gear.SLDPRT", L"C:\\Jobs\\Gear.SLDPRT", 1}),
              std::vector<HRESULT>{E_FAIL});
    EXPECT_EQ(Tracked(gear), nullptr);
    EXPECT_NE(Tracked(part), nullptr);
}

// Tracking a new document is all or nothing. Gear has two views and only the second is refused, so
// by then there are sinks to take back; the three left belong to the application and to Bracket.
TEST_F(EventsTest, ANewDocumentWhoseViewCannotConnectIsDiscardedWithNoSinkLeftConnected) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT");
    host_.SetActiveDocument(part);
    Connect();
    HostDocument* gear = Open(1, L"C:\\Jobs\\Gear.SLDPRT", 2);
    host_.FailCall(L"view:Gear:2/Advise", CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(host_.FireApplicationEvent(22, {gear->AsDispatch()}), std::vector<HRESULT>{E_FAIL});
    EXPECT_EQ(Tracked(gear), nullptr);
    EXPECT_THAT(Sinks(), ElementsAre(L"app DHostAppEvents", L"doc:Bracket DHostPartDocEvents",
                                     L"view:Bracket:1 DHostModelViewEvents"))
        << "the document's own sink and its first view's were disconnected again";
}

// The counterpart of the new document above: for one that is already tracked, a refused view costs
// only that view. The document and its first view stay, and the event is answered with S_OK.
TEST_F(EventsTest, ATrackedDocumentKeepsItsViewsWhenANewViewCannotConnect) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT");
    host_.SetActiveDocument(part);
    Connect();
    // This adds the second view to the host only. Event 22 for the same document is what makes the
    // add-in try to connect it, so the failure must be armed in between.
    host_.AddView(part);
    host_.FailCall(L"view:Bracket:2/Advise", CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(host_.FireApplicationEvent(22, {part->AsDispatch()}), kAnsweredOk) << "its views' result is not used";
    ASSERT_NE(Tracked(part), nullptr);
    EXPECT_EQ(Tracked(part)->Views().size(), 1u);
}

// The event carries Gear's own object, yet without an active document in the host it is answered
// with E_FAIL and Gear gets no sink.
TEST_F(EventsTest, WithoutAnActiveDocumentNoNewDocumentIsTrackedAndTrackedOnesStay) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT");
    host_.SetActiveDocument(part);
    Connect();
    host_.SetActiveDocument(nullptr);
    HostDocument* gear = Open(1, L"C:\\Jobs\\Gear.SLDPRT");
    EXPECT_EQ(host_.FireApplicationEvent(22, {gear->AsDispatch()}), std::vector<HRESULT>{E_FAIL});
    EXPECT_EQ(Tracked(gear), nullptr);
    EXPECT_NE(Tracked(part), nullptr);
    EXPECT_THAT(Sinks(), ElementsAre(L"app DHostAppEvents", L"doc:Bracket DHostPartDocEvents",
                                     L"view:Bracket:1 DHostModelViewEvents"));
}

// The application's sink decides whether the rest is taken down: when it cannot be disconnected,
// Disconnect reports VARIANT_FALSE and the document and view sinks are left as they were. The
// three are the application, Bracket and its one view.
TEST_F(EventsTest, AnApplicationSinkThatCannotDisconnectLeavesEveryDocumentConnected) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT");
    host_.SetActiveDocument(part);
    Connect();
    host_.FailCall(L"app/Unadvise", E_FAIL);
    EXPECT_EQ(Disconnect(), VARIANT_FALSE);
    EXPECT_EQ(TrackedCount(), 1u);
    EXPECT_EQ(Sinks().size(), 3u);

    // Disconnected, the add-in acts on no event of the sink the host kept.
    host_.ClearJournal();
    EXPECT_EQ(host_.FireApplicationEvent(12, {L"Bracket.SLDPRT", L"C:\\Jobs\\Bracket.SLDPRT", 1}), kAnsweredOk);
    EXPECT_THAT(host_.Journal(), IsEmpty());
    host_.ClearFailures();
    // The sinks can be stopped again after a failed attempt, and now all three go. The test has to
    // do this itself, because the fixture's Disconnect clears connected_ even when the add-in
    // answers VARIANT_FALSE, so TearDown will not try again.
    EXPECT_TRUE(addin_->StopEventSinks());
    EXPECT_THAT(Sinks(), IsEmpty());
}

// Document event 2 is the closing of the document. Both view sinks are disconnected and the
// document leaves the table although its own sink stays with the host.
TEST_F(EventsTest, ADocumentSinkThatCannotDisconnectIsUntrackedAnyway) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT", 2);
    host_.SetActiveDocument(part);
    Connect();
    host_.FailCall(L"doc:Bracket/Unadvise", E_FAIL);
    EXPECT_EQ(host_.FireDocumentEvent(part, 2), kAnsweredOk);
    EXPECT_EQ(TrackedCount(), 0u);
    EXPECT_THAT(Sinks(), ElementsAre(L"app DHostAppEvents", L"doc:Bracket DHostPartDocEvents"));

    // The host closes the document later and succeeds in disconnecting this time.
    host_.ClearFailures();
    // The sink still connected receives the event even though its document is no longer tracked,
    // and tries once more to disconnect itself.
    EXPECT_EQ(host_.FireDocumentEvent(part, 2), kAnsweredOk);
    EXPECT_THAT(Sinks(), ElementsAre(L"app DHostAppEvents"));
}

// View event 6 makes a view's sink disconnect itself. If the host refuses, the event is still
// answered with S_OK and the view keeps its entry, unlike a document, which is untracked in the
// same situation.
TEST_F(EventsTest, AViewSinkThatCannotDisconnectStaysAndOutlivesItsDocumentHarmlessly) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT", 2);
    host_.SetActiveDocument(part);
    Connect();
    sim::HostView* view = part->Views()[0];
    host_.FailCall(L"view:Bracket:1/Unadvise", E_FAIL);
    EXPECT_EQ(host_.FireViewEvent(view, 6), kAnsweredOk);
    EXPECT_EQ(Tracked(part)->Views().size(), 2u) << "the view stays in its table";

    // Closing the document disconnects its own sink and the second view's. The first view's sink
    // is then left in the host without a document behind it.
    EXPECT_EQ(host_.FireDocumentEvent(part, 2), kAnsweredOk);
    EXPECT_EQ(TrackedCount(), 0u);
    EXPECT_THAT(Sinks(), ElementsAre(L"app DHostAppEvents", L"view:Bracket:1 DHostModelViewEvents"));

    // The view's document is gone: the view unadvises and has no table to leave.
    host_.ClearFailures();
    EXPECT_EQ(host_.FireViewEvent(view, 6), kAnsweredOk);
    EXPECT_THAT(Sinks(), ElementsAre(L"app DHostAppEvents"));
}

// The refused application sink makes Disconnect stop early, which leaves the document and view
// sinks connected. Once the add-in is destroyed, they must notice that it is gone before they act
// on an event.
TEST_F(EventsTest, SinksWhoseAddinIsGoneAnswerEveryEventWithoutActing) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT", 2);
    HostDocument* assembly = Open(2, L"C:\\Jobs\\Assem1.SLDASM");
    host_.SetActiveDocument(part);
    Connect();
    host_.FailCall(L"app/Unadvise", E_FAIL);
    EXPECT_EQ(Disconnect(), VARIANT_FALSE);
    // A weak pointer lets the test see the add-in's destruction without prolonging its life.
    // Without that check, the events below might reach an add-in that still exists and prove
    // nothing.
    const std::weak_ptr<CVerranoPublisherAddin> link = addin_->Link();
    addin_.reset();
    host_.ReleaseAddinCallbacks();
    // The host drops the application sink it had refused to disconnect: the add-in goes, its
    // documents and views stay connected.
    host_.Application()->EventPoint()->DisconnectAll();
    ASSERT_TRUE(link.expired());
    // Two documents, the two views of Bracket and the one view of Assem1 make five.
    EXPECT_EQ(Sinks().size(), 5u);

    HostDocument* sheet = Open(3, L"C:\\Jobs\\Sheet.SLDDRW");
    host_.ClearFailures();
    host_.ClearJournal();
    sim::DebugOutputReader debugger;
    EXPECT_EQ(host_.FireDocumentEvent(part, 5), kAnsweredOk);
    EXPECT_EQ(host_.FireDocumentEvent(assembly, 22, {sheet->AsDispatch(), 0, 3}), kAnsweredOk);
    EXPECT_EQ(host_.FireDocumentEvent(assembly, 46, {host_.AddComponent(assembly, sheet)->AsDispatch()}), kAnsweredOk);
    EXPECT_EQ(host_.FireViewEvent(part->Views()[0], 6), kAnsweredOk);
    EXPECT_EQ(host_.FireDocumentEvent(part, 2), kAnsweredOk);
    EXPECT_THAT(host_.Journal(), IsEmpty()) << "no call reached the host";
    EXPECT_THAT(debugger.Lines(), IsEmpty());
    // Events 6 and 2 normally disconnect a view or a document. With the add-in gone they change
    // nothing, so the count is still five.
    EXPECT_EQ(Sinks().size(), 5u);

    // A host that shuts down drops the rest; then every object of the add-in goes.
    DropAllConnections();
}

TEST_F(EventsTest, EventsThatCannotBeReadAreAnsweredWithoutAction) {
    HostDocument* assembly = Open(2, L"C:\\Jobs\\Assem1.SLDASM");
    host_.SetActiveDocument(assembly);
    Connect();
    HostDocument* sheet = Open(3, L"C:\\Jobs\\Sheet.SLDDRW");
    IDispatch* component = host_.AddComponent(assembly, sheet)->AsDispatch();
    // Each row is one event fired at the application or at the assembly, and tracks says whether
    // the sheet must be tracked afterwards. The first row is the one that succeeds: the text "3"
    // converts to the number 3, while "three" in a later row does not convert and the event is
    // ignored.
    const struct {
        const char* label;
        bool application;
        DISPID id;
        std::vector<EventArg> args;
        bool tracks;
    } rows[] = {
        {"reference load, T as text that reads as a number", false, 22, {sheet->AsDispatch(), 0, L"3"}, true},
        {"reference load without T", false, 22, {sheet->AsDispatch(), 0}, false},
        {"reference load, T as text that is no number", false, 22, {sheet->AsDispatch(), 0, L"three"}, false},
        {"reference load, the document as text", false, 22, {L"Sheet.SLDDRW", 0, 3}, false},
        {"reference open with three of four arguments", false, 25, {sheet->AsDispatch(), L"C:\\Jobs\\Sheet.SLDDRW", 0},
         false},
        {"component added without the component", false, 46, {}, false},
        {"component added as a number", false, 46, {46}, false},
        {"component reloaded, a date for the component", false, 47, {2.5}, false},
        {"an assembly event without an entry", false, 3, {component}, false},
        {"document loaded with two of three arguments", true, 12, {L"Sheet.SLDDRW", L"C:\\Jobs\\Sheet.SLDDRW"}, false},
        {"new document without its argument", true, 22, {}, false},
        {"an application event without an entry", true, 99, {}, false},
        {"shutdown", true, 4, {}, false},
        {"active document change", true, 5, {}, false},
        {"file about to open", true, 11, {L"C:\\Jobs\\Sheet.SLDDRW", 0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Cleared for each row, so that calls made for an earlier row are not counted against this
        // one.
        host_.ClearJournal();
        const auto results = row.application ? host_.FireApplicationEvent(row.id, row.args)
                                              : host_.FireDocumentEvent(assembly, row.id, row.args);
        EXPECT_EQ(results, kAnsweredOk);
        EXPECT_EQ(Tracked(sheet) != nullptr, row.tracks);
        // Tracking the sheet connects a sink to it, which takes calls to the host, so an empty
        // journal is expected only where nothing is tracked.
        if (!row.tracks) {
            EXPECT_THAT(host_.Journal(), IsEmpty());
        }
        // Closes the sheet again so that the next row starts with it untracked. Otherwise the
        // first row's success would carry over, and "reference load without T" would find the
        // sheet tracked.
        if (Tracked(sheet)) {
            EXPECT_EQ(host_.FireDocumentEvent(sheet, 2), kAnsweredOk);
        }
    }
}

// The sinks take arguments by position only. An event they act on that comes with named
// arguments is refused as COM says (DISP_E_NONAMEDARGS) and not acted on, also when the values
// happen to lie where positional ones would; an event without an entry is answered as ever.
TEST_F(EventsTest, AnEventWithNamedArgumentsIsRefusedWithoutAction) {
    HostDocument* assembly = Open(2, L"C:\\Jobs\\Assem1.SLDASM");
    host_.SetActiveDocument(assembly);
    Connect();
    HostDocument* sheet = Open(3, L"C:\\Jobs\\Sheet.SLDDRW");
    const std::vector<HRESULT> kRefused{DISP_E_NONAMEDARGS};
    const struct {
        const char* label;
        bool application;
        DISPID id;
        std::vector<EventArg> args;
        // Each entry pairs a parameter's position with its value: {2, 3} passes 3 for the third
        // parameter, and {0, sheet} passes the document for the first.
        std::vector<sim::NamedEventArg> named;
        // The answer differs by row because only events with an entry refuse named arguments.
        // Event 99 has none, so it is answered with S_OK even though its argument is named.
        std::vector<HRESULT> answer;
    } rows[] = {
        {"reference load, T by name", false, 22, {sheet->AsDispatch(), 0}, {{2, 3}}, kRefused},
        {"reference load, all by name in reverse", false, 22, {}, {{2, 3}, {1, 0}, {0, sheet->AsDispatch()}}, kRefused},
        {"reference load, all by name in order", false, 22, {}, {{0, sheet->AsDispatch()}, {1, 0}, {2, 3}}, kRefused},
        {"new document by name", true, 22, {}, {{0, sheet->AsDispatch()}}, kRefused},
        {"an application event without an entry", true, 99, {}, {{0, 1}}, kAnsweredOk},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        host_.ClearJournal();
        const auto results = row.application ? host_.FireApplicationEvent(row.id, row.args, row.named)
                                              : host_.FireDocumentEvent(assembly, row.id, row.args, row.named);
        EXPECT_EQ(results, row.answer);
        EXPECT_EQ(Tracked(sheet), nullptr);
        EXPECT_THAT(host_.Journal(), IsEmpty());
    }
    // The same event by position is read and acted on.
    EXPECT_EQ(host_.FireDocumentEvent(assembly, 22, {sheet->AsDispatch(), 0, 3}), kAnsweredOk);
    // Shows that the refusals above came from the way the arguments were passed, not from the
    // sheet or the event itself.
    EXPECT_NE(Tracked(sheet), nullptr);
}

// The revision must be set before Connect, where the sinks are made. Event 22 is then sent through
// both the application and the assembly, and neither sink can read it, so both answer S_OK and the
// sheet stays untracked.
TEST_F(EventsTest, WithoutTheHostsTypeLibraryEventsAreAnsweredWithoutAction) {
    // A host older than 14 names no type library version to read events from.
    host_.SetRevision(L"13.0");
    HostDocument* assembly = Open(2, L"C:\\Jobs\\Assem1.SLDASM");
    host_.SetActiveDocument(assembly);
    Connect();
    ASSERT_NE(Tracked(assembly), nullptr) << "documents open at connection are tracked all the same";
    EXPECT_EQ(addin_->ApplicationEvents().TypeLibraryMajor(), 0);
    HostDocument* sheet = Open(3, L"C:\\Jobs\\Sheet.SLDDRW");
    EXPECT_EQ(host_.FireApplicationEvent(22, {sheet->AsDispatch()}), kAnsweredOk);
    EXPECT_EQ(host_.FireDocumentEvent(assembly, 22, {sheet->AsDispatch(), 0, 3}), kAnsweredOk);
    EXPECT_EQ(Tracked(sheet), nullptr);
}

}  // namespace
}  // namespace vrp::test
