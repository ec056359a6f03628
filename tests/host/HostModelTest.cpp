// The host stand-in's model: documents and their views, features and components, the command
// manager with groups and tabs, the call journal, injected failures and reference counts.
#include "com/Strings.h"
#include "com/Variant.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostCommandGroup.h"
#include "sim/host/HostCommandManager.h"
#include "sim/host/HostCommandTab.h"
#include "sim/host/HostCommandTabBox.h"
#include "sim/host/HostComponent.h"
#include "sim/host/HostConnection.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostView.h"
#include "tests/host/TestObjects.h"
#include "tests/support/HostProblems.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/RefCount.h"
#include "ui/HostWindowFinder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <olectl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vrp::test {
namespace {

using sim::DocumentSetup;
using sim::FeatureSetup;
using sim::HostDocument;
using sim::HostModel;

// Gets the application by the connection interface, as an add-in does, so the returned pointer
// counts as an outside reference and the call lands in the journal.
ComPtr<ISldWorks> App(HostModel& model) {
    ComPtr<ISldWorks> app;
    EXPECT_EQ(S_OK, model.Connection()->HostGetApplicationInterface(app.put()));
    return app;
}

// Takes over the BSTR and frees it, so the caller's variable must not be read again until a new
// call has filled it. Null becomes "(null)", which keeps a missing text apart from an empty one.
std::wstring Text(BSTR text) {
    const std::wstring value = text ? std::wstring(text, ::SysStringLen(text)) : L"(null)";
    ::SysFreeString(text);
    return value;
}

// Feature names on one level, each followed by its sub-features in brackets.
std::wstring FeatureTree(IHostFeature* first, bool subs) {
    // Works by recursion: a nested call handles the sub-features of one feature, and the loop
    // handles its siblings. The given feature is where the walk starts, so features before it are
    // not listed.
    std::wstring tree;
    ComPtr<IHostFeature> feature(first);
    while (feature) {
        BSTR name = nullptr;
        feature->HostGetFeatureName(&name);
        tree += (tree.empty() ? L"" : L" ") + Text(name);
        // A feature without sub-features leaves this null, and then no brackets are written.
        ComPtr<IHostFeature> sub;
        feature->HostGetFirstSubFeature(sub.put());
        if (sub) tree += L"[" + FeatureTree(sub.get(), true) + L"]";
        ComPtr<IHostFeature> next;
        // Siblings are reached by a different call on each level. With subs false the walk goes
        // from Origin to Boss-Extrude1; inside Cut-Extrude1 it is true and goes from Sketch2 to
        // Sketch3.
        if (subs) feature->HostGetNextSubFeature(next.put());
        else feature->HostGetNextFeature(next.put());
        feature = next;
    }
    return tree;
}

// Builds a one-dimensional VT_I4 array and hands it to the returned variant, which owns it from
// then on. The lower bound can be set so that tests can make arrays a client should not send.
UniqueVariant LongArray(std::vector<LONG> values, LONG lower = 0) {
    UniqueVariant v;
    SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), lower};
    SAFEARRAY* array = ::SafeArrayCreate(VT_I4, 1, &bound);
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
        // Safe array indexes count from the lower bound: with lower 1 the first value goes to
        // index 1, and index 0 would be out of range.
        LONG index = lower + i;
        ::SafeArrayPutElement(array, &index, &values[static_cast<size_t>(i)]);
    }
    V_VT(v.get()) = VT_ARRAY | VT_I4;
    V_ARRAY(v.get()) = array;
    return v;
}

// The text counterpart of LongArray, with the same rule for the lower bound and the same owner for
// the array.
UniqueVariant StringArray(const std::vector<std::wstring>& values, LONG lower = 0) {
    UniqueVariant v;
    SAFEARRAYBOUND bound{static_cast<ULONG>(values.size()), lower};
    SAFEARRAY* array = ::SafeArrayCreate(VT_BSTR, 1, &bound);
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
        LONG index = lower + i;
        // SafeArrayPutElement stores a copy of a BSTR, so this one may be freed at the end of each
        // turn.
        UniqueBstr text = MakeBstr(values[static_cast<size_t>(i)]);
        ::SafeArrayPutElement(array, &index, text.get());
    }
    V_VT(v.get()) = VT_ARRAY | VT_BSTR;
    V_ARRAY(v.get()) = array;
    return v;
}

TEST(HostModel, DocumentsAreWalkedInOrderWithTheirNamesViewsAndFeatures) {
    HostModel model;
    // The 2 asks for two views, which the walk below must find before it reaches null. The
    // assembly is made with 0 and must have none.
    DocumentSetup part = DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT", 2);
    part.features = {{L"Origin", {}}, {L"Boss-Extrude1", {{L"Sketch1", {}}}},
                     {L"Cut-Extrude1", {{L"Sketch2", {}}, {L"Sketch3", {}}}}};
    model.AddDocument(part);
    model.AddDocument(DocumentSetup::Unsaved(2, L"Assem1", 0));
    ComPtr<ISldWorks> app = App(model);

    ComPtr<IHostModelDoc> first;
    ASSERT_EQ(S_OK, app->HostGetFirstDocument(first.put()));
    BSTR text = nullptr;
    // One variable serves several calls. Text frees the string after each use, and the next call
    // fills it anew.
    first->HostGetDocumentPathName(&text);
    EXPECT_EQ(L"C:\\Jobs\\Bracket.SLDPRT", Text(text));
    first->HostGetDocumentTitle(&text);
    EXPECT_EQ(L"Bracket.SLDPRT", Text(text));
    long type = 0;
    first->HostGetDocumentType(&type);
    EXPECT_EQ(1, type);

    ComPtr<IHostModelView> view;
    ASSERT_EQ(S_OK, first->HostGetFirstModelView(view.put()));
    ComPtr<IHostModelView> second_view;
    view->HostGetNextModelView(second_view.put());
    ASSERT_TRUE(second_view);
    // The end of a list is a null pointer. The same holds for views, documents and features.
    ComPtr<IHostModelView> no_view;
    second_view->HostGetNextModelView(no_view.put());
    EXPECT_FALSE(no_view);

    ComPtr<IHostFeature> feature;
    ASSERT_EQ(S_OK, first->HostGetFirstFeature(feature.put()));
    // The walk starts at the top level, so subs is false. The brackets show that sketches are met
    // only under their own feature.
    EXPECT_EQ(L"Origin Boss-Extrude1[Sketch1] Cut-Extrude1[Sketch2 Sketch3]", FeatureTree(feature.get(), false));

    ComPtr<IHostModelDoc> assembly;
    first->HostGetNextDocument(assembly.put());
    ASSERT_TRUE(assembly);
    assembly->HostGetDocumentPathName(&text);
    EXPECT_EQ(L"", Text(text)) << "never saved";
    assembly->HostGetDocumentTitle(&text);
    EXPECT_EQ(L"Assem1", Text(text));
    ComPtr<IHostModelView> none;
    // Having no view is an ordinary answer and not an error: the call succeeds and gives null.
    EXPECT_EQ(S_OK, assembly->HostGetFirstModelView(none.put()));
    EXPECT_FALSE(none);
    ComPtr<IHostModelDoc> after_last;
    assembly->HostGetNextDocument(after_last.put());
    EXPECT_FALSE(after_last);
}

// Protects the walk in FeatureTree: if a sub-feature answered the top-level sibling call, or the
// reverse, a client would leave its level and meet features twice.
TEST(HostModel, FeatureSiblingsStayOnTheirOwnLevel) {
    HostModel model;
    DocumentSetup part = DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT");
    part.features = {{L"Boss-Extrude1", {{L"Sketch1", {}}, {L"Sketch2", {}}}}, {L"Fillet1", {}}};
    ComPtr<IHostFeature> top;
    model.AddDocument(part)->HostGetFirstFeature(top.put());
    ComPtr<IHostFeature> sub;
    top->HostGetFirstSubFeature(sub.put());

    ComPtr<IHostFeature> answer;
    // Boss-Extrude1 does have a next feature, Fillet1, but only through the top-level call. This
    // call must not fall back on it.
    EXPECT_EQ(S_OK, top->HostGetNextSubFeature(answer.put()));
    EXPECT_FALSE(answer) << "a top-level feature has no sub-feature siblings";
    EXPECT_EQ(S_OK, sub->HostGetNextFeature(answer.put()));
    EXPECT_FALSE(answer) << "a sub-feature has no top-level siblings";
    // Sketch2 follows Sketch1, which shows that the nulls above come from the level and not from a
    // lack of siblings.
    EXPECT_EQ(S_OK, sub->HostGetNextSubFeature(answer.put()));
    EXPECT_TRUE(answer);
}

// Three calls ask about the active document in different ways, and client code may use whichever
// it likes, so they must agree both with and without one.
TEST(HostModel, ActiveDocumentQueriesAgreeOnPresence) {
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active);
        HostModel model;
        HostDocument* part = model.AddDocument(DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT"));
        if (active) model.SetActiveDocument(part);
        ComPtr<ISldWorks> app = App(model);

        ComPtr<IHostModelDoc> document;
        // The result code is S_OK in both rounds. Whether there is an active document shows only
        // in the pointer.
        EXPECT_EQ(S_OK, app->HostGetActiveDocument(document.put()));
        ComPtr<IDispatch> dispatch, presence;
        EXPECT_EQ(S_OK, app->HostGetActiveDocumentDispatch(dispatch.put()));
        EXPECT_EQ(S_OK, app->HostHasActiveDocument(presence.put()));
        EXPECT_EQ(active, static_cast<bool>(document));
        EXPECT_EQ(active, static_cast<bool>(dispatch));
        EXPECT_EQ(active, static_cast<bool>(presence));
        if (active) {
            EXPECT_EQ(L"doc:Bracket", model.ObjectText(dispatch.get()));
        }
    }
}

TEST(HostModel, QueriedStateIsTheDocumentsAnswerAndAFailureLeavesTheCallersValue) {
    HostModel model;
    DocumentSetup setup = DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT");
    // Set to true while the caller's variable starts at false, so the true read back can have come
    // only from the document.
    setup.queried_state = true;
    HostDocument* part = model.AddDocument(setup);

    VARIANT_BOOL state = VARIANT_FALSE;
    EXPECT_EQ(S_OK, part->HostQueryActiveDocumentState(&state));
    EXPECT_EQ(VARIANT_TRUE, state);

    model.FailCall(L"HostQueryActiveDocumentState", E_FAIL);
    // Neither VARIANT_FALSE (0) nor VARIANT_TRUE (-1), so a 7 read afterwards shows that the
    // failing call wrote nothing at all.
    state = 7;
    EXPECT_EQ(E_FAIL, part->HostQueryActiveDocumentState(&state));
    EXPECT_EQ(7, state);
}

TEST(HostModel, ComponentsAnswerTheirDocumentOrNone) {
    HostModel model;
    HostDocument* assembly = model.AddDocument(DocumentSetup::Saved(2, L"C:\\Jobs\\Assem1.SLDASM"));
    HostDocument* part = model.AddDocument(DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT"));
    sim::HostComponent* loaded = model.AddComponent(assembly, part);
    // A component may exist without a loaded document; null stands for that state.
    sim::HostComponent* unloaded = model.AddComponent(assembly, nullptr);

    ComPtr<IDispatch> document;
    EXPECT_EQ(S_OK, loaded->HostGetComponentDocument(document.put()));
    EXPECT_EQ(L"doc:Bracket", model.ObjectText(document.get()));
    // The missing document is told by a null pointer with S_OK, so callers have to check the
    // pointer as well as the result.
    EXPECT_EQ(S_OK, unloaded->HostGetComponentDocument(document.put()));
    EXPECT_FALSE(document);
}

// Keeps apart two cases that both give no ids: nothing was stored, and an entry was stored with an
// empty list. Both leave the variant VT_EMPTY with count 0, and only the found flag differs.
TEST(HostModel, StoredCommandGroupIdsComeAsAZeroBasedLongArray) {
    const struct {
        const char* label;
        bool stored;
        // The first member is the found flag the host reports and the second the ids in their
        // stored order, which is not sorted: 3 comes before 2.
        sim::StoredCommandGroupIds ids;
        long count;
        VARTYPE type;
        VARIANT_BOOL found;
    } cases[] = {
        {"nothing stored", false, {}, 0, VT_EMPTY, VARIANT_FALSE},
        {"two ids", true, {true, {3, 2}}, 2, VT_ARRAY | VT_I4, VARIANT_TRUE},
        {"found without ids", true, {true, {}}, 0, VT_EMPTY, VARIANT_TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HostModel model;
        if (c.stored) model.SetStoredCommandGroupIds(1, c.ids);
        // The count starts at -1 and the flag at 7, values no row expects, so a call that failed
        // to write them would be noticed.
        long count = -1;
        UniqueVariant ids;
        VARIANT_BOOL found = 7;
        EXPECT_EQ(S_OK, model.CommandManager()->HostGetStoredCommandGroupIds(1, &count, ids.get(), &found));
        EXPECT_EQ(c.count, count);
        EXPECT_EQ(c.type, ids.type());
        EXPECT_EQ(c.found, found);
        // With a count of 0 there is no array to render, so the content is compared only for the
        // row that has ids.
        if (c.count) {
            EXPECT_EQ(L"[3, 2]", model.VariantText(*ids.get()));
        }
    }
}

// Follows one group through its life: made, filled, read back from the model, refused a second
// time under the same id, removed, and removed again.
TEST(HostModel, CommandGroupKeepsWhatWasRegisteredAndExistsOncePerId) {
    HostModel model;
    sim::HostCommandManager* manager = model.CommandManager();
    ComPtr<IHostCommandGroup> group;
    long error = -1;
    ASSERT_EQ(S_OK, manager->HostCreateCommandGroup(1, MakeBstr(L"Verrano").get(), MakeBstr(L"Tip").get(),
                                                    MakeBstr(L"Hint").get(), -1, VARIANT_FALSE, &error, group.put()));
    EXPECT_EQ(0, error);
    long first = -1, second = -1;
    group->HostAddCommandItem(MakeBstr(L"Publish").get(), -1, MakeBstr(L"h").get(), MakeBstr(L"t").get(), 0,
                              MakeBstr(L"UI_TB_PublishVerrano").get(), MakeBstr(L"UI_TB_PublishVerranosUpdate").get(),
                              2, 2, &first);
    group->HostAddCommandItem(MakeBstr(L"About").get(), -1, MakeBstr(L"h").get(), MakeBstr(L"t").get(), 2,
                              MakeBstr(L"UI_TB_About").get(), MakeBstr(L"UI_TB_AboutUpdate").get(), 3, 2, &second);
    // The number given back is the item's position in the group, counted from 0. It is not the
    // command id, which HostGetCommandId looks up from this position further down.
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);
    // The empty entry in the middle must keep its place. If it were dropped, "c.bmp" would move
    // from index 2 to index 1 and stand for another size or slot.
    UniqueVariant icons = StringArray({L"C:\\a.bmp", L"", L"C:\\c.bmp"});
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_EQ(S_OK, group->HostSetCommandGroupIconList(*icons.get(), &accepted));
    EXPECT_EQ(VARIANT_TRUE, accepted);
    group->HostSetCommandGroupHasToolbar(VARIANT_TRUE);
    group->HostSetCommandGroupHasMenu(VARIANT_FALSE);
    group->HostActivateCommandGroup(&accepted);

    sim::HostCommandGroup* kept = manager->Group(1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(L"Verrano", kept->Setup().title);
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\a.bmp", L"", L"C:\\c.bmp"}), kept->IconList());
    ASSERT_EQ(2u, kept->Items().size());
    EXPECT_EQ(L"UI_TB_AboutUpdate", kept->Items()[1].enable_method);
    EXPECT_EQ(3, kept->Items()[1].user_id);
    // The value is optional so that a toolbar or menu setting that was never made can be told from
    // one set to false.
    EXPECT_EQ(std::optional<bool>(true), kept->HasToolbar());
    EXPECT_EQ(std::optional<bool>(false), kept->HasMenu());
    EXPECT_TRUE(kept->Activated());

    long id0 = 0, id1 = 0, bad = 0;
    group->HostGetCommandId(0, &id0);
    group->HostGetCommandId(1, &id1);
    EXPECT_NE(id0, id1);
    // The id a client is told must be the one the model keeps for that item, or a later lookup by
    // id would find a different command.
    EXPECT_EQ(kept->Items()[1].command_id, id1);
    // Two items have the positions 0 and 1, so 2 is the first one out of range. The call fails and
    // also overwrites the 0 in bad with -1.
    EXPECT_EQ(E_INVALIDARG, group->HostGetCommandId(2, &bad));
    EXPECT_EQ(-1, bad);

    // A second group with the same id is not made while the first is there.
    ComPtr<IHostCommandGroup> again;
    EXPECT_EQ(S_OK, manager->HostCreateCommandGroup(1, MakeBstr(L"Again").get(), nullptr, nullptr, -1, VARIANT_FALSE,
                                                    &error, again.put()));
    // The refusal is not in the result code, which is S_OK. It shows in the null group and the
    // error number, which was 0 after the first creation.
    EXPECT_FALSE(again);
    EXPECT_NE(0, error);

    VARIANT_BOOL removed = VARIANT_FALSE;
    EXPECT_EQ(S_OK, manager->HostRemoveCommandGroup(1, &removed));
    EXPECT_EQ(VARIANT_TRUE, removed);
    // Removing what is no longer there still succeeds as a call, and only the flag turns false.
    EXPECT_EQ(S_OK, manager->HostRemoveCommandGroup(1, &removed));
    EXPECT_EQ(VARIANT_FALSE, removed);
    // The test still holds its own pointer to the group here, so the manager forgets a removed
    // group even while a client keeps it.
    EXPECT_FALSE(manager->Group(1));
}

TEST(HostModel, IgnoringPreviousDataMakesTheHostForgetTheStoredIds) {
    HostModel model;
    // Stored under id 1, the id the group below is created with. The VARIANT_TRUE in that call,
    // where other tests pass VARIANT_FALSE, is what discards them.
    model.SetStoredCommandGroupIds(1, {true, {2, 3, 3}});
    ComPtr<IHostCommandGroup> group;
    long error = 0;
    model.CommandManager()->HostCreateCommandGroup(1, MakeBstr(L"V").get(), nullptr, nullptr, -1, VARIANT_TRUE,
                                                   &error, group.put());
    // Null means there is no entry at all, which is more than an entry with an empty list.
    EXPECT_EQ(nullptr, model.StoredIds(1));
}

// A refusal has three parts here: the error code, the cleared flag, and no trace in the group or
// the tab box.
TEST(HostModel, ArraysOfTheWrongShapeAreRefused) {
    HostModel model;
    ComPtr<IHostCommandGroup> group;
    long error = 0;
    model.CommandManager()->HostCreateCommandGroup(1, MakeBstr(L"V").get(), nullptr, nullptr, -1, VARIANT_FALSE,
                                                   &error, group.put());
    ComPtr<IHostCommandTabBox> box;
    model.AddCommandTab(1, L"V")->HostAddCommandTabBox(box.put());

    // One fault per array: this one starts at index 1 instead of 0. The longs array has a proper
    // shape but the wrong element type for an icon list, and is one entry too short where two ids
    // are announced.
    UniqueVariant one_based = StringArray({L"a"}, 1);
    UniqueVariant longs = LongArray({1});
    UniqueVariant two = LongArray({1, 2});
    // The variant owns the string allocated for it. It holds a digit, so the refusal comes from
    // the type and not from text that could not be read as a number.
    UniqueVariant text;
    V_VT(text.get()) = VT_BSTR;
    V_BSTR(text.get()) = ::SysAllocString(L"1");
    const struct {
        const char* label;
        // The calls differ in target and arguments, so each row wraps its own in a function that
        // takes just the flag. They refer to the locals above and run before those go away.
        std::function<HRESULT(VARIANT_BOOL*)> call;
    } cases[] = {
        {"icon list with lower bound 1", [&](VARIANT_BOOL* ok) { return group->HostSetCommandGroupIconList(*one_based.get(), ok); }},
        {"icon list of longs", [&](VARIANT_BOOL* ok) { return group->HostSetCommandGroupIconList(*longs.get(), ok); }},
        {"count larger than the ids", [&](VARIANT_BOOL* ok) { return box->HostAddCommandsToTabBox(2, *longs.get(), *two.get(), ok); }},
        {"display types shorter than the ids", [&](VARIANT_BOOL* ok) { return box->HostAddCommandsToTabBox(2, *two.get(), *longs.get(), ok); }},
        {"ids as text", [&](VARIANT_BOOL* ok) { return box->HostAddCommandsToTabBox(1, *text.get(), *longs.get(), ok); }},
    };
    for (const auto& c : cases) {
        // Starts at 7, so the VARIANT_FALSE expected below must have been written by the refused
        // call.
        VARIANT_BOOL accepted = 7;
        EXPECT_EQ(E_INVALIDARG, c.call(&accepted)) << c.label;
        EXPECT_EQ(VARIANT_FALSE, accepted) << c.label;
    }
    // Checked after all five refusals, so a call that stored part of its input before failing
    // would show here.
    EXPECT_TRUE(model.CommandManager()->Group(1)->IconList().empty());
    EXPECT_TRUE(model.CommandManager()->Tab(1, L"V")->Boxes().front()->Commands().empty());
}

// A tab is known by document type and title together, and both are needed to find it.
TEST(HostModel, TabsAreFoundRemovedAndAddedByTypeAndTitle) {
    HostModel model;
    sim::HostCommandManager* manager = model.CommandManager();
    model.AddCommandTab(2, L"Verrano Publisher");

    ComPtr<IHostCommandTab> found;
    EXPECT_EQ(S_OK, manager->HostGetCommandTab(2, MakeBstr(L"Verrano Publisher").get(), found.put()));
    ASSERT_TRUE(found);
    // The title matches but the type is 1 instead of 2, so the answer is S_OK with a null pointer.
    ComPtr<IHostCommandTab> other_type;
    EXPECT_EQ(S_OK, manager->HostGetCommandTab(1, MakeBstr(L"Verrano Publisher").get(), other_type.put()));
    EXPECT_FALSE(other_type);

    VARIANT_BOOL removed = VARIANT_FALSE;
    EXPECT_EQ(S_OK, manager->HostRemoveCommandTab(found.get(), &removed));
    EXPECT_EQ(VARIANT_TRUE, removed);
    // The pointer found is still valid because the client holds it, but the manager no longer
    // knows the tab, so the flag is false.
    EXPECT_EQ(S_OK, manager->HostRemoveCommandTab(found.get(), &removed));
    EXPECT_EQ(VARIANT_FALSE, removed);
    found = nullptr;
    EXPECT_TRUE(manager->Tabs().empty());

    ComPtr<IHostCommandTab> tab;
    // The same type and title can be used again once the earlier tab has been removed.
    ASSERT_EQ(S_OK, manager->HostAddCommandTab(2, MakeBstr(L"Verrano Publisher").get(), tab.put()));
    ComPtr<IHostCommandTabBox> box;
    ASSERT_EQ(S_OK, tab->HostAddCommandTabBox(box.put()));
    // The two arrays run in parallel: entry 0 of types belongs to entry 0 of ids, and the count of
    // 1 passed below must fit both. Together they become the single command {33001, 2}.
    UniqueVariant ids = LongArray({33001});
    UniqueVariant types = LongArray({2});
    VARIANT_BOOL added = VARIANT_FALSE;
    EXPECT_EQ(S_OK, box->HostAddCommandsToTabBox(1, *ids.get(), *types.get(), &added));
    EXPECT_EQ(VARIANT_TRUE, added);
    ASSERT_EQ(1u, manager->Tabs().size());
    EXPECT_EQ((std::vector<sim::TabBoxCommand>{{33001, 2}}), manager->Tabs()[0]->Boxes()[0]->Commands());
}

TEST(HostModel, JournalRendersArgumentsAndNamesStandInObjects) {
    HostModel model;
    // The advise further down is not undone, so the model is told to accept the leftover sink.
    model.AllowSinksLeftConnected();
    HostDocument* part = model.AddDocument(DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT"));
    ComPtr<ISldWorks> app = App(model);
    sim::HostCommandManager* manager = model.CommandManager();
    // App has already made a journaled call. Clearing here lets the full journal be compared with
    // just the calls below.
    model.ClearJournal();

    ComPtr<IHostCommandGroup> group;
    long error = 0;
    manager->HostCreateCommandGroup(1, MakeBstr(L"Verrano").get(), nullptr, MakeBstr(L"").get(), -1, VARIANT_TRUE,
                                    &error, group.put());
    // Passes 1 and not VARIANT_TRUE, which is -1. The journal shows the odd value as "1", where
    // the VARIANT_TRUE given to HostCreateCommandGroup reads "true".
    group->HostSetCommandGroupHasMenu(1);
    UniqueVariant icons = StringArray({L"a.bmp", L"", L"c.bmp"});
    VARIANT_BOOL ok = VARIANT_FALSE;
    group->HostSetCommandGroupIconList(*icons.get(), &ok);
    ComPtr<IHostCommandTab> tab;
    manager->HostAddCommandTab(2, MakeBstr(L"Verrano Publisher").get(), tab.put());
    manager->HostRemoveCommandTab(tab.get(), &ok);
    // An object the model did not make has no name in it, so the journal calls it "object". The
    // tab above, which the model did make, appears as "tab:2:Verrano Publisher".
    ComPtr<RecordingHandler> outsider = Make<RecordingHandler>();
    app->HostSetAddinCallbacks(42, outsider.get(), 7, &ok);
    long cookie = 0;
    ComPtr<IHostEventSource> source;
    part->QueryInterface(IID_IHostEventSource, source.put_void());
    source->HostAdviseEvents(MakeBstr(L"{FCFCBADC-C652-4387-A72D-79515C360FA3}").get(), outsider.get(), &cookie);
    // Lets go of the handler passed to HostSetAddinCallbacks. This is a call on the model and not
    // by a client, so the expected journal has no entry for it.
    model.ReleaseAddinCallbacks();

    EXPECT_THAT(model.Journal(),
                JournalIs({{L"HostCreateCommandGroup", {L"1", L"Verrano", L"(null)", L"", L"-1", L"true"}},
                           {L"HostSetCommandGroupHasMenu", {L"1"}},
                           {L"HostSetCommandGroupIconList", {L"[a.bmp, , c.bmp]"}},
                           {L"HostAddCommandTab", {L"2", L"Verrano Publisher"}},
                           {L"HostRemoveCommandTab", {L"tab:2:Verrano Publisher"}},
                           {L"HostSetAddinCallbacks", {L"42", L"object", L"7"}},
                           {L"HostAdviseEvents", {L"{FCFCBADC-C652-4387-A72D-79515C360FA3}", L"object"}}}));
    // The same journal limited to one target: calls made on the group are listed, while its
    // creation, a call on the manager, is not.
    EXPECT_THAT(model.JournalOn(L"group:1"),
                JournalIs({{L"HostSetCommandGroupHasMenu", {L"1"}}, {L"HostSetCommandGroupIconList", {L"[a.bmp, , c.bmp]"}}}));
    EXPECT_THAT(model.JournalOn(L"doc:Bracket"), JournalIs({{L"HostAdviseEvents", {L"{FCFCBADC-C652-4387-A72D-79515C360FA3}", L"object"}}}));
}

// One row: set up an injected outcome for op, then make the call twice.
struct InjectionCase {
    const char* label;
    // Runs once on a new model, before the two calls.
    std::function<void(HostModel&)> inject;
    // Makes the call and describes what came back: "hr out".
    std::function<std::wstring(HostModel&)> call;
    // Two expected texts, so that an outcome limited to one call can show the failure first and
    // the normal answer after it.
    std::wstring first, second;
};

// The cast keeps the bits of a negative HRESULT, so E_FAIL prints as 80004005 and S_OK as eight
// zeros.
std::wstring Hr(HRESULT hr) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%08lX", static_cast<unsigned long>(hr));
    return text;
}

// An optional count limits an injected outcome to that many calls, and without one it lasts.
// FailCall gives an error code, while AnswerNothing lets the call succeed with an empty answer.
TEST(HostModel, InjectedOutcomesAnswerTheCallAlwaysOrForTheNextCalls) {
    const InjectionCase cases[] = {
        {"failure, always", [](HostModel& m) { m.FailCall(L"HostGetApplicationInterface", E_FAIL); },
         [](HostModel& m) {
             // Starts as a pointer that is not null, so " null" in the text shows that the failing
             // call cleared it.
             ISldWorks* app = reinterpret_cast<ISldWorks*>(0xdeadbeef);
             const HRESULT hr = m.Connection()->HostGetApplicationInterface(&app);
             const std::wstring text = Hr(hr) + (app ? L" app" : L" null");
             if (app) app->Release();
             return text;
         },
         L"80004005 null", L"80004005 null"},
        {"nothing: a null text", [](HostModel& m) { m.AnswerNothing(L"HostGetLanguageName"); },
         [](HostModel& m) {
             BSTR language = nullptr;
             // The call succeeds and yet gives a null BSTR, which Text shows as "(null)". An empty
             // language name would leave nothing after the space.
             const HRESULT hr = m.Application()->HostGetLanguageName(&language);
             return Hr(hr) + L" " + Text(language);
         },
         L"00000000 (null)", L"00000000 (null)"},
        {"nothing, once: no first document", [](HostModel& m) { m.AnswerNothing(L"HostGetFirstDocument", 1); },
         [](HostModel& m) {
             ComPtr<IHostModelDoc> first;
             // The outcome is limited to one call, so the first answer is null and the second
             // finds the Bracket document that the loop added.
             const HRESULT hr = m.Application()->HostGetFirstDocument(first.put());
             return Hr(hr) + L" " + m.ObjectText(first.get());
         },
         L"00000000 null", L"00000000 doc:Bracket"},
        {"nothing: no page, and the host's reason", [](HostModel& m) { m.AnswerNothing(L"HostCreatePropertyManagerPage"); },
         [](HostModel& m) {
             ComPtr<IHostPropertyManagerPage> page;
             long error = 0;
             // The result is S_OK, so the failure shows only in the null page and in the error
             // number, which goes from 0 to 1.
             const HRESULT hr =
                 m.Application()->HostCreatePropertyManagerPage(MakeBstr(L"P").get(), 2, nullptr, &error, page.put());
             return Hr(hr) + L" " + m.ObjectText(page.get()) + L" " + std::to_wstring(error);
         },
         L"00000000 null 1", L"00000000 null 1"},
        {"failure, once: advise", [](HostModel& m) { m.FailCall(L"HostAdviseEvents", CONNECT_E_ADVISELIMIT, 1); },
         [](HostModel& m) {
             ComPtr<TypedSink> sink = Make<TypedSink>(DIID_DHostAppEvents, 30);
             // Starts at -1, so the " 0" expected after the failure shows that the refused call
             // cleared the cookie.
             long cookie = -1;
             const HRESULT hr = m.Application()->HostAdviseEvents(
                 MakeBstr(L"{0EEC7A47-2950-484A-A8FB-612D4F3C1E7B}").get(), sink.get(), &cookie);
             // The second call succeeds and really connects the sink. It is undone at once,
             // because this model has not been told to allow sinks left connected.
             if (SUCCEEDED(hr))
                 m.Application()->HostUnadviseEvents(MakeBstr(L"{0EEC7A47-2950-484A-A8FB-612D4F3C1E7B}").get(), cookie);
             return Hr(hr) + (cookie ? L" cookie" : L" 0");
         },
         L"80040201 0", L"00000000 cookie"},
        {"failure, twice: command manager",
         [](HostModel& m) { m.FailCall(L"HostGetCommandManager", RPC_E_DISCONNECTED, 2); },
         [](HostModel& m) {
             ComPtr<IHostCommandManager> manager;
             // The count of 2 covers both calls made here, so both give the same error.
             const HRESULT hr = m.Application()->HostGetCommandManager(1, manager.put());
             return Hr(hr) + L" " + m.ObjectText(manager.get());
         },
         L"80010108 null", L"80010108 null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new model for each row keeps an outcome that lasts from reaching the rows after it.
        HostModel model;
        model.AddDocument(DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT"));
        c.inject(model);
        // Each call uses up one of a limited outcome, so these two checks must stay in this order
        // and the call must not be made anywhere else in the loop.
        EXPECT_EQ(c.first, c.call(model));
        EXPECT_EQ(c.second, c.call(model));
    }
}

TEST(HostModel, FailedCallsAreJournaledToo) {
    HostModel model;
    model.FailCall(L"HostGetRevisionNumber", E_FAIL);
    BSTR revision = nullptr;
    EXPECT_EQ(E_FAIL, model.Application()->HostGetRevisionNumber(&revision));
    EXPECT_EQ(nullptr, revision);
    // The journal tells what a client attempted, so a call is recorded even when an injected
    // failure answers it.
    EXPECT_EQ(1u, model.JournalOf(L"HostGetRevisionNumber").size());
    // Takes back the injected failure, so the same call now gives the real answer.
    model.ClearFailures();
    EXPECT_EQ(S_OK, model.Application()->HostGetRevisionNumber(&revision));
    EXPECT_EQ(L"30.1.0", Text(revision));
}

// One object refuses one interface; its identity, its other interfaces and the other objects
// answer as before, and the refusal goes with the failures.
TEST(HostModel, ARefusedInterfaceIsRefusedOnThatObjectOnly) {
    HostModel model;
    HostDocument* bracket = model.AddDocument(DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT"));
    HostDocument* pin = model.AddDocument(DocumentSetup::Saved(1, L"C:\\Jobs\\Pin.SLDPRT"));
    model.RefuseInterface(L"doc:Bracket", IID_IHostModelDoc);
    // Asks a document for one interface and gives the reference straight back, so only the result
    // code remains to compare.
    const auto answer = [](HostDocument* document, REFIID iid) {
        // Starts as a pointer that is not null, so a refusal that forgot to clear it would be
        // seen.
        void* out = reinterpret_cast<void*>(0xdeadbeef);
        const HRESULT hr = document->AsDispatch()->QueryInterface(iid, &out);
        if (SUCCEEDED(hr)) static_cast<IUnknown*>(out)->Release();
        else EXPECT_EQ(out, nullptr) << "the out pointer is cleared";
        return hr;
    };
    EXPECT_EQ(answer(bracket, IID_IHostModelDoc), E_NOINTERFACE);
    EXPECT_EQ(answer(bracket, IID_IUnknown), S_OK);
    EXPECT_EQ(answer(bracket, IID_IDispatch), S_OK);
    // The refusal was tied to the name "doc:Bracket", so another document of the same type still
    // gives the interface.
    EXPECT_EQ(answer(pin, IID_IHostModelDoc), S_OK);
    model.ClearFailures();
    EXPECT_EQ(answer(bracket, IID_IHostModelDoc), S_OK);
    // Each successful query was released in the lambda, and a refused one must not leave a
    // reference behind either.
    EXPECT_TRUE(model.OutsideReferences().empty());
}

TEST(HostModel, OutsideReferencesNameWhatAClientStillHoldsAndReturnToNone) {
    HostModel model;
    model.AddDocument(DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT"));
    // Taken before the client holds anything, as the base for the comparison at the end.
    const auto start = model.LiveObjects();
    EXPECT_THAT(start, testing::Contains(testing::Key(L"app")));
    EXPECT_THAT(start, testing::Contains(testing::Key(L"view:Bracket:1")));
    // The model's own hold on its objects is not counted as outside, so a new model with a
    // document in it reports none.
    EXPECT_TRUE(model.OutsideReferences().empty());

    {
        ComPtr<ISldWorks> app = App(model);
        ComPtr<IHostModelDoc> document;
        app->HostGetFirstDocument(document.put());
        ComPtr<IHostModelView> view;
        document->HostGetFirstModelView(view.put());
        // This pointer and the connection point below both count for the document. Together with
        // the document pointer itself they make 3, while the application and the view are held
        // once each.
        ComPtr<IConnectionPointContainer> container;
        document->QueryInterface(IID_IConnectionPointContainer, container.put_void());
        ComPtr<IConnectionPoint> point;
        container->FindConnectionPoint(DIID_DHostPartDocEvents, point.put());
        // The connection point lives in its document: holding it holds the document.
        EXPECT_EQ((std::map<std::wstring, ULONG>{{L"app", 1}, {L"doc:Bracket", 3}, {L"view:Bracket:1", 1}}),
                  model.OutsideReferences());
    }
    EXPECT_TRUE(model.OutsideReferences().empty());
    // The whole table must match the base: no object was left over, none was lost, and the counts
    // are as before.
    EXPECT_EQ(start, model.LiveObjects());
}

TEST(HostModel, ObjectsThatOutliveTheModelFailTheirCalls) {
    ComPtr<IHostModelDoc> kept;
    // The sink, the kept document and the problem capture are declared outside the inner block,
    // because each is examined after the model has been destroyed.
    ComPtr<TypedSink> sink = Make<TypedSink>(DIID_DHostPartDocEvents, 30);
    HostProblemCapture problems;
    long cookie = 0;
    {
        HostModel model;
        HostDocument* part = model.AddDocument(DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT"));
        // Takes a reference of its own, which keeps the document's memory alive after the model
        // lets go.
        kept = ComPtr<IHostModelDoc>(part);
        // Left connected on purpose and without AllowSinksLeftConnected, so that the model's
        // destruction has something to report.
        part->HostAdviseEvents(MakeBstr(L"{FCFCBADC-C652-4387-A72D-79515C360FA3}").get(), sink.get(), &cookie);
        // One reference is the test's and one the connection's; the second must be gone after the
        // block.
        ExpectRef(sink.get(), 2);
    }
    // The model reported and let go of the sink that was never unadvised, and the document it
    // left behind answers no more.
    EXPECT_EQ(std::vector<std::wstring>{L"a sink was never unadvised: DHostPartDocEvents on doc:Bracket, cookie " +
                                        std::to_wstring(cookie)},
              problems.Problems());
    ExpectRef(sink.get(), 1);
    long type = 0;
    // The object can still be called because it is still referenced, but it answers with an error
    // instead of reaching into the destroyed model.
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, kept->HostGetDocumentType(&type));
}

TEST(HostModel, AReleaseBeyondTheClientsReferencesIsNotedAndTheObjectStays) {
    // Must be set up before the model, since the report is made when the model is destroyed.
    HostProblemCapture problems;
    {
        HostModel model;
        HostDocument* part = model.AddDocument(DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT"));
        // The count before the client does anything. The comparison below needs it because the
        // host's own references are part of it.
        const ULONG held = model.RefCount(L"doc:Bracket");
        {
            ComPtr<IHostModelDoc> own(part);
        }  // a reference of the client's own: fine
        static_cast<IHostModelDoc*>(part)->Release();  // one it never had
        // The extra release must not eat into the host's own references, so the count is the same
        // as at the start.
        EXPECT_EQ(held, model.RefCount(L"doc:Bracket"));
        // The balanced pair in the inner block is not counted; the single entry comes from the
        // release that had no reference behind it.
        EXPECT_EQ((std::map<std::wstring, int>{{L"doc:Bracket", 1}}), model.OverReleases());
        long type = 0;
        EXPECT_EQ(S_OK, part->HostGetDocumentType(&type)) << "the document still serves the host";
    }
    // Reading the count above did not settle the matter: the surplus is still reported when the
    // model goes.
    EXPECT_EQ(std::vector<std::wstring>{L"released more often than referenced: doc:Bracket, 1 time(s)"},
              problems.Problems());
}

// The add-in finds the host's frame by itself: the stand-in's must be one it finds.
TEST(HostModel, MainWindowIsAShownTopLevelWindowTheAddinFindsAndGoesWithTheModel) {
    // Kept outside the block so that the handle can be tested after the model has destroyed its
    // window.
    HWND window = nullptr;
    {
        HostModel model;
        // The window is not made with the model, so tests that do not need one run without it.
        EXPECT_EQ(nullptr, model.MainWindow());
        window = model.CreateMainWindow();
        ASSERT_TRUE(::IsWindow(window));
        EXPECT_EQ(window, model.MainWindow());
        EXPECT_TRUE(::IsWindowVisible(window));
        // A main frame has neither a parent nor an owner. Both are checked because a window can be
        // at top level and still be owned, as dialogs often are.
        EXPECT_EQ(nullptr, ::GetParent(window));
        EXPECT_EQ(nullptr, ::GetWindow(window, GW_OWNER));
        EXPECT_EQ(window, ::GetActiveWindow()) << "shown as a frame is: active on its thread";
        EXPECT_EQ(window, ui::FindHostMainWindow());
        EXPECT_EQ(window, model.CreateMainWindow()) << "one main window";
    }
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(nullptr, ui::FindHostMainWindow());
}

}  // namespace
}  // namespace vrp::test
