// The host and CAM type libraries are contracts between programs that are built apart: the
// stand-ins implement them, the add-in calls them through vtables, finds the optional CAM methods
// by name and resolves host events by dispatch id. These tests read the .tlb files as widl built
// them (copied next to this program) and check what those callers depend on.
#include "com/ComPtr.h"

#include "CamApi.h"
#include "HostApi.h"

#include <gtest/gtest.h>
#include <oleauto.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using vrp::ComPtr;

namespace {

// A parameter or result type reduced to what a caller has to match: VT_BYREF marks a pointer to
// the type, and kInterface stands for a pointer to an interface of the library itself.
constexpr VARTYPE kInterface = VT_USERDEFINED;

// Follows pointers recursively until it reaches a plain type. A BSTR* arrives as VT_PTR to VT_BSTR
// and becomes VT_BYREF | VT_BSTR. For an interface pointer-to-pointer the outer VT_PTR adds
// VT_BYREF and the inner call returns kInterface, which gives VT_BYREF | kInterface.
VARTYPE Shape(const TYPEDESC& type) {
    if (type.vt == VT_PTR) {
        // The lptdesc member shares a union with other descriptors and holds a pointer here
        // because vt is VT_PTR, so it must not be read before that check.
        const TYPEDESC& target = *type.lptdesc;
        // Has to come before the recursion: otherwise a single pointer to an interface would also
        // gain VT_BYREF, and an interface passed in would look the same as one handed out.
        if (target.vt == VT_USERDEFINED) return kInterface;
        return static_cast<VARTYPE>(VT_BYREF | Shape(target));
    }
    return type.vt;
}

// A copy of what the tests compare from one FUNCDESC, so the descriptor can go back to its type
// info before any check runs.
struct Method {
    std::wstring name;  // looked up by id: with two methods on one id both show the first name
    // The position passed to GetFuncDesc. It can run ahead of the place in the vector, because
    // Methods leaves out descriptors it cannot read.
    UINT index = 0;
    MEMBERID id = 0;
    // The event test expects FUNC_DISPATCH here, so an event method that kept this default would
    // fail it.
    FUNCKIND kind = FUNC_PUREVIRTUAL;
    VARTYPE result = VT_EMPTY;
    // Runs parallel to paramFlags: entry i of both describes parameter i, and Methods appends to
    // the two together.
    std::vector<VARTYPE> params;
    std::vector<USHORT> paramFlags;
};

// The defaults double as the failure result of Facts. TKIND_MAX is no real type kind, so a type
// whose attributes cannot be read fails each comparison with an expected kind instead of passing
// as something else.
struct TypeFacts {
    std::wstring name;
    TYPEKIND kind = TKIND_MAX;
    WORD flags = 0;
    GUID guid{};
};

// Passing MEMBERID_NIL asks for the name of the type itself, which is how Facts uses it. A failed
// lookup and a null name both give an empty string.
std::wstring MemberName(ITypeInfo* info, MEMBERID id) {
    BSTR name = nullptr;
    if (FAILED(info->GetDocumentation(id, &name, nullptr, nullptr, nullptr))) return {};
    std::wstring text = name ? name : L"";
    // GetDocumentation hands ownership of the string to the caller, so it is freed once the text
    // is copied. SysFreeString accepts null, which covers the unnamed case.
    SysFreeString(name);
    return text;
}

TypeFacts Facts(ITypeInfo* info) {
    TypeFacts facts;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) return facts;
    // The attributes belong to the type info and are gone after ReleaseTypeAttr, so the three
    // values are copied out first.
    facts.kind = attr->typekind;
    facts.flags = attr->wTypeFlags;
    facts.guid = attr->guid;
    info->ReleaseTypeAttr(attr);
    facts.name = MemberName(info, MEMBERID_NIL);
    return facts;
}

// The functions a type info lists itself, in declaration order. For a vtable interface these are
// its own methods without the inherited ones.
std::vector<Method> Methods(ITypeInfo* info) {
    std::vector<Method> methods;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr))) return methods;
    // Only the count is needed from the attributes; taking it by value lets them be released
    // before the loop asks for function descriptors.
    const UINT count = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* desc = nullptr;
        // An unreadable descriptor is left out rather than ending the list. Tests that compare a
        // count or a whole map notice the gap.
        if (FAILED(info->GetFuncDesc(i, &desc))) continue;
        Method method;
        method.index = i;
        method.id = desc->memid;
        method.kind = desc->funckind;
        // The element descriptor of the function itself carries its return type, while those in
        // lprgelemdescParam carry the parameters in declaration order. Both go through Shape, so
        // results and parameters can be compared with the same constants.
        method.result = Shape(desc->elemdescFunc.tdesc);
        for (SHORT p = 0; p < desc->cParams; ++p) {
            method.params.push_back(Shape(desc->lprgelemdescParam[p].tdesc));
            method.paramFlags.push_back(desc->lprgelemdescParam[p].paramdesc.wParamFlags);
        }
        // Shape has already reduced the type descriptors to plain numbers, so nothing in the
        // Method points into the FUNCDESC at this point. The name is fetched afterwards through
        // the copied id.
        info->ReleaseFuncDesc(desc);
        method.name = MemberName(info, method.id);
        methods.push_back(std::move(method));
    }
    return methods;
}

// Gives the folder of the running program with its trailing separator, so a file name can be
// appended directly. For C:\t\a.exe the last separator is at index 4 and the first 5 characters,
// C:\t\, are kept.
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // With no separator find_last_of returns npos, and npos + 1 wraps to 0, so the folder becomes
    // an empty string. An empty path after a failed GetModuleFileNameW ends the same way.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// Loads by full path from the program's own folder, so the result depends neither on the working
// directory nor on what is registered on the machine. A failure is reported here and also returned
// as a null pointer, which callers must check before use.
ComPtr<ITypeLib> LoadLibraryFile(const wchar_t* file) {
    ComPtr<ITypeLib> library;
    const std::wstring path = ProgramFolder() + file;
    // REGKIND_NONE keeps the load from writing the library to the registry. The check is EXPECT
    // because the fatal ASSERT form can only be used in functions that return void; the callers
    // stop with their own ASSERT_TRUE.
    EXPECT_EQ(S_OK, LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put())) << "loading " << file;
    return library;
}

ComPtr<ITypeLib> HostLib() { return LoadLibraryFile(L"HostApi.tlb"); }
ComPtr<ITypeLib> CamLib() { return LoadLibraryFile(L"CamApi.tlb"); }

// What GetTypeInfoOfGuid gives for a dual interface is its dispatch view; callers that go
// through the vtable see the interface view behind it.
ComPtr<ITypeInfo> DispatchView(ITypeLib* library, REFGUID guid) {
    // The result code is dropped on purpose: a null library and an unknown GUID both leave the
    // pointer null, and callers test that. The lookup also serves coclass ids, for which it
    // returns the class description rather than a dispatch view.
    ComPtr<ITypeInfo> info;
    if (library) (void)library->GetTypeInfoOfGuid(guid, info.put());
    return info;
}

// Turns a GUID into the description that lists vtable methods. An info that is already an
// interface is returned unchanged, and a missing one stays null.
ComPtr<ITypeInfo> VtableView(ITypeLib* library, REFGUID guid) {
    ComPtr<ITypeInfo> info = DispatchView(library, guid);
    if (!info || Facts(info.get()).kind == TKIND_INTERFACE) return info;
    HREFTYPE vtable = 0;
    ComPtr<ITypeInfo> interfaceView;
    // Index -1 is the special request for the other half of a dual interface. It yields a
    // reference handle, which GetRefTypeInfo then resolves to the type info. A pure dispinterface
    // has no such half, so the first call fails and the caller receives null.
    if (FAILED(info->GetRefTypeOfImplType(-1, &vtable)) ||
        FAILED(info->GetRefTypeInfo(vtable, interfaceView.put())))
        return {};
    return interfaceView;
}

// Looks up one method name and no parameter names, hence the array of one entry. The cast is there
// only because GetIDsOfNames takes non-const strings.
HRESULT IdOfName(ITypeInfo* info, const wchar_t* name, MEMBERID* id) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return info->GetIDsOfNames(names, 1, id);
}

// Collects the types in library order, each holding its own reference. A null library gives an
// empty list, so a loop over the result would check nothing; the tests therefore assert the
// library first.
std::vector<ComPtr<ITypeInfo>> AllTypes(ITypeLib* library) {
    std::vector<ComPtr<ITypeInfo>> types;
    if (!library) return types;
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        ComPtr<ITypeInfo> info;
        if (SUCCEEDED(library->GetTypeInfo(i, info.put()))) types.push_back(info);
    }
    return types;
}

// Compares against a fixed list. An event interface added to the host library has to be added here
// too, or the dual-interface test will demand TYPEFLAG_FDUAL of it and the id test will count its
// ids among the methods.
bool IsEventInterface(REFGUID guid) {
    for (const GUID* event : {&DIID_DHostAppEvents, &DIID_DHostPartDocEvents, &DIID_DHostAssemblyDocEvents,
                              &DIID_DHostDrawingDocEvents, &DIID_DHostModelViewEvents})
        if (IsEqualGUID(guid, *event)) return true;
    return false;
}

// Lets a table row name its library without loading it.
enum class Lib { Host, Cam };

ComPtr<ITypeLib> Load(Lib which) { return which == Lib::Host ? HostLib() : CamLib(); }

}  // namespace

// Reads the header of each library: identity, version and target system. A caller that looks a
// library up by id and version gets a match only while all of these stay as listed.
TEST(ApiTypeLib, LibrariesCarryTheirIdentifiersAndVersions) {
    struct Row {
        Lib lib;
        const GUID* libid;
        WORD major, minor;
    } const rows[] = {
        // Event sinks ask for the host library by the host's major version with minor 0.
        {Lib::Host, &LIBID_VerranoHostApi, 30, 0},
        {Lib::Cam, &LIBID_TXCamApi, 1, 0},
    };
    for (const Row& row : rows) {
        ComPtr<ITypeLib> library = Load(row.lib);
        // A failed load arrives as null, and the fatal check ends the test before the pointer is
        // used.
        ASSERT_TRUE(library);
        TLIBATTR* attr = nullptr;
        ASSERT_EQ(S_OK, library->GetLibAttr(&attr));
        EXPECT_TRUE(IsEqualGUID(*row.libid, attr->guid));
        EXPECT_EQ(row.major, attr->wMajorVerNum);
        EXPECT_EQ(row.minor, attr->wMinorVerNum);
        // The system kind records which platform's pointer size the library was laid out for, and
        // vtable offsets follow from it.
        EXPECT_EQ(SYS_WIN64, attr->syskind);
        // The comparisons above are EXPECT, which carries on after a mismatch, so this release is
        // reached even when one of them fails.
        library->ReleaseTLibAttr(attr);
    }
}

// The type-library marshaler and name lookup need dual, automation-compatible interfaces; only
// the host's event interfaces are pure dispinterfaces.
TEST(ApiTypeLib, EveryInterfaceIsDualAndOleAutomation) {
    for (Lib which : {Lib::Host, Lib::Cam}) {
        ComPtr<ITypeLib> library = Load(which);
        ASSERT_TRUE(library);
        for (const ComPtr<ITypeInfo>& info : AllTypes(library.get())) {
            const TypeFacts facts = Facts(info.get());
            // Classes are neither dual nor automation interfaces, so they are passed over before
            // the kind is checked.
            if (facts.kind == TKIND_COCLASS) continue;
            // Listing a library by index shows a dual interface through its dispatch view, so
            // TKIND_DISPATCH is the right kind even for an interface with a vtable. A type that is
            // not an interface, such as an enum or a record, would stop the test here.
            ASSERT_EQ(TKIND_DISPATCH, facts.kind) << facts.name;
            // The event interfaces are checked for the opposite flag and then left, because they
            // have no vtable half to examine.
            if (IsEventInterface(facts.guid)) {
                EXPECT_FALSE(facts.flags & TYPEFLAG_FDUAL) << facts.name;
                continue;
            }
            EXPECT_TRUE(facts.flags & TYPEFLAG_FDUAL) << facts.name;
            // The marshaler reads the oleautomation flag from the vtable half of a dual interface.
            ComPtr<ITypeInfo> vtable = VtableView(library.get(), facts.guid);
            ASSERT_TRUE(vtable) << facts.name;
            const TypeFacts vtableFacts = Facts(vtable.get());
            EXPECT_EQ(TKIND_INTERFACE, vtableFacts.kind) << facts.name;
            EXPECT_TRUE(vtableFacts.flags & TYPEFLAG_FOLEAUTOMATION) << facts.name;
        }
    }
}

// One object often serves several interfaces of a library through one IDispatch, so a dispatch
// id names one method in the whole library; and none is left for widl to number.
TEST(ApiTypeLib, DispatchIdsAreExplicitAndUniqueAcrossInterfaces) {
    for (Lib which : {Lib::Host, Lib::Cam}) {
        ComPtr<ITypeLib> library = Load(which);
        ASSERT_TRUE(library);
        // Created anew for each library, so the host and the CAM library may use the same number.
        // Within one library it maps an id to the first method found with it.
        std::map<MEMBERID, std::wstring> owner;
        for (const ComPtr<ITypeInfo>& info : AllTypes(library.get())) {
            const TypeFacts facts = Facts(info.get());
            // Event ids are a numbering of their own and repeat between event interfaces: 5, for
            // instance, is expected in the application and in all three document interfaces.
            if (facts.kind != TKIND_DISPATCH || IsEventInterface(facts.guid)) continue;
            // The vtable view lists an interface's own methods only. An inherited method is thus
            // counted once, at the interface that declares it, and not reported as a duplicate by
            // each derived one.
            ComPtr<ITypeInfo> vtable = VtableView(library.get(), facts.guid);
            ASSERT_TRUE(vtable) << facts.name;
            for (const Method& method : Methods(vtable.get())) {
                // The function index is part of the text because the name is looked up by id: two
                // methods of one interface sharing an id would otherwise produce identical
                // messages.
                const std::wstring where =
                    facts.name + L"::" + method.name + L" (function " + std::to_wstring(method.index) + L")";
                // Zero and negative ids are reserved by automation for the default member and
                // other standard meanings. Together with the upper limit below this leaves 1 to
                // 65535; ids numbered automatically have high bits set and fall above that.
                EXPECT_GT(method.id, 0) << where;
                EXPECT_LT(method.id, 0x10000) << where;
                // When the id is already there, emplace leaves the old entry alone and returns it.
                // If A::f has id 7 and B::g comes later with 7, fresh is false and it->second
                // still names A::f for the message.
                const auto [it, fresh] = owner.emplace(method.id, where);
                EXPECT_TRUE(fresh) << where << " reuses id " << method.id << " of " << it->second;
            }
        }
    }
}

// Asks each interface for its operations by name, as a late-bound caller does. Inherited
// operations count as found, so a row may name a derived interface for a method that its base
// declares.
TEST(ApiTypeLib, EveryOperationResolvesByNameOnItsInterface) {
    struct Row {
        Lib lib;
        const IID* iid;
        const wchar_t* name;
    } const rows[] = {
        {Lib::Host, &IID_IHostConnection, L"HostGetApplicationInterface"},
        {Lib::Host, &IID_ISldWorks, L"HostGetLanguageName"},
        {Lib::Host, &IID_ISldWorks, L"HostGetCommandManager"},
        {Lib::Host, &IID_ISldWorks, L"HostSetAddinCallbacks"},
        {Lib::Host, &IID_ISldWorks, L"HostGetRevisionNumber"},
        {Lib::Host, &IID_ISldWorks, L"HostGetFirstDocument"},
        {Lib::Host, &IID_ISldWorks, L"HostGetActiveDocument"},
        {Lib::Host, &IID_ISldWorks, L"HostGetActiveDocumentDispatch"},
        {Lib::Host, &IID_ISldWorks, L"HostHasActiveDocument"},
        {Lib::Host, &IID_ISldWorks, L"HostGetWorkingDirectory"},
        {Lib::Host, &IID_ISldWorks, L"HostCreatePropertyManagerPage"},
        {Lib::Host, &IID_IHostModelDoc, L"HostGetNextDocument"},
        {Lib::Host, &IID_IHostModelDoc, L"HostGetDocumentPathName"},
        {Lib::Host, &IID_IHostModelDoc, L"HostGetDocumentTitle"},
        {Lib::Host, &IID_IHostModelDoc, L"HostGetDocumentType"},
        {Lib::Host, &IID_IHostModelDoc, L"HostQueryActiveDocumentState"},
        {Lib::Host, &IID_IHostModelDoc, L"HostGetFirstModelView"},
        {Lib::Host, &IID_IHostModelDoc, L"HostGetFirstFeature"},
        {Lib::Host, &IID_IHostModelView, L"HostGetNextModelView"},
        {Lib::Host, &IID_IHostFeature, L"HostGetFeatureName"},
        {Lib::Host, &IID_IHostFeature, L"HostGetFirstSubFeature"},
        {Lib::Host, &IID_IHostFeature, L"HostGetNextSubFeature"},
        {Lib::Host, &IID_IHostFeature, L"HostGetNextFeature"},
        {Lib::Host, &IID_IHostComponent, L"HostGetComponentDocument"},
        {Lib::Host, &IID_IHostCommandManager, L"HostGetStoredCommandGroupIds"},
        {Lib::Host, &IID_IHostCommandManager, L"HostCreateCommandGroup"},
        {Lib::Host, &IID_IHostCommandManager, L"HostRemoveCommandGroup"},
        {Lib::Host, &IID_IHostCommandManager, L"HostGetCommandTab"},
        {Lib::Host, &IID_IHostCommandManager, L"HostAddCommandTab"},
        {Lib::Host, &IID_IHostCommandManager, L"HostRemoveCommandTab"},
        {Lib::Host, &IID_IHostCommandGroup, L"HostSetCommandGroupIconList"},
        {Lib::Host, &IID_IHostCommandGroup, L"HostAddCommandItem"},
        {Lib::Host, &IID_IHostCommandGroup, L"HostSetCommandGroupHasToolbar"},
        {Lib::Host, &IID_IHostCommandGroup, L"HostSetCommandGroupHasMenu"},
        {Lib::Host, &IID_IHostCommandGroup, L"HostActivateCommandGroup"},
        {Lib::Host, &IID_IHostCommandGroup, L"HostGetCommandId"},
        {Lib::Host, &IID_IHostCommandTab, L"HostAddCommandTabBox"},
        {Lib::Host, &IID_IHostCommandTabBox, L"HostAddCommandsToTabBox"},
        {Lib::Host, &IID_IHostPropertyManagerPage, L"HostAddPageGroup"},
        {Lib::Host, &IID_IHostPropertyManagerPage, L"HostAddPageControl"},
        {Lib::Host, &IID_IHostPropertyManagerPage, L"HostShowPage"},
        {Lib::Host, &IID_IHostPropertyManagerPage, L"HostClosePage"},
        {Lib::Host, &IID_IHostPropertyManagerPage, L"HostPageOperationWithZero"},
        {Lib::Host, &IID_IHostPageGroup, L"HostAddGroupControl"},
        {Lib::Host, &IID_IHostPageControl, L"HostSetControlLeft"},
        {Lib::Host, &IID_IHostPageControl, L"HostSetControlTop"},
        {Lib::Host, &IID_IHostPageControl, L"HostSetControlWidth"},
        {Lib::Host, &IID_IHostPageControl, L"HostSetControlIntegerOption"},
        // Each control kind places itself through the inherited control operations.
        {Lib::Host, &IID_IHostPageTextbox, L"HostSetControlLeft"},
        {Lib::Host, &IID_IHostPageListbox, L"HostSetControlWidth"},
        {Lib::Host, &IID_IHostPageButton, L"HostSetControlIntegerOption"},
        {Lib::Host, &IID_IHostPageBitmapButton, L"HostSetControlTop"},
        {Lib::Host, &IID_IHostPageTextbox, L"HostSetTextboxText"},
        {Lib::Host, &IID_IHostPageTextbox, L"HostGetTextboxText"},
        {Lib::Host, &IID_IHostPageCheckbox, L"HostSetCheckboxState"},
        {Lib::Host, &IID_IHostPageLabel, L"HostSetLabelCaption"},
        {Lib::Host, &IID_IHostPageListbox, L"HostSetListboxHeight"},
        {Lib::Host, &IID_IHostPageListbox, L"HostListboxAddItems"},
        {Lib::Host, &IID_IHostPageListbox, L"HostListboxGetSelection"},
        {Lib::Host, &IID_IHostPageListbox, L"HostListboxDeleteItem"},
        {Lib::Host, &IID_IHostPageListbox, L"HostListboxInsertItem"},
        {Lib::Host, &IID_IHostPageBitmapButton, L"HostSetBitmapButtonImages"},
        {Lib::Host, &IID_IHostEventSource, L"HostAdviseEvents"},
        {Lib::Host, &IID_IHostEventSource, L"HostUnadviseEvents"},
        {Lib::Host, &IID_ISwAddin, L"ConnectToHost"},
        {Lib::Host, &IID_ISwAddin, L"DisconnectFromHost"},

        {Lib::Cam, &IID_ITXApp, L"CamGetActiveDocument"},
        {Lib::Cam, &IID_ITXApp, L"CamGetVersionText"},
        {Lib::Cam, &IID_ITXApp4, L"CamGetActiveDocument"},
        {Lib::Cam, &IID_ITXApp4, L"GetStyleSheetNameAndPath"},
        {Lib::Cam, &IID_TXDoc, L"CamGetDocumentKind"},
        {Lib::Cam, &IID_TXDoc, L"IsPostingAllowed"},
        {Lib::Cam, &IID_TXDoc, L"CamCreateReferenceFileEntry"},
        {Lib::Cam, &IID_TXDoc, L"PublishVerranoFileRef"},
        {Lib::Cam, &IID_TXDoc, L"CamPublishVerranoFile"},
        {Lib::Cam, &IID_ITXDocMachine, L"CamGetDocumentMachine"},
        {Lib::Cam, &IID_ITXDocMachineList, L"CamGetDocumentMachineList"},
        {Lib::Cam, &IID_ITXList, L"CamListGetCount"},
        {Lib::Cam, &IID_ITXList, L"CamListGetItem"},
        {Lib::Cam, &IID_ITXMachine, L"CamGetMachineType"},
        {Lib::Cam, &IID_ITXMachine, L"CamGetMachineGroups"},
        {Lib::Cam, &IID_ITXMillMachine, L"CamGetControllerPath"},
        {Lib::Cam, &IID_ITXMillMachine, L"CamGetMachineName"},
        {Lib::Cam, &IID_ITXTurnMachine, L"CamGetControllerPath"},
        {Lib::Cam, &IID_ITXTurnMachine, L"CamGetMachineName"},
        {Lib::Cam, &IID_ITXMillTurnMachine, L"CamGetControllerPath"},
        {Lib::Cam, &IID_ITXMillTurnMachine, L"CamGetMachineName"},
        {Lib::Cam, &IID_ITXMachineListEntry, L"CamGetControllerPath"},
        {Lib::Cam, &IID_ITXMachineListEntry, L"CamGetMachineName"},
        {Lib::Cam, &IID_ITXMachineListEntryGroups, L"CamGetMachineGroups"},
        {Lib::Cam, &IID_ITXGroup, L"CamGetGroupItems"},
        {Lib::Cam, &IID_ITXItem, L"CamGetItemPostingFlag"},
        {Lib::Cam, &IID_ITXVRRefFileParams, L"CamRefFileSetOption"},
        {Lib::Cam, &IID_ITXVRRefFileParams, L"CamRefFileSetText"},
        {Lib::Cam, &IID_ITXVRRefFileParams, L"CamRefFileSetPath"},
        {Lib::Cam, &IID_ITXVRRefFileParams, L"CamRefFileSetFileTime"},
    };
    // Both libraries are loaded once and shared by all rows; each row then picks its own.
    ComPtr<ITypeLib> host = HostLib();
    ComPtr<ITypeLib> cam = CamLib();
    ASSERT_TRUE(host && cam);
    for (const Row& row : rows) {
        ComPtr<ITypeInfo> info = DispatchView(row.lib == Lib::Host ? host.get() : cam.get(), *row.iid);
        ASSERT_TRUE(info) << row.name;
        // Starts at the value that means no member, so a lookup that reports success without
        // filling in an id is caught by the second check.
        MEMBERID id = MEMBERID_NIL;
        EXPECT_EQ(S_OK, IdOfName(info.get(), row.name, &id)) << row.name;
        EXPECT_NE(MEMBERID_NIL, id) << row.name;
    }
}

// The add-in's sinks look an incoming event up by dispatch id in the description of the
// interface they were connected to and convert exactly that many arguments.
TEST(HostApiTypeLib, EventInterfacesCarryTheHostEventNumbering) {
    struct Row {
        const IID* diid;
        // Maps each dispatch id to the number of arguments the event carries; {12, 3} means that
        // event 12 has three.
        std::map<MEMBERID, size_t> argumentsById;
    } const rows[] = {
        {&DIID_DHostAppEvents, {{4, 0}, {5, 0}, {11, 2}, {12, 3}, {22, 1}}},
        {&DIID_DHostPartDocEvents, {{2, 0}, {5, 0}}},
        {&DIID_DHostAssemblyDocEvents, {{2, 0}, {5, 0}, {22, 3}, {25, 4}, {46, 1}, {47, 1}}},
        {&DIID_DHostDrawingDocEvents, {{2, 0}, {5, 0}}},
        {&DIID_DHostModelViewEvents, {{6, 0}, {1, 1}}},
    };
    ComPtr<ITypeLib> library = HostLib();
    ASSERT_TRUE(library);
    for (const Row& row : rows) {
        ComPtr<ITypeInfo> info = DispatchView(library.get(), *row.diid);
        ASSERT_TRUE(info);
        const TypeFacts facts = Facts(info.get());
        // Built from the library and compared as a whole with the row, so a missing event, an
        // extra one and a changed argument count each fail the test.
        std::map<MEMBERID, size_t> found;
        // The methods come straight from the dispatch view, since a pure dispinterface has no
        // vtable view to ask.
        for (const Method& method : Methods(info.get())) {
            EXPECT_EQ(FUNC_DISPATCH, method.kind) << facts.name << L"::" << method.name;
            EXPECT_EQ(VT_HRESULT, method.result) << facts.name << L"::" << method.name;
            // Masking keeps the two direction bits and ignores the other parameter flags. A
            // parameter must be marked as input and not as output; one with no direction at all
            // fails too.
            for (USHORT flags : method.paramFlags)
                EXPECT_EQ(PARAMFLAG_FIN, flags & (PARAMFLAG_FIN | PARAMFLAG_FOUT)) << method.name;
            // A second method on the same id would be dropped by the map without a trace, so the
            // result of the insertion is checked as well.
            EXPECT_TRUE(found.emplace(method.id, method.params.size()).second) << method.name;
        }
        EXPECT_EQ(row.argumentsById, found) << facts.name;
    }
    // Assembly events 22 and 25 hand over the referenced document first and its type last; 46
    // and 47 hand over the component.
    ComPtr<ITypeInfo> assembly = DispatchView(library.get(), DIID_DHostAssemblyDocEvents);
    ASSERT_TRUE(assembly);
    std::map<MEMBERID, std::vector<VARTYPE>> params;
    // Reading an absent id from this map later creates an empty list, so a missing event shows up
    // as a failed comparison and not as a crash.
    for (const Method& method : Methods(assembly.get())) params[method.id] = method.params;
    EXPECT_EQ((std::vector<VARTYPE>{VT_DISPATCH, VT_I4, VT_I4}), params[22]);
    EXPECT_EQ((std::vector<VARTYPE>{VT_DISPATCH, VT_BSTR, VT_I4, VT_I4}), params[25]);
    EXPECT_EQ((std::vector<VARTYPE>{VT_DISPATCH}), params[46]);
    EXPECT_EQ((std::vector<VARTYPE>{VT_DISPATCH}), params[47]);
}

TEST(HostApiTypeLib, PageHandlerHasThirtySevenNotifications) {
    ComPtr<ITypeLib> library = HostLib();
    ASSERT_TRUE(library);
    ComPtr<ITypeInfo> handler = VtableView(library.get(), IID_IPropertyManagerPage2Handler9);
    ASSERT_TRUE(handler);
    // Taken from the vtable view, so the methods inherited from IDispatch and IUnknown are not
    // part of the 37.
    const std::vector<Method> methods = Methods(handler.get());
    EXPECT_EQ(37u, methods.size());
    std::set<std::wstring> names;
    for (const Method& method : methods) {
        EXPECT_EQ(VT_HRESULT, method.result) << method.name;
        // Names are looked up by dispatch id, so this catches two handler methods sharing an id as
        // well as two with the same name.
        EXPECT_TRUE(names.insert(method.name).second) << method.name;
    }
}

// The argument lists the add-in and the stand-ins must agree on, parameter by parameter in
// vtable order (an [out, retval] parameter is the last one).
TEST(ApiTypeLib, CallShapesMatchTheCallers) {
    // Each constant is the shape of a pointer through which a result comes back, as Shape computes
    // it.
    constexpr VARTYPE kOutBool = VT_BYREF | VT_BOOL;
    constexpr VARTYPE kOutLong = VT_BYREF | VT_I4;
    constexpr VARTYPE kOutBstr = VT_BYREF | VT_BSTR;
    constexpr VARTYPE kOutVariant = VT_BYREF | VT_VARIANT;
    constexpr VARTYPE kOutDispatch = VT_BYREF | VT_DISPATCH;
    // Two levels of pointer: the inner one makes kInterface, the outer one adds VT_BYREF. An
    // interface that is passed in has the shape kInterface without the flag.
    constexpr VARTYPE kOutInterface = VT_BYREF | kInterface;
    struct Row {
        Lib lib;
        const IID* iid;
        const wchar_t* name;
        std::vector<VARTYPE> params;
    } const rows[] = {
        {Lib::Host, &IID_ISwAddin, L"ConnectToHost", {VT_DISPATCH, VT_I4, kOutBool}},
        {Lib::Host, &IID_ISwAddin, L"DisconnectFromHost", {kOutBool}},
        {Lib::Host, &IID_IPropertyManagerPage2Handler9, L"PageHelpRequested", {kOutBool}},
        {Lib::Host, &IID_IPropertyManagerPage2Handler9, L"PageCheckboxToggled", {VT_I4, VT_BOOL}},
        {Lib::Host, &IID_IPropertyManagerPage2Handler9, L"PageButtonPressed", {VT_I4}},
        {Lib::Host, &IID_IPropertyManagerPage2Handler9, L"PageControlNotified", {VT_I4}},
        {Lib::Host, &IID_IHostConnection, L"HostGetApplicationInterface", {kOutInterface}},
        {Lib::Host, &IID_ISldWorks, L"HostSetAddinCallbacks", {VT_I4, VT_DISPATCH, VT_I4, kOutBool}},
        {Lib::Host,
         &IID_ISldWorks,
         L"HostCreatePropertyManagerPage",
         {VT_BSTR, VT_I4, VT_UNKNOWN, kOutLong, kOutInterface}},
        {Lib::Host, &IID_ISldWorks, L"HostGetActiveDocumentDispatch", {kOutDispatch}},
        {Lib::Host, &IID_IHostModelDoc, L"HostQueryActiveDocumentState", {kOutBool}},
        {Lib::Host,
         &IID_IHostCommandManager,
         L"HostGetStoredCommandGroupIds",
         {VT_I4, kOutLong, kOutVariant, kOutBool}},
        {Lib::Host,
         &IID_IHostCommandManager,
         L"HostCreateCommandGroup",
         {VT_I4, VT_BSTR, VT_BSTR, VT_BSTR, VT_I4, VT_BOOL, kOutLong, kOutInterface}},
        {Lib::Host,
         &IID_IHostCommandGroup,
         L"HostAddCommandItem",
         {VT_BSTR, VT_I4, VT_BSTR, VT_BSTR, VT_I4, VT_BSTR, VT_BSTR, VT_I4, VT_I4, kOutLong}},
        {Lib::Host, &IID_IHostCommandGroup, L"HostSetCommandGroupIconList", {VT_VARIANT, kOutBool}},
        {Lib::Host,
         &IID_IHostCommandTabBox,
         L"HostAddCommandsToTabBox",
         {VT_I4, VT_VARIANT, VT_VARIANT, kOutBool}},
        {Lib::Host,
         &IID_IHostPageGroup,
         L"HostAddGroupControl",
         {VT_I4, VT_I4, VT_BSTR, VT_I4, VT_I4, VT_BSTR, kOutDispatch}},
        {Lib::Host,
         &IID_IHostPropertyManagerPage,
         L"HostAddPageControl",
         {VT_I4, VT_I4, VT_BSTR, VT_I4, VT_I4, VT_BSTR, kOutDispatch}},
        {Lib::Host, &IID_IHostPropertyManagerPage, L"HostClosePage", {VT_I4, kOutLong}},
        {Lib::Host, &IID_IHostPageListbox, L"HostListboxAddItems", {VT_VARIANT, kOutBool}},
        {Lib::Host, &IID_IHostPageListbox, L"HostListboxInsertItem", {VT_I4, VT_BSTR, kOutLong}},
        {Lib::Host,
         &IID_IHostPageBitmapButton,
         L"HostSetBitmapButtonImages",
         {VT_BSTR, VT_BSTR, VT_BSTR, kOutBool}},
        {Lib::Host, &IID_IHostEventSource, L"HostAdviseEvents", {VT_BSTR, VT_UNKNOWN, kOutLong}},
        {Lib::Host, &IID_IHostEventSource, L"HostUnadviseEvents", {VT_BSTR, VT_I4}},

        {Lib::Cam, &IID_ITXApp, L"CamGetActiveDocument", {kOutDispatch}},
        {Lib::Cam, &IID_ITXApp, L"CamGetVersionText", {kOutBstr}},
        {Lib::Cam, &IID_ITXApp4, L"GetStyleSheetNameAndPath", {kOutBstr, kOutBstr, kOutVariant}},
        {Lib::Cam, &IID_TXDoc, L"IsPostingAllowed", {kOutBool}},
        {Lib::Cam, &IID_TXDoc, L"CamCreateReferenceFileEntry", {kOutDispatch}},
        {Lib::Cam,
         &IID_TXDoc,
         L"CamPublishVerranoFile",
         {VT_BSTR, VT_BOOL, VT_BOOL, VT_BOOL, kOutLong, kOutBool}},
        {Lib::Cam,
         &IID_TXDoc,
         L"PublishVerranoFileRef",
         {VT_BSTR, VT_BOOL, VT_BOOL, VT_BOOL, VT_VARIANT, kOutLong, kOutBool}},
        {Lib::Cam, &IID_ITXList, L"CamListGetItem", {VT_I4, kOutDispatch}},
        {Lib::Cam, &IID_ITXItem, L"CamGetItemPostingFlag", {kOutBool}},
        {Lib::Cam, &IID_ITXVRRefFileParams, L"CamRefFileSetOption", {VT_BOOL}},
    };
    ComPtr<ITypeLib> host = HostLib();
    ComPtr<ITypeLib> cam = CamLib();
    ASSERT_TRUE(host && cam);
    for (const Row& row : rows) {
        ComPtr<ITypeInfo> vtable = VtableView(row.lib == Lib::Host ? host.get() : cam.get(), *row.iid);
        ASSERT_TRUE(vtable) << row.name;
        // Inherited methods are not listed, so a row here must name the interface that declares
        // the method. This is stricter than the lookup by name, which accepts a derived interface.
        const std::vector<Method> methods = Methods(vtable.get());
        const auto method = std::find_if(methods.begin(), methods.end(),
                                         [&](const Method& m) { return m.name == row.name; });
        // Must be fatal, because the lines below dereference the iterator.
        ASSERT_NE(methods.end(), method) << row.name;
        EXPECT_EQ(VT_HRESULT, method->result) << row.name;
        // Compares length, order and shape in one step; an added, missing or swapped parameter of
        // another shape fails.
        EXPECT_EQ(row.params, method->params) << row.name;
        // Bounded by the method's own list and not the row's, so paramFlags is never read past its
        // end even when the comparison above has failed.
        for (size_t i = 0; i < method->params.size(); ++i) {
            // Ties shape and direction together in both ways. For {VT_BSTR, VT_UNKNOWN, kOutLong}
            // only parameter #2, counted from zero, may carry PARAMFLAG_FOUT. An interface pointer
            // passed in has no VT_BYREF and so must not be marked as output.
            const bool pointer = method->params[i] & VT_BYREF;
            EXPECT_EQ(pointer, (method->paramFlags[i] & PARAMFLAG_FOUT) != 0) << row.name << " #" << i;
        }
    }
}

// An older CAM application lacks these methods; the add-in finds them by name and calls them
// with the dispatch id it found, so the ids are fixed and the methods come after every method an
// older application has.
TEST(CamApiTypeLib, OptionalMethodsHaveFixedIdsAfterTheOlderMethods) {
    struct Row {
        const IID* iid;
        const wchar_t* name;
        MEMBERID id;
    } const rows[] = {
        {&IID_ITXApp4, L"GetStyleSheetNameAndPath", 40},
        {&IID_TXDoc, L"IsPostingAllowed", 150},
        {&IID_TXDoc, L"PublishVerranoFileRef", 151},
    };
    ComPtr<ITypeLib> library = CamLib();
    ASSERT_TRUE(library);
    // Keyed by the address of the IID, which works because rows for one interface point at the
    // same constant. IID_TXDoc thus gathers two names in one set.
    std::map<const IID*, std::set<std::wstring>> optional;
    // All rows are collected before any is checked. Otherwise one optional method of TXDoc would
    // count as an older method while the row of the other was being examined.
    for (const Row& row : rows) optional[row.iid].insert(row.name);
    for (const Row& row : rows) {
        ComPtr<ITypeInfo> info = DispatchView(library.get(), *row.iid);
        ASSERT_TRUE(info) << row.name;
        MEMBERID id = MEMBERID_NIL;
        // The id is taken from the dispatch view by name, the same way the add-in obtains it at
        // run time.
        ASSERT_EQ(S_OK, IdOfName(info.get(), row.name, &id)) << row.name;
        EXPECT_EQ(row.id, id) << row.name;

        ComPtr<ITypeInfo> vtable = VtableView(library.get(), *row.iid);
        ASSERT_TRUE(vtable) << row.name;
        bool seenOptional = false;
        // Walks the vtable in declaration order. The sequence older, older, optional, optional
        // passes; in older, optional, older the third method fails, because its slot would have
        // moved compared with an application that lacks the optional one.
        for (const Method& method : Methods(vtable.get())) {
            const bool isOptional = optional[row.iid].count(method.name) != 0;
            EXPECT_FALSE(seenOptional && !isOptional) << method.name << " follows an optional method";
            seenOptional = seenOptional || isOptional;
        }
    }
    // The newer application interface extends the older one, so one object serves both.
    ComPtr<ITypeInfo> app4 = VtableView(library.get(), IID_ITXApp4);
    ASSERT_TRUE(app4);
    HREFTYPE baseRef = 0;
    ComPtr<ITypeInfo> base;
    // For a vtable interface, index 0 is the interface it inherits from. The question goes to the
    // vtable view because the dispatch view of a dual interface reports IDispatch there.
    ASSERT_EQ(S_OK, app4->GetRefTypeOfImplType(0, &baseRef));
    ASSERT_EQ(S_OK, app4->GetRefTypeInfo(baseRef, base.put()));
    EXPECT_TRUE(IsEqualGUID(IID_ITXApp, Facts(base.get()).guid));
}

// The add-in falls back to built-in class ids when a ProgID cannot be resolved; each must be a
// class of its own that hands out ITXApp.
TEST(CamApiTypeLib, ApplicationClassesAreDistinctAndServeTheApplication) {
    const GUID* const classes[] = {&CLSID_TXCamApplication, &CLSID_QrcamApplication, &CLSID_TornixApplication};
    ComPtr<ITypeLib> library = CamLib();
    ASSERT_TRUE(library);
    std::set<std::wstring> seen;
    for (const GUID* clsid : classes) {
        // The lookup by GUID serves classes as well; the TKIND_COCLASS check below confirms that
        // the id belongs to one.
        ComPtr<ITypeInfo> info = DispatchView(library.get(), *clsid);
        ASSERT_TRUE(info);
        const TypeFacts facts = Facts(info.get());
        EXPECT_EQ(TKIND_COCLASS, facts.kind) << facts.name;
        // A GUID in text form takes 38 characters with its braces and hyphens, plus the
        // terminator, so 40 is enough.
        wchar_t text[40] = {};
        StringFromGUID2(*clsid, text, 40);
        // The text form gives the set an ordering that GUID itself lacks. An insertion that finds
        // the same text already present means two classes share an id.
        EXPECT_TRUE(seen.insert(text).second) << facts.name;

        TYPEATTR* attr = nullptr;
        ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
        // For a class, cImplTypes counts the interfaces it lists, and the loop below visits them
        // by index.
        const UINT count = attr->cImplTypes;
        info->ReleaseTypeAttr(attr);
        // Set once any listed interface is ITXApp, whatever its position. The comparison looks at
        // the listed interface only and not at its bases, so listing just a derived interface
        // would not be enough.
        bool servesApp = false;
        for (UINT i = 0; i < count; ++i) {
            HREFTYPE ref = 0;
            ComPtr<ITypeInfo> implemented;
            // The second call needs the handle from the first, and && keeps it from running when
            // the first fails. An entry that cannot be resolved is passed over and does not count
            // as serving the application.
            if (SUCCEEDED(info->GetRefTypeOfImplType(i, &ref)) &&
                SUCCEEDED(info->GetRefTypeInfo(ref, implemented.put())))
                servesApp = servesApp || IsEqualGUID(IID_ITXApp, Facts(implemented.get()).guid);
        }
        EXPECT_TRUE(servesApp) << facts.name;
    }
}
