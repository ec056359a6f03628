// Documents and views tracked through the host's events: at connection, on the application's
// document events, on an assembly's reference and component events, and let go of when the host
// closes them or the add-in disconnects.
#include "addin/CDocView.h"
#include "com/ClassFactory.h"
#include "sim/host/DebugOutputReader.h"
#include "sim/host/HostComponent.h"
#include "sim/host/HostFeature.h"
#include "tests/events/EventsFixture.h"

#include <cstdint>
#include <cwchar>
#include <functional>
#include <map>

namespace vrp::test {
namespace {

using sim::EventArg;
using sim::HostDocument;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Firing an event returns a list of results, so comparing with this demands exactly one answer,
// and that it is S_OK.
const std::vector<HRESULT> kAnsweredOk{S_OK};

// The documents are opened before Connect, so it is the connection itself that has to find them.
// Two views on the part and one on each other document make eight sinks: one application, three
// document and four view sinks.
TEST_F(EventsTest, EveryOpenDocumentAndViewIsTrackedAndStopEventSinksLetsGoOfAll) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT", 2);
    HostDocument* assembly = Open(2, L"C:\\Jobs\\Assem1.SLDASM");
    HostDocument* drawing = Open(3, L"C:\\Jobs\\Sheet.SLDDRW");
    host_.SetActiveDocument(part);
    Connect();

    ASSERT_EQ(TrackedCount(), 3u);
    EXPECT_EQ(Tracked(part)->DocumentType(), 1);
    EXPECT_EQ(Tracked(assembly)->DocumentType(), 2);
    EXPECT_EQ(Tracked(drawing)->DocumentType(), 3);
    EXPECT_EQ(Tracked(part)->Views().size(), 2u);
    // ElementsAre compares in order. The list is expected sorted by name, not in the order of
    // opening, which is why Assem1 stands before Bracket.
    EXPECT_THAT(Sinks(), ElementsAre(L"app DHostAppEvents", L"doc:Assem1 DHostAssemblyDocEvents",
                                     L"doc:Bracket DHostPartDocEvents", L"doc:Sheet DHostDrawingDocEvents",
                                     L"view:Assem1:1 DHostModelViewEvents", L"view:Bracket:1 DHostModelViewEvents",
                                     L"view:Bracket:2 DHostModelViewEvents", L"view:Sheet:1 DHostModelViewEvents"));
    // The table's reference and the host's connection, nothing more.
    ExpectRef(Tracked(part), 2);
    ExpectRef(Tracked(part)->Views().begin()->second, 2);
    EXPECT_EQ(Tracked(part)->DocumentEvents()->TypeLibraryMajor(), 30);

    EXPECT_EQ(Disconnect(), VARIANT_TRUE);
    EXPECT_EQ(TrackedCount(), 0u);
    EXPECT_THAT(Sinks(), IsEmpty());
}

TEST_F(EventsTest, TrackingAllOpenDocumentsAgainMakesNoSecondObjectButFindsNewViews) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT", 2);
    Open(2, L"C:\\Jobs\\Assem1.SLDASM");
    host_.SetActiveDocument(part);
    Connect();
    // Raw pointers are enough, as only identity is compared; holding them adds no references.
    std::map<IHostModelDoc*, CSwDocument*> documents;
    for (const auto& [key, value] : addin_->OpenDocuments()) documents[key.get()] = value.get();
    const CDocView* first_view = Tracked(part)->Views().begin()->second.get();

    // Forgets the Advise calls made while connecting, so that the counts below cover only what
    // follows.
    host_.ClearJournal();
    EXPECT_EQ(addin_->TrackAllOpenDocuments(), S_OK);
    EXPECT_EQ(addin_->TrackAllOpenDocuments(), S_OK);
    EXPECT_EQ(Calls(L"Advise"), 0u);
    std::map<IHostModelDoc*, CSwDocument*> again;
    for (const auto& [key, value] : addin_->OpenDocuments()) again[key.get()] = value.get();
    EXPECT_EQ(again, documents);
    EXPECT_EQ(Tracked(part)->Views().begin()->second.get(), first_view);

    // A view the user opened since is picked up by the next document event, once.
    host_.AddView(part);
    // Both events follow the new view, yet the Advise count since the journal was cleared must end
    // at 1: the first event to find the view connects it, and the other must not connect it again.
    EXPECT_EQ(host_.FireApplicationEvent(12, {L"Assem1.SLDASM", L"C:\\Jobs\\Assem1.SLDASM", 2}), kAnsweredOk);
    EXPECT_EQ(host_.FireApplicationEvent(22, {part->AsDispatch()}), kAnsweredOk);
    EXPECT_EQ(Tracked(part)->Views().size(), 3u);
    EXPECT_EQ(Calls(L"Advise"), 1u);
}

TEST_F(EventsTest, APassAsksEachTrackedDocumentOnlyForViewsAfterTheLastOneItReached) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT", 2);
    HostDocument* drawing = Open(3, L"C:\\Jobs\\Sheet.SLDDRW");
    host_.SetActiveDocument(drawing);
    Connect();

    host_.ClearJournal();
    EXPECT_EQ(addin_->TrackAllOpenDocuments(), S_OK);
    EXPECT_EQ(Calls(L"HostGetFirstModelView"), 0u);
    EXPECT_EQ(Calls(L"HostGetNextModelView"), 2u) << "one for each tracked document";
    EXPECT_EQ(Calls(L"HostHasActiveDocument"), 1u) << "once for the pass";

    // A view opened on a document that is not the active one, after the last view closed, and
    // after the last view stopped answering: each is found by the next pass, once.
    const struct {
        const char* label;
        std::function<void()> before;
    } rows[] = {
        {"a document that is not the active one", [] {}},
        {"its last view closed",
         [&] {
             sim::HostView* last = part->Views().back();
             EXPECT_EQ(host_.FireViewEvent(last, 6), kAnsweredOk);
             host_.RemoveView(part, last);
         }},
        {"its last view closed and stayed connected",
         [&] {
             sim::HostView* last = part->Views().back();
             host_.FailCall(last->Name() + L"/Unadvise", CONNECT_E_NOCONNECTION, 1);
             EXPECT_EQ(host_.FireViewEvent(last, 6), kAnsweredOk);
             host_.RemoveView(part, last);
         }},
        {"its last view does not answer",
         [&] { host_.FailCall(part->Views().back()->Name() + L"/HostGetNextModelView", RPC_E_DISCONNECTED, 1); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        row.before();
        host_.AddView(part);
        host_.ClearJournal();
        EXPECT_EQ(host_.FireApplicationEvent(12, {L"Sheet.SLDDRW", L"C:\\Jobs\\Sheet.SLDDRW", 3}), kAnsweredOk);
        EXPECT_EQ(addin_->TrackAllOpenDocuments(), S_OK);
        EXPECT_EQ(Calls(L"Advise"), 1u);
        EXPECT_TRUE(Tracked(part)->Views().Contains(part->Views().back()));
    }
    EXPECT_EQ(Disconnect(), VARIANT_TRUE);
    EXPECT_THAT(Sinks(), IsEmpty());
}

// T decides whether the referenced document is tracked: in these rows 2 and 3 let it through, 0
// and 1 do not. The fifth row pairs a part with T = 2 to show that the document's real type does
// not matter for that decision, though it is still the type recorded afterwards.
TEST_F(EventsTest, AssemblyReferenceEventsTrackDrawingsAndAssembliesByTheValueT) {
    HostDocument* assembly = Open(2, L"C:\\Jobs\\Assem1.SLDASM");
    host_.SetActiveDocument(assembly);
    Connect();
    const struct {
        const char* label;
        DISPID id;
        long type;  // of the referenced document
        long t;
        bool tracked;
    } rows[] = {
        {"22: a drawing with T = 3", 22, 3, 3, true},   {"22: a part with T = 1", 22, 1, 1, false},
        {"25: a drawing with T = 3", 25, 3, 3, true},   {"25: an assembly with T = 2", 25, 2, 2, true},
        {"22: a part let through by T = 2", 22, 1, 2, true}, {"22: a drawing with T = 0", 22, 3, 0, false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row opens a document with a path of its own, Ref1.x to Ref6.x, so an earlier row
        // cannot have tracked it already.
        const std::wstring path = L"C:\\Jobs\\Ref" + std::to_wstring(++n) + L".x";
        HostDocument* referenced = Open(row.type, path.c_str());
        // The two events place T differently: event 22 carries it third, after the document and a
        // 0, while event 25 has the path as an extra second argument and T fourth.
        const auto args = row.id == 22 ? std::vector<EventArg>{referenced->AsDispatch(), 0, row.t}
                                       : std::vector<EventArg>{referenced->AsDispatch(), path, 0, row.t};
        EXPECT_EQ(host_.FireDocumentEvent(assembly, row.id, args), kAnsweredOk);
        // Fatal on a mismatch, because the next check dereferences the tracked document.
        ASSERT_EQ(Tracked(referenced) != nullptr, row.tracked);
        if (row.tracked) {
            EXPECT_EQ(Tracked(referenced)->DocumentType(), row.type) << "the document's own type";
        }
    }
    // Neither nothing nor an object that is no document tracks anything.
    HostDocument* part = Open(1, L"C:\\Jobs\\Pin.SLDPRT");
    // T is 3 in both calls, a value that tracked a drawing above, so here it is the object passed
    // that prevents tracking. The second object is a component whose document is the part, and
    // even so the part must stay untracked. Both events are still answered with S_OK.
    EXPECT_EQ(host_.FireDocumentEvent(assembly, 22, {static_cast<IDispatch*>(nullptr), 0, 3}), kAnsweredOk);
    EXPECT_EQ(host_.FireDocumentEvent(assembly, 22, {host_.AddComponent(assembly, part)->AsDispatch(), 0, 3}),
              kAnsweredOk);
    EXPECT_EQ(Tracked(part), nullptr);
}

TEST_F(EventsTest, ComponentEventsTrackTheComponentsDocumentWithTheSinkOfItsOwnType) {
    HostDocument* assembly = Open(2, L"C:\\Jobs\\Assem1.SLDASM");
    host_.SetActiveDocument(assembly);
    Connect();
    // Opened after Connect, so neither document was there for the connection to find, and the
    // events below have to bring them in.
    HostDocument* gear = Open(1, L"C:\\Jobs\\Gear.SLDPRT");
    HostDocument* sheet = Open(3, L"C:\\Jobs\\Sheet.SLDDRW");

    host_.ClearJournal();
    EXPECT_EQ(host_.FireDocumentEvent(assembly, 46, {host_.AddComponent(assembly, gear)->AsDispatch()}), kAnsweredOk);
    ASSERT_NE(Tracked(gear), nullptr);
    EXPECT_EQ(Tracked(gear)->DocumentType(), 1);
    // The connection point asked for on the gear shows that the sink was chosen by the component's
    // document, a part, and not by the assembly that raised the event.
    EXPECT_THAT(host_.JournalOn(L"doc:Gear"),
                ::testing::Contains(JournalEntry{L"FindConnectionPoint", {L"DHostPartDocEvents"}}));
    EXPECT_EQ(host_.FireDocumentEvent(assembly, 47, {host_.AddComponent(assembly, sheet)->AsDispatch()}), kAnsweredOk);
    ASSERT_NE(Tracked(sheet), nullptr);
    EXPECT_EQ(Tracked(sheet)->DocumentType(), 3);

    // A component that is not loaded, one already tracked, an object that is no component.
    const size_t tracked = TrackedCount();
    for (IDispatch* object : {host_.AddComponent(assembly, nullptr)->AsDispatch(),
                              host_.AddComponent(assembly, gear)->AsDispatch(), gear->AsDispatch()})
        EXPECT_EQ(host_.FireDocumentEvent(assembly, 46, {object}), kAnsweredOk);
    EXPECT_EQ(TrackedCount(), tracked);
}

TEST_F(EventsTest, ADocumentOfAnotherTypeIsNeverTracked) {
    HostDocument* other = Open(4, L"C:\\Jobs\\Notes.TXT");
    // Opened after the document of type 4, so the walk at connection ends before it gets here, and
    // even this ordinary part stays untracked.
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT");
    host_.SetActiveDocument(part);
    Connect();  // still connected
    EXPECT_EQ(TrackedCount(), 0u) << "the walk stops at the first document it cannot track";
    EXPECT_FALSE(addin_->TrackDocument(other));
    // Here the failure does reach the host, as E_FAIL, whereas at connection it leaves the add-in
    // connected with just its application sink.
    EXPECT_EQ(host_.FireApplicationEvent(12, {L"Notes.TXT", L"C:\\Jobs\\Notes.TXT", 4}), std::vector<HRESULT>{E_FAIL});
    EXPECT_THAT(Sinks(), ElementsAre(L"app DHostAppEvents"));
    // Tracking the part directly succeeds, so the earlier failure has left nothing behind that
    // blocks other documents.
    EXPECT_TRUE(addin_->TrackDocument(part));
    EXPECT_EQ(Disconnect(), VARIANT_TRUE);
}

TEST_F(EventsTest, ClosingAViewErasesOnlyThatViewAndClosingTheDocumentErasesItWithItsViews) {
    HostDocument* part = Open(1, L"C:\\Jobs\\Bracket.SLDPRT", 3);
    Open(3, L"C:\\Jobs\\Sheet.SLDDRW");
    host_.SetActiveDocument(part);
    Connect();
    // Fetched before anything is removed, because the indexes shift afterwards.
    sim::HostView* second = part->Views()[1];

    // The event is fired while the view is still in the host's list, and the view is removed only
    // then. Closing the document below follows the same order.
    EXPECT_EQ(host_.FireViewEvent(second, 6), kAnsweredOk);
    host_.RemoveView(part, second);
    std::vector<IHostModelView*> views;
    for (const auto& [view, tracked] : Tracked(part)->Views()) views.push_back(view.get());
    // With the second view gone, indexes 0 and 1 are the original first and third views, which
    // matches the names Bracket:1 and Bracket:3 in the sink list.
    EXPECT_THAT(views, UnorderedElementsAre(part->Views()[0], part->Views()[1]));
    EXPECT_THAT(Sinks(), ElementsAre(L"app DHostAppEvents", L"doc:Bracket DHostPartDocEvents",
                                     L"doc:Sheet DHostDrawingDocEvents", L"view:Bracket:1 DHostModelViewEvents",
                                     L"view:Bracket:3 DHostModelViewEvents", L"view:Sheet:1 DHostModelViewEvents"));

    EXPECT_EQ(host_.FireDocumentEvent(part, 2), kAnsweredOk);
    host_.RemoveDocument(part);
    EXPECT_EQ(TrackedCount(), 1u);
    EXPECT_THAT(Sinks(), ElementsAre(L"app DHostAppEvents", L"doc:Sheet DHostDrawingDocEvents",
                                     L"view:Sheet:1 DHostModelViewEvents"));
}

// Keeps the low 32 bits of the pointer, in lower case and without leading zeros, to match the
// dump's text: 0x1400A2B30 becomes 400a2b30. Eight digits at most fit easily in the buffer.
std::wstring Hex(const void* object) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(object)));
    return text;
}

TEST_F(EventsTest, APartsRebuildDumpsItsFeatureTreeToTheDebuggerOutput) {
    sim::DocumentSetup setup = sim::DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT");
    // The second feature has a child, so the dump has to go one level down. The child's count
    // starts at 0 again although its parent is number 1.
    setup.features = {{L"Boss-Extrude1", {}}, {L"Cut-Extrude1", {{L"Sketch2", {}}}}};
    HostDocument* part = host_.AddDocument(setup);
    sim::DocumentSetup odd = sim::DocumentSetup::Saved(1, L"C:\\Jobs\\Odd.SLDPRT");
    // The second name holds printf conversions. Used as a format string it would read arguments
    // that were never passed, and %n would even write through one.
    odd.features = {{L"Nameless", {}}, {L"100%s %n %d", {}}};
    HostDocument* odd_part = host_.AddDocument(odd);
    HostDocument* assembly = Open(2, L"C:\\Jobs\\Assem1.SLDASM");
    host_.SetActiveDocument(part);
    Connect();
    const auto address = [this](const wchar_t* name) { return Hex(host_.Find(name)->Identity()); };

    // Created before the first event is fired, so that it is already listening when the dump is
    // written.
    sim::DebugOutputReader debugger;
    EXPECT_EQ(host_.FireDocumentEvent(part, 5), kAnsweredOk);
    EXPECT_THAT(debugger.Take(),
                ElementsAre(L"\n Feature Count= 0, FeatName = Boss-Extrude1, Address = " +
                                address(L"feature:Bracket:Boss-Extrude1"),
                            L"\n Feature Count= 1, FeatName = Cut-Extrude1, Address = " +
                                address(L"feature:Bracket:Cut-Extrude1"),
                            L"\n\t\t SubFeature Count= 0, SubFeatName = Sketch2, Address = " +
                                address(L"feature:Bracket:Cut-Extrude1/Sketch2")));

    // A feature without a name prints an empty one; a name is never read as a format.
    host_.AnswerNothing(L"HostGetFeatureName", 1);
    // One name request goes unanswered, so the first feature prints an empty name but keeps its
    // address, and the second prints its name as usual.
    EXPECT_EQ(host_.FireDocumentEvent(odd_part, 5), kAnsweredOk);
    EXPECT_THAT(debugger.Take(),
                ElementsAre(L"\n Feature Count= 0, FeatName = , Address = " + address(L"feature:Odd:Nameless"),
                            L"\n Feature Count= 1, FeatName = 100%s %n %d, Address = " +
                                address(L"feature:Odd:100%s %n %d")));

    // The same event id on an assembly is answered with S_OK but writes nothing. Take has already
    // removed the earlier lines, so any line left would come from this call.
    EXPECT_EQ(host_.FireDocumentEvent(assembly, 5), kAnsweredOk);
    EXPECT_THAT(debugger.Lines(), IsEmpty()) << "only a part dumps its tree";
}

// Made by a standard class factory, as any client may: such an object has nothing to track.
template <class T, class I>
ComPtr<T> MadeByClassFactory() {
    ComPtr<IClassFactory> factory;
    // EXPECT is used because the fatal ASSERT macros work only in functions that return void. The
    // caller checks the returned pointers instead.
    EXPECT_EQ(GetFactory<T>(IID_IClassFactory, factory.put_void()), S_OK);
    ComPtr<I> made;
    EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(I), made.put_void()), S_OK);
    // The downcast is valid because the factory for T creates a T, which implements I.
    return ComPtr<T>(static_cast<T*>(made.get()));
}

TEST_F(EventsTest, DocumentAndViewObjectsAreClassesOfTheTypeLibraryThatTrackNothingUninitialised) {
    ComPtr<CSwDocument> document = MadeByClassFactory<CSwDocument, ISwDocument>();
    ComPtr<CDocView> view = MadeByClassFactory<CDocView, IDocView>();
    ASSERT_TRUE(document && view);
    // Each cast names the interface through which the object is reached, and each object is then
    // asked for its own interface and for IDispatch.
    const struct {
        IUnknown* object;
        const IID* iid;
    } rows[] = {{static_cast<ISwDocument*>(document.get()), &IID_ISwDocument},
                {static_cast<ISwDocument*>(document.get()), &IID_IDispatch},
                {static_cast<IDocView*>(view.get()), &IID_IDocView},
                {static_cast<IDocView*>(view.get()), &IID_IDispatch}};
    for (const auto& row : rows) {
        ComPtr<IDispatch> dispatch;
        ASSERT_EQ(row.object->QueryInterface(*row.iid, dispatch.put_void()), S_OK);
        ComPtr<ITypeInfo> info;
        // Getting the type information must work on an object that has never been attached to a
        // document or view.
        EXPECT_EQ(dispatch->GetTypeInfo(0, 0, info.put()), S_OK);
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(document->QueryInterface(DIID_DHostPartDocEvents, none.put_void()), E_NOINTERFACE)
        << "its sinks are no part of the object";

    // The results differ by method: the document's start, track and stop calls report false, while
    // the dump and the reference call return S_OK with nothing done. For the view, starting fails
    // but stopping succeeds, as there is no sink to let go of.
    EXPECT_FALSE(document->StartDocumentSinks());
    EXPECT_FALSE(document->TrackDocumentViews());
    EXPECT_FALSE(document->StopDocumentSinks());
    EXPECT_EQ(document->DumpFeatureTree(), S_OK);
    EXPECT_EQ(document->TrackReferencedDocument(document.get(), 2), S_OK);
    EXPECT_FALSE(view->StartViewSink());
    EXPECT_TRUE(view->StopViewSink());
}

}  // namespace
}  // namespace vrp::test
