// The add-in DLL as the host sees it: its exports, its embedded type library, its version.
#include "com/ComPtr.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <map>
#include <string>
#include <vector>

namespace vrp {
namespace {

// A bare file name: DllPath turns it into a full path for the type library and resource tests,
// while the export test hands it to LoadLibraryW as it stands.
constexpr wchar_t kAddinDll[] = L"VerranoPublisherAddin.dll";

// GetFullPathNameW joins the name to the current directory and does not check that the file
// exists, so a wrong working directory only shows up as a failed load in the calling test.
std::wstring DllPath() {
    wchar_t full[MAX_PATH];
    ::GetFullPathNameW(kAddinDll, MAX_PATH, full, nullptr);
    return full;
}

// One method as the type library describes it. The entries of params, param_types and param_flags
// at the same index belong to the same parameter, so the three lists must be filled in the same
// order.
struct Method {
    std::wstring name;
    DISPID id;
    std::wstring help;
    std::vector<std::wstring> params;
    std::vector<VARTYPE> param_types;
    std::vector<USHORT> param_flags;
};

// Used for both the expected table and what is read back. The table leaves flags at 0 because the
// test checks single bits of the value read and never compares the whole word.
struct InterfaceInfo {
    std::wstring help;
    WORD flags = 0;
    std::vector<Method> methods;
};

// Returns the help text or the name of a member, or of the type itself when id is MEMBERID_NIL.
// The caller owns both BSTRs that GetDocumentation hands out, so both are wrapped although one is
// returned. A failed call gives an empty string, which then fails the comparison in the test.
std::wstring Doc(ITypeInfo* info, MEMBERID id, bool help) {
    BSTR name = nullptr, doc = nullptr;
    if (FAILED(info->GetDocumentation(id, &name, &doc, nullptr, nullptr))) return {};
    UniqueBstr owned_name(name), owned_doc(doc);
    return ToWstring(help ? doc : name);
}

// Builds a map from interface name to its description by walking each type in the library and
// keeping the dispatch interfaces that have a vtable side. Coclasses and other kinds are passed
// over here; the test reads the coclasses in a loop of its own.
std::map<std::wstring, InterfaceInfo> ReadInterfaces(ITypeLib* library) {
    std::map<std::wstring, InterfaceInfo> result;
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        ComPtr<ITypeInfo> info;
        if (FAILED(library->GetTypeInfo(i, info.put()))) continue;
        TYPEATTR* attr = nullptr;
        info->GetTypeAttr(&attr);
        if (attr->typekind == TKIND_DISPATCH) {
            // Dual interfaces list their methods on the vtable side.
            HREFTYPE ref;
            ComPtr<ITypeInfo> vtable;
            // Index -1 asks a dual interface's dispatch description for its vtable twin. The call
            // fails for a pure dispinterface, which then gets no map entry and makes the size
            // check in the test fail.
            if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &ref)) && SUCCEEDED(info->GetRefTypeInfo(ref, vtable.put()))) {
                InterfaceInfo& entry = result[Doc(info.get(), MEMBERID_NIL, false)];
                entry.help = Doc(info.get(), MEMBERID_NIL, true);
                // The flags of the two sides are merged with OR, since the "dual" bit is looked up
                // on the same word as the one from the vtable side.
                entry.flags = attr->wTypeFlags;
                TYPEATTR* vattr = nullptr;
                vtable->GetTypeAttr(&vattr);
                entry.flags |= vattr->wTypeFlags;  // the vtable side carries "oleautomation"
                for (UINT f = 0; f < vattr->cFuncs; ++f) {
                    FUNCDESC* func = nullptr;
                    vtable->GetFuncDesc(f, &func);
                    Method m;
                    m.id = func->memid;
                    // GetNames fills in the method name first and the parameter names after it, so
                    // eight slots hold a method with up to seven parameters. Each BSTR it returns
                    // belongs to the caller and is freed at the end of its pass through the loop.
                    BSTR names[8] = {};
                    UINT count = 0;
                    vtable->GetNames(func->memid, names, 8, &count);
                    for (UINT n = 0; n < count; ++n) {
                        UniqueBstr owned(names[n]);
                        if (n == 0)
                            m.name = ToWstring(names[n]);
                        else
                            m.params.push_back(ToWstring(names[n]));
                    }
                    // The vtable side counts an [out, retval] value as an ordinary parameter,
                    // where the dispatch side would show it as the return type. That is why the
                    // expected table lists "status" as a parameter of the update methods.
                    for (SHORT p = 0; p < func->cParams; ++p) {
                        const ELEMDESC& e = func->lprgelemdescParam[p];
                        // Folds a pointer into one VARTYPE by taking the type pointed to and
                        // adding VT_BYREF. A long* is stored as VT_PTR to VT_I4 and becomes VT_I4
                        // | VT_BYREF; a plain unsigned long stays VT_UI4. Only one level of
                        // pointer is followed.
                        VARTYPE vt = e.tdesc.vt == VT_PTR ? e.tdesc.lptdesc->vt | VT_BYREF : e.tdesc.vt;
                        m.param_types.push_back(vt);
                        m.param_flags.push_back(e.paramdesc.wParamFlags);
                    }
                    m.help = Doc(vtable.get(), func->memid, true);
                    // func owns the parameter descriptions read above, so it is released only
                    // after they have been copied into m.
                    vtable->ReleaseFuncDesc(func);
                    entry.methods.push_back(m);
                }
                vtable->ReleaseTypeAttr(vattr);
            }
        }
        info->ReleaseTypeAttr(attr);
    }
    return result;
}

TEST(AddinTypeLibrary, CarriesTheSixDualInterfacesAndCoclasses) {
    ComPtr<ITypeLib> library;
    // REGKIND_NONE loads the library embedded in the DLL without writing to the registry, so the
    // test leaves the machine's COM registration alone.
    ASSERT_EQ(::LoadTypeLibEx(DllPath().c_str(), REGKIND_NONE, library.put()), S_OK);

    TLIBATTR* lib = nullptr;
    ASSERT_EQ(library->GetLibAttr(&lib), S_OK);
    EXPECT_EQ(lib->wMajorVerNum, 1);
    EXPECT_EQ(lib->wMinorVerNum, 0);
    EXPECT_EQ(lib->lcid, 0x0409u);
    EXPECT_EQ(lib->syskind, SYS_WIN64);
    // The attributes belong to the library and go back through its own release call, after the
    // last read of lib.
    library->ReleaseTLibAttr(lib);
    BSTR name = nullptr, help = nullptr;
    // Index -1 stands for the library itself instead of one of its types.
    ASSERT_EQ(library->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    UniqueBstr owned_name(name), owned_help(help);
    EXPECT_EQ(ToWstring(name), L"VerranoPublisher");
    EXPECT_EQ(ToWstring(help), L"VerranoPublisher 1.0 Type Library");

    // Both bits are expected together on a return value: the method writes it, and script callers
    // see it as the result.
    const USHORT out_retval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
    // Each method row reads name, dispatch id, help, parameter names, parameter types and
    // parameter flags. The rows stand in the order in which the type library lists the methods,
    // because the loop below compares them by position.
    const std::map<std::wstring, InterfaceInfo> expected = {
        {L"IVerranoPublisherAddin",
         {L"VerranoPublisher Interface", 0,
          {{L"UI_TB_PublishVerrano", 3, L"command to publish", {}, {}, {}},
           {L"UI_TB_PublishVerranosUpdate", 4, L"command to get can publish", {L"status"}, {VT_I4 | VT_BYREF}, {out_retval}},
           {L"UI_TB_Tutorial", 5, L"command to launch tutorial", {}, {}, {}},
           {L"UI_TB_TutorialUpdate", 6, L"command to get can launch tutorial", {L"status"}, {VT_I4 | VT_BYREF}, {out_retval}},
           {L"UI_TB_About", 7, L"command to launch About Dialog", {}, {}, {}},
           {L"UI_TB_AboutUpdate", 8, L"command to get can launch About Dialog", {L"status"}, {VT_I4 | VT_BYREF}, {out_retval}}}}},
        {L"ISwDocument", {L"ISwDocument Interface", 0, {}}},
        {L"IDocView", {L"IDocView Interface", 0, {}}},
        {L"IBitmapHandler",
         {L"IBitmapHandler Interface", 0,
          {{L"CreateBitmapFileFromResource", 1, L"method CreateBitmapFileFromResource", {L"resID", L"retval"},
            {VT_UI4, VT_BSTR | VT_BYREF}, {PARAMFLAG_FIN, out_retval}},
           {L"Dispose", 2, L"method Dispose", {}, {}, {}}}}},
        {L"IPMPageHandler", {L"IPMPageHandler Interface", 0, {}}},
        {L"IUserPropertyManagerPage", {L"IUserPropertyManagerPage Interface", 0, {}}},
    };

    const auto actual = ReadInterfaces(library.get());
    // Equal sizes, together with each expected name being found below, prove that the library
    // holds no further dual interface.
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [iface, want] : expected) {
        auto found = actual.find(iface);
        ASSERT_NE(found, actual.end()) << iface.c_str();
        const InterfaceInfo& got = found->second;
        EXPECT_EQ(got.help, want.help) << iface.c_str();
        EXPECT_TRUE(got.flags & TYPEFLAG_FDUAL) << iface.c_str();
        EXPECT_TRUE(got.flags & TYPEFLAG_FNONEXTENSIBLE) << iface.c_str();
        EXPECT_TRUE(got.flags & TYPEFLAG_FOLEAUTOMATION) << iface.c_str();
        // Must be an ASSERT: the loop below indexes got.methods by the size of the expected list
        // and would run past the end of a shorter one.
        ASSERT_EQ(got.methods.size(), want.methods.size()) << iface.c_str();
        for (size_t m = 0; m < want.methods.size(); ++m) {
            const Method& g = got.methods[m];
            const Method& w = want.methods[m];
            EXPECT_EQ(g.name, w.name);
            EXPECT_EQ(g.id, w.id) << w.name.c_str();
            EXPECT_EQ(g.help, w.help) << w.name.c_str();
            EXPECT_EQ(g.params, w.params) << w.name.c_str();
            EXPECT_EQ(g.param_types, w.param_types) << w.name.c_str();
            EXPECT_EQ(g.param_flags, w.param_flags) << w.name.c_str();
        }
    }

    const std::map<std::wstring, std::wstring> coclasses = {
        {L"VerranoPublisherAddin", L"VerranoPublisher Class"},
        {L"SwDocument", L"SwDocument Class"},
        {L"PMPageHandler", L"PMPageHandler Class"},
        {L"DocView", L"DocView Class"},
        {L"BitmapHandler", L"BitmapHandler Class"},
        {L"UserPropertyManagerPage", L"UserPropertyManagerPage Class"},
    };
    std::map<std::wstring, std::wstring> found_coclasses;
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        // The kind can be asked for by index, so the type description is fetched only for
        // coclasses.
        library->GetTypeInfoType(i, &kind);
        if (kind != TKIND_COCLASS) continue;
        ComPtr<ITypeInfo> info;
        library->GetTypeInfo(i, info.put());
        TYPEATTR* attr = nullptr;
        info->GetTypeAttr(&attr);
        // Without this flag the type library would declare that clients cannot create the class
        // themselves.
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
        info->ReleaseTypeAttr(attr);
        found_coclasses[Doc(info.get(), MEMBERID_NIL, false)] = Doc(info.get(), MEMBERID_NIL, true);
    }
    // Comparing whole maps reports a missing class, an extra one and a changed help text alike.
    EXPECT_EQ(found_coclasses, coclasses);
}

// Looks up one string of the version resource. The table name is the language 0409 followed by the
// code page 04e4, so "FileVersion" is looked up as \StringFileInfo\040904e4\FileVersion. The
// result points into block and is copied into the returned string; a missing or empty entry gives
// an empty string.
std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* key) {
    wchar_t query[128];
    swprintf(query, 128, L"\\StringFileInfo\\040904e4\\%ls", key);
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), query, &value, &length) || length == 0) return {};
    return static_cast<const wchar_t*>(value);
}

TEST(AddinModule, VersionResourceAndManifest) {
    const std::wstring path = DllPath();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // A single backslash asks for the fixed part of the resource. fixed points into block, which
    // has to stay alive while it is read.
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    const std::map<std::wstring, std::wstring> strings = {
        {L"FileDescription", L"Verrano Publisher DLL"},
        {L"FileVersion", L"1.0.0.1"},
        {L"ProductVersion", L"1.0.0.1"},
        {L"InternalName", L"VerranoPublisherAddin.dll"},
        {L"OriginalFilename", L"VerranoPublisherAddin.dll"},
        {L"ProductName", L"Verrano Publisher"},
    };
    for (const auto& [key, value] : strings) EXPECT_EQ(VersionString(block, key.c_str()), value) << key.c_str();

    // Loading as a data file maps the DLL for reading its resources without running its entry
    // point.
    UniqueHmodule module(::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module);
    // Type 24 is RT_MANIFEST, and 2 is the id under which a DLL carries its manifest.
    HRSRC manifest = ::FindResourceW(module.get(), MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    const char* text = static_cast<const char*>(::LockResource(::LoadResource(module.get(), manifest)));
    // Resource data has no terminating zero, so the length must come from SizeofResource.
    const std::string xml(text, ::SizeofResource(module.get(), manifest));
    EXPECT_NE(xml.find(R"(level="asInvoker" uiAccess="false")"), std::string::npos);
    EXPECT_NE(xml.find(">true</dpiAware>"), std::string::npos);
}

// Calls the two COM exports directly, with no registration involved.
TEST(AddinModule, ServesNoUnknownClassAndUnloadsWhenIdle) {
    // A full load this time, because the exports are going to be called and not just read.
    UniqueHmodule module(::LoadLibraryW(kAddinDll));
    ASSERT_TRUE(module);
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    // GetProcAddress searches for the exact, undecorated name, so a null pointer here means that
    // the export is absent or has been renamed.
    auto get_class_object =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(::GetProcAddress(module.get(), "DllGetClassObject")));
    auto can_unload_now =
        reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(::GetProcAddress(module.get(), "DllCanUnloadNow")));
    ASSERT_NE(get_class_object, nullptr);
    ASSERT_NE(can_unload_now, nullptr);

    // Starts as a non-null value so that the null check below proves that the DLL cleared the
    // pointer itself, as COM asks of a failed call.
    void* out = reinterpret_cast<void*>(0xdeadbeef);
    // IID_IUnknown is passed where a class id belongs, as an id that no class in the DLL has.
    EXPECT_EQ(get_class_object(IID_IUnknown, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    // S_OK means that no object or lock is outstanding, so the refused request must not have left
    // a count behind.
    EXPECT_EQ(can_unload_now(), S_OK);
}

}  // namespace
}  // namespace vrp
