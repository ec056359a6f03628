// Event sources of the host stand-in: real connection points on the application, the documents
// and the views, the IHostEventSource wrapper over them, and events that reach a sink the way
// the add-in's sinks read them (through the registered host type library).
#include "com/Strings.h"
#include "sim/host/EventSteps.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostView.h"
#include "tests/host/TestObjects.h"
#include "tests/support/RefCount.h"

#include <gtest/gtest.h>
#include <olectl.h>

#include <string>
#include <vector>

namespace vrp::test {
namespace {

using sim::EventArg;
using sim::HostDocument;
using sim::HostModel;

// A GUID in braces takes 38 characters and a terminator, so 40 is enough and StringFromGUID2 does
// not fail for lack of room.
std::wstring IidText(REFIID iid) {
    wchar_t text[40] = {};
    ::StringFromGUID2(iid, text, 40);
    return text;
}

// Goes through QueryInterface as a client would, so each use also checks that the object offers
// the wrapper interface.
ComPtr<IHostEventSource> EventSourceOf(IUnknown* object) {
    ComPtr<IHostEventSource> source;
    EXPECT_EQ(S_OK, object->QueryInterface(IID_IHostEventSource, source.put_void()));
    return source;
}

// Connects through the wrapper, which takes the interface id as text, and returns what the call
// left in the cookie. A caller that tests a refusal passes the expected error and can ignore the
// result.
long Advise(IUnknown* source_object, REFIID events, IUnknown* sink, HRESULT expected = S_OK) {
    long cookie = -1;
    EXPECT_EQ(expected, EventSourceOf(source_object)->HostAdviseEvents(MakeBstr(IidText(events)).get(), sink, &cookie));
    return cookie;
}

// What a sink saw, with the type it converted each argument to.
std::vector<std::wstring> Typed(const HostModel& model, const TypedSink::Event& event) {
    // The type is written in front of the value, so an argument with the right value but the wrong
    // type still fails the comparison.
    std::vector<std::wstring> typed;
    for (const auto& arg : event.args) {
        const VARIANT& v = *arg.get();
        switch (V_VT(&v)) {
        case VT_I4: typed.push_back(L"long " + std::to_wstring(V_I4(&v))); break;
        // A null BSTR is a valid empty string in COM, so it is shown as empty text and not passed
        // to the wstring constructor.
        case VT_BSTR: typed.push_back(L"text " + std::wstring(V_BSTR(&v) ? V_BSTR(&v) : L"")); break;
        case VT_DISPATCH: typed.push_back(L"object " + model.ObjectText(V_DISPATCH(&v))); break;
        // A type the sink should have converted shows by its number. A double left as it was would
        // read "vt 5" instead of "long 2".
        default: typed.push_back(L"vt " + std::to_wstring(V_VT(&v)));
        }
    }
    return typed;
}

// One event to fire and what the sink must make of it. A row names its source by number because
// the source objects do not exist until the loop has built the model.
struct EventCase {
    const char* label;
    int source;  // 0 application, 1 assembly document, 2 view
    DISPID id;
    // A function and not a list, since document arguments can be made only from the model of the
    // running case.
    std::vector<EventArg> (*args)(HostModel&);
    std::wstring name;
    // The arguments in the form Typed gives them, first declared argument first.
    std::vector<std::wstring> seen;
};

TEST(HostEvents, ArgumentsReachTheSinkInDeclarationOrderConvertedToTheDeclaredTypes) {
    const EventCase cases[] = {
        {"no arguments", 0, 4, [](HostModel&) { return std::vector<EventArg>{}; }, L"AppShutdownNotify", {}},
        {"a short becomes a long", 0, 11,
         [](HostModel&) {
             // The variant is filled by hand so that the argument sets out as a VT_I2. The sink
             // must report "long 2", which shows the conversion to the declared type.
             VARIANT options;
             V_VT(&options) = VT_I2;
             V_I2(&options) = 2;
             return std::vector<EventArg>{L"C:\\Jobs\\Open.SLDPRT", EventArg(options)};
         },
         L"AppFileOpenPreNotify", {L"text C:\\Jobs\\Open.SLDPRT", L"long 2"}},
        {"a number given as text becomes a long", 0, 12,
         [](HostModel&) { return std::vector<EventArg>{L"Bracket.SLDPRT", L"C:\\Jobs\\Bracket.SLDPRT", L"1"}; },
         L"AppDocumentLoadNotify", {L"text Bracket.SLDPRT", L"text C:\\Jobs\\Bracket.SLDPRT", L"long 1"}},
        {"a document argument", 0, 22,
         [](HostModel& m) { return std::vector<EventArg>{m.Document(L"Bracket")->AsDispatch()}; },
         L"AppDocumentNewNotify", {L"object doc:Bracket"}},
        {"four arguments on an assembly", 1, 25,
         [](HostModel& m) {
             // The two numbers are passed as plain integers and expected as "long 0" and "long 3".
             // The zero checks that an argument is not dropped for being empty-looking.
             return std::vector<EventArg>{m.Document(L"Sheet")->AsDispatch(), L"C:\\Jobs\\Sheet.SLDDRW", 0, 3};
         },
         L"AssemblyReferenceOpenNotify",
         {L"object doc:Sheet", L"text C:\\Jobs\\Sheet.SLDDRW", L"long 0", L"long 3"}},
        {"a double becomes a long on a view", 2, 1, [](HostModel&) { return std::vector<EventArg>{2.0}; },
         L"ViewRepaintNotify", {L"long 2"}},
    };
    // Each case builds its own model and sink, so the single result and single event checked below
    // can come only from this case's firing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HostModel model;
        model.AllowSinksLeftConnected();  // the stand-in's own test: its sinks may stay
        model.AddDocument(sim::DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT"));
        HostDocument* assembly = model.AddDocument(sim::DocumentSetup::Saved(2, L"C:\\Jobs\\Assem.SLDASM"));
        model.AddDocument(sim::DocumentSetup::Saved(3, L"C:\\Jobs\\Sheet.SLDDRW"));
        // The source number picks three things that must agree: the event interface, the object to
        // connect to, and below the method that fires. A mismatch would leave the sink unconnected
        // or the event undelivered.
        const IID& events = c.source == 0 ? DIID_DHostAppEvents
                            : c.source == 1 ? DIID_DHostAssemblyDocEvents
                                            : DIID_DHostModelViewEvents;
        IUnknown* source = c.source == 0   ? static_cast<IUnknown*>(model.Application()->AsDispatch())
                           : c.source == 1 ? static_cast<IUnknown*>(assembly->AsDispatch())
                                           : static_cast<IUnknown*>(assembly->Views().front()->AsDispatch());
        ComPtr<TypedSink> sink = Make<TypedSink>(events, 30);
        Advise(source, events, sink.get());

        // Built after the documents have been added, because a row may look up "Bracket" or
        // "Sheet" by name.
        const auto args = c.args(model);
        const auto results = c.source == 0   ? model.FireApplicationEvent(c.id, args)
                             : c.source == 1 ? model.FireDocumentEvent(assembly, c.id, args)
                                             : model.FireViewEvent(assembly->Views().front(), c.id, args);
        // One connected sink gives one result, so this fails both when the sink is missed and when
        // it is called twice.
        EXPECT_EQ(std::vector<HRESULT>{S_OK}, results);
        // An assertion that stops the test, since the lines below index the first event.
        ASSERT_EQ(1u, sink->events.size());
        EXPECT_EQ(S_OK, sink->events[0].resolved);
        EXPECT_EQ(c.name, sink->events[0].name);
        EXPECT_EQ(c.seen, Typed(model, sink->events[0]));
    }
}

// Named arguments go first in the argument array under their ids, the positional ones after them
// last to first: a sink that reads names finds every argument in its declared place.
TEST(HostEvents, NamedArgumentsTravelUnderTheirIdsBeforeThePositionalOnes) {
    HostModel model;
    model.AllowSinksLeftConnected();  // the stand-in's own test: its sinks may stay
    HostDocument* assembly = model.AddDocument(sim::DocumentSetup::Saved(2, L"C:\\Jobs\\Assem.SLDASM"));
    HostDocument* sheet = model.AddDocument(sim::DocumentSetup::Saved(3, L"C:\\Jobs\\Sheet.SLDDRW"));
    ComPtr<TypedSink> sink = Make<TypedSink>(DIID_DHostAssemblyDocEvents, 30);
    Advise(assembly->AsDispatch(), DIID_DHostAssemblyDocEvents, sink.get());

    // The two plain values fill places 0 and 1. The pairs give id and value, so {3, 3} fills place
    // 3 with 3 and {2, 0} fills place 2 with 0. In declared order the sink sees the sheet, the
    // path, 0 and 3.
    EXPECT_EQ(std::vector<HRESULT>{S_OK},
              model.FireDocumentEvent(assembly, 25, {sheet->AsDispatch(), L"C:\\Jobs\\Sheet.SLDDRW"},
                                      {{3, 3}, {2, 0}}));
    ASSERT_EQ(1u, sink->events.size());
    EXPECT_EQ(S_OK, sink->events[0].resolved);
    // The ids arrive in the order they were given, 3 before 2, and are not sorted.
    EXPECT_EQ((std::vector<DISPID>{3, 2}), sink->events[0].named);
    EXPECT_EQ((std::vector<std::wstring>{L"object doc:Sheet", L"text C:\\Jobs\\Sheet.SLDDRW", L"long 0", L"long 3"}),
              Typed(model, sink->events[0]));
}

TEST(HostEvents, FiringAnswersEverySinksResultInAdviseOrder) {
    HostModel model;
    model.AllowSinksLeftConnected();  // the stand-in's own test: its sinks may stay
    ComPtr<TypedSink> first = Make<TypedSink>(DIID_DHostAppEvents, 30);
    ComPtr<TypedSink> second = Make<TypedSink>(DIID_DHostAppEvents, 30);
    // The first sink fails on purpose. The second must still be called, and the failure must stay
    // in the first place of the answer.
    first->answer = E_FAIL;
    Advise(model.Application()->AsDispatch(), DIID_DHostAppEvents, first.get());
    Advise(model.Application()->AsDispatch(), DIID_DHostAppEvents, second.get());

    // Results follow the order of the two Advise calls above, so swapping those would swap the
    // expected values.
    EXPECT_EQ((std::vector<HRESULT>{E_FAIL, S_OK}), model.FireApplicationEvent(5));
    EXPECT_EQ(1u, first->events.size());
    EXPECT_EQ(1u, second->events.size());
}

TEST(HostEvents, EachDocumentFiresOnlyTheEventInterfaceOfItsType) {
    // The table holds addresses of the interface ids, and the cases below point at the same
    // objects, so comparing pointers is enough to tell which one a document should fire.
    const IID* all[] = {&DIID_DHostAppEvents, &DIID_DHostPartDocEvents, &DIID_DHostAssemblyDocEvents,
                        &DIID_DHostDrawingDocEvents, &DIID_DHostModelViewEvents};
    const struct {
        long type;
        // For a type with no event interface this is null, so no entry of the table matches and
        // each of the five must be refused.
        const IID* fired;  // null: none
    } cases[] = {{1, &DIID_DHostPartDocEvents},
                 {2, &DIID_DHostAssemblyDocEvents},
                 {3, &DIID_DHostDrawingDocEvents},
                 {4, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        HostModel model;
        model.AllowSinksLeftConnected();  // the stand-in's own test: its sinks may stay
        HostDocument* document = model.AddDocument(sim::DocumentSetup::Saved(c.type, L"C:\\Jobs\\Doc.x"));
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(S_OK, document->AsDispatch()->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
        for (const IID* events : all) {
            const bool fired = events == c.fired;
            ComPtr<TypedSink> sink = Make<TypedSink>(*events, 30);
            // The wrapper and FindConnectionPoint below must agree: both succeed for the
            // document's own event interface, and both answer CONNECT_E_NOCONNECTION for the
            // others.
            Advise(document->AsDispatch(), *events, sink.get(), fired ? S_OK : CONNECT_E_NOCONNECTION);

            ComPtr<IConnectionPoint> point;
            EXPECT_EQ(fired ? S_OK : CONNECT_E_NOCONNECTION, container->FindConnectionPoint(*events, point.put()));
            // A refused lookup must leave the out pointer null, and there is then no point to
            // question further.
            if (!fired) {
                EXPECT_FALSE(point);
                continue;
            }
            // The connection point has to lead back to where it was found: it reports the
            // interface asked for, and its container is the same pointer the document gave.
            IID reported{};
            EXPECT_EQ(S_OK, point->GetConnectionInterface(&reported));
            EXPECT_EQ(*events, reported);
            ComPtr<IConnectionPointContainer> back;
            EXPECT_EQ(S_OK, point->GetConnectionPointContainer(back.put()));
            EXPECT_EQ(container.get(), back.get());
        }
    }
}

// Covers refusals through the wrapper and on the connection point itself. The reference counts at
// the end catch a sink that was stored before the refusal was decided.
TEST(HostEvents, AdviseRefusesWhatItCannotConnect) {
    HostModel model;
    IUnknown* app = model.Application()->AsDispatch();
    ComPtr<TypedSink> sink = Make<TypedSink>(DIID_DHostAppEvents, 30);
    ComPtr<IHostEventSource> source = EventSourceOf(app);
    long cookie = 0;

    // The interface's name is not a GUID in text form, so it is refused as a bad argument. The
    // null text on the next line gets the same answer, while a null sink or a null cookie pointer
    // gives E_POINTER.
    EXPECT_EQ(E_INVALIDARG, source->HostAdviseEvents(MakeBstr(L"DHostAppEvents").get(), sink.get(), &cookie));
    EXPECT_EQ(E_INVALIDARG, source->HostAdviseEvents(nullptr, sink.get(), &cookie));
    EXPECT_EQ(E_POINTER, source->HostAdviseEvents(MakeBstr(IidText(DIID_DHostAppEvents)).get(), nullptr, &cookie));
    EXPECT_EQ(E_POINTER, source->HostAdviseEvents(MakeBstr(IidText(DIID_DHostAppEvents)).get(), sink.get(), nullptr));
    // An object without a dispatch interface cannot be called back.
    ComPtr<PlainObject> plain = Make<PlainObject>();
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT,
              source->HostAdviseEvents(MakeBstr(IidText(DIID_DHostAppEvents)).get(), plain.get(), &cookie));
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(S_OK, app->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID_DHostAppEvents, point.put()));
    // Starts at a value other than zero, so the zero expected afterwards shows that the failed
    // Advise cleared it.
    DWORD raw_cookie = 0xdeadbeef;
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, point->Advise(plain.get(), &raw_cookie));
    EXPECT_EQ(0u, raw_cookie);
    // None of the refusals kept a reference.
    ExpectRef(sink.get(), 1);
    ExpectRef(plain.get(), 1);
}

TEST(HostEvents, UnadvisingReleasesTheSinkAndCookiesBelongToTheirConnection) {
    // This model is not told to allow leftover sinks. Both connections are undone before the end,
    // one through the wrapper and one on the connection point.
    HostModel model;
    HostDocument* first = model.AddDocument(sim::DocumentSetup::Saved(1, L"C:\\Jobs\\A.SLDPRT"));
    HostDocument* second = model.AddDocument(sim::DocumentSetup::Saved(1, L"C:\\Jobs\\B.SLDPRT"));
    ComPtr<TypedSink> sink = Make<TypedSink>(DIID_DHostPartDocEvents, 30);
    const std::wstring part = IidText(DIID_DHostPartDocEvents);

    const long on_first = Advise(first->AsDispatch(), DIID_DHostPartDocEvents, sink.get());
    const long on_second = Advise(second->AsDispatch(), DIID_DHostPartDocEvents, sink.get());
    // Zero is kept free so that it can stand for no connection. The two documents must also give
    // different cookies, or the mix-up tested below could not be told from a correct call.
    EXPECT_NE(0, on_first);
    EXPECT_NE(on_first, on_second);
    // One reference is the test's own and each of the two connections holds one more.
    ExpectRef(sink.get(), 3);

    // The first document's cookie means nothing to the second.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, EventSourceOf(second->AsDispatch())->HostUnadviseEvents(MakeBstr(part).get(), on_first));
    // Runs after the same cookie was refused by the second document, so its success also shows
    // that the refusal did not disturb the first document's connection.
    EXPECT_EQ(S_OK, EventSourceOf(first->AsDispatch())->HostUnadviseEvents(MakeBstr(part).get(), on_first));
    ExpectRef(sink.get(), 2);
    // A cookie is spent once it has been used; a repeated call is refused and does not release the
    // sink again.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, EventSourceOf(first->AsDispatch())->HostUnadviseEvents(MakeBstr(part).get(), on_first));
    // With no sink left there are no results, so the list is empty.
    EXPECT_TRUE(model.FireDocumentEvent(first, 2).empty());

    // The wrapper's cookie is the connection point's own.
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(S_OK, second->AsDispatch()->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID_DHostPartDocEvents, point.put()));
    // The cookie came from the wrapper's advise, yet the raw point accepts it. That works only if
    // both share one table of connections.
    EXPECT_EQ(S_OK, point->Unadvise(static_cast<DWORD>(on_second)));
    ExpectRef(sink.get(), 1);
}

// Guards the delivery loop: a sink that disconnects inside its own callback must not make the loop
// skip the next sink or touch a released one.
TEST(HostEvents, ASinkMayUnadviseItselfWhileTheEventIsDelivered) {
    HostModel model;
    model.AllowSinksLeftConnected();  // the stand-in's own test: its sinks may stay
    HostDocument* part = model.AddDocument(sim::DocumentSetup::Saved(1, L"C:\\Jobs\\A.SLDPRT"));
    ComPtr<TypedSink> leaving = Make<TypedSink>(DIID_DHostPartDocEvents, 30);
    ComPtr<TypedSink> staying = Make<TypedSink>(DIID_DHostPartDocEvents, 30);
    const long cookie = Advise(part->AsDispatch(), DIID_DHostPartDocEvents, leaving.get());
    Advise(part->AsDispatch(), DIID_DHostPartDocEvents, staying.get());
    // Runs while the event is being delivered. It captures locals by reference, so events must be
    // fired only while they are alive.
    leaving->during_invoke = [&] {
        EXPECT_EQ(S_OK, EventSourceOf(part->AsDispatch())
                            ->HostUnadviseEvents(MakeBstr(IidText(DIID_DHostPartDocEvents)).get(), cookie));
    };

    // The sink that leaves is first in line, and both results still come back. Only the next
    // firing is down to the one that stayed.
    EXPECT_EQ(2u, model.FireDocumentEvent(part, 2).size());
    EXPECT_EQ(1u, model.FireDocumentEvent(part, 2).size());
    EXPECT_EQ(1u, leaving->events.size());
    EXPECT_EQ(2u, staying->events.size());
    // The connection's reference is gone after the delivery, which leaves the test's own.
    ExpectRef(leaving.get(), 1);
}

// The sink table is shown once; each step after that shows only the rows it changed, and says so
// when it changed none.
TEST(HostEvents, EventStepsShowOnlyWhatEachStepChangedInTheSinkTable) {
    HostModel model;
    model.AllowSinksLeftConnected();  // the stand-in's own test: its sinks may stay
    std::vector<std::wstring> sink_lines;
    // Keeps the lines of the sink table, told by their prefixes, and drops what the runner prints
    // about the step itself.
    sim::EventStepRunner runner(model, [&](const std::wstring& line) {
        if (line.starts_with(L"  sinks") || line.starts_with(L"    ")) sink_lines.push_back(line);
    });
    // The first full table is the base for the comparisons, so it has to be printed before any
    // step runs.
    runner.PrintSinks();
    EXPECT_EQ(std::vector<std::wstring>{L"  sinks: application not connected"}, sink_lines);

    ComPtr<TypedSink> sink = Make<TypedSink>(DIID_DHostAppEvents, 30);
    // The rows share one model and one runner and depend on their order: the first makes Part7,
    // the next two rebuild it, and the last closes it.
    const struct {
        const char* label;
        sim::EventStep step;
        bool advise_first;  // an application sink connects before the step
        std::vector<std::wstring> shown;
    } steps[] = {
        {"a new document", {L"new", {L"part", L"Part7"}}, false,
         {L"  sinks now: doc:Part7 (part): not connected; views: view:Part7:1 not connected"}},
        {"a sink connected", {L"regen", {L"Part7"}}, true, {L"  sinks now: application DHostAppEvents"}},
        {"nothing changed", {L"regen", {L"Part7"}}, false, {L"  sinks: no change"}},
        {"a document closed", {L"close", {L"Part7"}}, false, {L"  sinks now: doc:Part7 gone"}},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.label);
        // The connection is made outside the runner, which has to notice it by comparing with the
        // table it last showed. The row after it then reports no change.
        if (c.advise_first) Advise(model.Application()->AsDispatch(), DIID_DHostAppEvents, sink.get());
        // Emptied just before the step, so the comparison sees the lines of this step alone.
        sink_lines.clear();
        EXPECT_TRUE(runner.Run(c.step));
        EXPECT_EQ(c.shown, sink_lines);
    }
}

}  // namespace
}  // namespace vrp::test
