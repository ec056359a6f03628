// The two publish calls of the document: the package they write (a ZIP that an independent
// reader takes apart), the results the scenario sets, and the reference-file entries as they come
// back inside the array.
#include "CamObjectsFixture.h"
#include "CamTestSupport.h"
#include "PublishCallJournal.h"

#include "tests/support/JournalMatchers.h"
#include "tests/support/RefCount.h"
#include "tests/support/ScratchFolder.h"

#include "bridge/PublishCallArguments.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "com/Variant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vrp::camtest {
namespace {

using camsim::CamScenario;
using test::JournalIs;

// Keeps the members in the order ReadZip gave them, so a comparison with this list checks the
// order inside the package as well as the names, and a surplus or repeated member makes it fail
// too.
std::vector<std::string> Names(const std::vector<ZipMember>& members) {
    std::vector<std::string> names;
    for (const ZipMember& member : members) names.push_back(member.name);
    return names;
}

// Looks for the full, case-sensitive name inside the package, such as "controller/Mill.ctl"; the
// first match counts and nullptr means there is none. The pointer leads into the caller's vector,
// so it is no longer valid once that vector is assigned again, as happens where one test reads
// several packages.
const ZipMember* Member(const std::vector<ZipMember>& members, const std::string& name) {
    for (const ZipMember& member : members) {
        if (member.name == name) return &member;
    }
    return nullptr;
}

class CamPublish : public CamObjects {
protected:
    // Builds an entry as a client does: the document hands out an IDispatch, while the setters sit
    // on ITXVRRefFileParams. The dispatch pointer is what comes back, since PutArray stores that.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value; an
    // entry without the interface is therefore recorded as a failure and returned empty instead of
    // being called through null.
    ComPtr<IDispatch> NewEntry(const ComPtr<TXDoc>& document, VARIANT_BOOL option, const wchar_t* text,
                               const std::wstring& path, const wchar_t* time) {
        ComPtr<IDispatch> dispatch;
        EXPECT_EQ(document->CamCreateReferenceFileEntry(dispatch.put()), S_OK);
        ComPtr<ITXVRRefFileParams> entry = dispatch.try_query<ITXVRRefFileParams>();
        EXPECT_TRUE(entry);
        if (!entry) return {};
        EXPECT_EQ(entry->CamRefFileSetOption(option), S_OK);
        EXPECT_EQ(entry->CamRefFileSetText(MakeBstr(text).get()), S_OK);
        EXPECT_EQ(entry->CamRefFileSetPath(MakeBstr(path).get()), S_OK);
        EXPECT_EQ(entry->CamRefFileSetFileTime(MakeBstr(time).get()), S_OK);
        return dispatch;
    }

    // VT_ARRAY | VT_DISPATCH holding new references to the entries, null ones included.
    static void PutArray(UniqueVariant& out, const std::vector<IDispatch*>& entries) {
        // The lower bound is 0, so an entry's index in the array equals its place in the vector.
        SAFEARRAY* array = ::SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<ULONG>(entries.size()));
        // SafeArrayPutElement adds a reference to a non-null interface pointer, so the array and
        // the test's ComPtr own one each.
        for (LONG i = 0; i < static_cast<LONG>(entries.size()); ++i) ::SafeArrayPutElement(array, &i, entries[i]);
        // Tagged like this, the variant owns the array: clearing it destroys the array and
        // releases the references taken above.
        V_VT(out.put()) = VT_ARRAY | VT_DISPATCH;
        V_ARRAY(out.get()) = array;
    }

    // PublishVerranoFileRef the way the add-in calls it: by dispatch id 151, with the arguments
    // the bridge builds. A failing call comes back as DISP_E_EXCEPTION; scode then holds the
    // method's result.
    static HRESULT PublishRef(const ComPtr<TXDoc>& document, const std::wstring& path, const PublishOptions& options,
                              const VARIANT& files, long& error_code, VARIANT_BOOL& succeeded, SCODE* scode = nullptr) {
        // The arguments are built around this string and the answer below, so both are named
        // locals that live until the invocation has returned.
        UniqueBstr bstr = MakeBstr(path);
        // Starts from the caller's values, not from zeros: if the method leaves an output alone,
        // the caller's marker, such as -7, comes back and the test notices.
        PublishAnswer answer{error_code, succeeded};
        const std::array<VARIANT, 7> arguments =
            PublishCallArguments(bstr.get(), options).PublishVerranoFileRefArguments(files, answer);
        const HRESULT hr =
            InvokeMethod(document.get(), 151, std::vector<VARIANT>(arguments.begin(), arguments.end()), nullptr, scode);
        // Copied back whatever hr says, since a failed call can have set its outputs too: the
        // "failed call" row expects 17 and VARIANT_TRUE beside E_FAIL.
        error_code = answer.error_code;
        succeeded = answer.succeeded;
        return hr;
    }

    // CamPublishVerranoFile through the vtable, as the add-in calls an older CAM application.
    static HRESULT PublishOlder(const ComPtr<TXDoc>& document, const std::wstring& path, const PublishOptions& options,
                                long& error_code, VARIANT_BOOL& succeeded) {
        UniqueBstr bstr = MakeBstr(path);
        PublishAnswer answer{error_code, succeeded};
        // No scode is needed here: through the vtable the method's own HRESULT comes back
        // directly, without the DISP_E_EXCEPTION that Invoke puts around a failure.
        const HRESULT hr = PublishCallArguments(bstr.get(), options).CallCamPublishVerranoFile(document.get(), answer);
        error_code = answer.error_code;
        succeeded = answer.succeeded;
        return hr;
    }

    // Belongs to the fixture object, which gtest destroys after TearDown, so the folder object
    // outlives state_ and everything a test body holds.
    test::ScratchFolder folder_{L"vrp-campub"};
};

// One publish with everything in it: controller, template, two embedded files, one that is
// reference only, and a null array element. Contents are compared member by member and the
// manifest as one whole string.
TEST_F(CamPublish, PublishVerranoFileRefWritesManifestControllerTemplateAndTheReferenceFiles) {
    CamScenario scenario;
    // The name holds characters that XML must escape, and the single group holds the flags -1 and
    // 0, which the manifest has to show as two items of one group. The controller lies in a
    // subfolder, yet only its file name may appear in the package.
    scenario.machine = {1, folder_.WriteFile(L"Controllers\\Haas VF2.ctl", "controller bytes"), L"VF2 & <Co>", true,
                        {{{-1, 0}}}};
    scenario.template_name = L"Standard";
    scenario.template_path = folder_.WriteFile(L"Templates\\Mill\\Standard.xsl", "<xsl/>");
    ComPtr<ITXApp> app = App(scenario);
    ComPtr<TXDoc> document = Document(app);

    // Two of the three files are called notes.txt and differ in folder and content, so a package
    // that mixed them up or let one replace the other would be noticed.
    const std::wstring first = folder_.WriteFile(L"a\\notes.txt", "first notes");
    const std::wstring drawing = folder_.WriteFile(L"Drawing.pdf", "drawing");
    const std::wstring third = folder_.WriteFile(L"b\\notes.txt", "third notes");
    ComPtr<IDispatch> ref1 = NewEntry(document, VARIANT_TRUE, L"Setup", first, L"2025-01-02 03:04:05");
    // VARIANT_FALSE turns into use="reference only" in the manifest, but the file's bytes are
    // still expected in the package, as references/2/Drawing.pdf.
    ComPtr<IDispatch> ref2 = NewEntry(document, VARIANT_FALSE, L"Drawing", drawing, L"-");
    ComPtr<IDispatch> ref3 = NewEntry(document, VARIANT_TRUE, L"More", third, L"2025-06-07 08:09:10");
    UniqueVariant files;
    // The null stands second in the array and takes no number: ref2 is at array index 2 and
    // becomes references/2, ref3 at index 3 becomes references/3. The journal still shows the null
    // in its place.
    PutArray(files, {ref1.get(), nullptr, ref2.get(), ref3.get()});
    // Drops what the preparation recorded, CamGetActiveDocument among it, so that the publish is
    // the one entry left to match.
    state_->journal().Clear();

    const std::wstring package = folder_.PathOf(L"part-VF2.txvrpkg");
    // Markers that a publish would not answer with: finding 0 and VARIANT_TRUE afterwards proves
    // that the call wrote both outputs.
    long error_code = -7;
    VARIANT_BOOL succeeded = 0x1234;
    ASSERT_EQ(PublishRef(document, package, PublishOptions{}, *files.get(), error_code, succeeded), S_OK);
    EXPECT_EQ(error_code, 0);
    EXPECT_EQ(succeeded, VARIANT_TRUE);
    EXPECT_THAT(Journal(), JournalIs({test::PublishVerranoFileRefEntry(package, {}, L"[ref1, null, ref2, ref3]")}));

    std::string error;
    const std::vector<ZipMember> members = ReadZip(ReadFileBytes(package), error);
    ASSERT_EQ(error, "");
    // Reference files are numbered by their place among the entries: two may share a name.
    EXPECT_EQ(Names(members), (std::vector<std::string>{"manifest.xml", "controller/Haas VF2.ctl", "template/Standard.xsl",
                                                        "references/1/notes.txt", "references/2/Drawing.pdf",
                                                        "references/3/notes.txt"}));
    EXPECT_EQ(Member(members, "controller/Haas VF2.ctl")->data, "controller bytes");
    EXPECT_EQ(Member(members, "template/Standard.xsl")->data, "<xsl/>");
    EXPECT_EQ(Member(members, "references/1/notes.txt")->data, "first notes");
    EXPECT_EQ(Member(members, "references/2/Drawing.pdf")->data, "drawing");
    EXPECT_EQ(Member(members, "references/3/notes.txt")->data, "third notes");

    const std::string manifest = Member(members, "manifest.xml")->data;
    // Compared to the byte, so CRLF line ends, indentation and attribute order are part of what is
    // fixed here. Booleans appear as their VARIANT_BOOL numbers, -1 for true and 0 for false;
    // default PublishOptions ask for all three parts, hence three times -1.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<verranoPackage writer=\"TXCamSim\">\r\n"
        "  <document kind=\"1\"/>\r\n"
        "  <machine type=\"1\" name=\"VF2 &amp; &lt;Co&gt;\" controller=\"" + Narrow(scenario.machine.controller_path) + "\">\r\n"
        "    <group><item posting=\"-1\"/><item posting=\"0\"/></group>\r\n"
        "  </machine>\r\n"
        "  <template name=\"Standard\" path=\"" + Narrow(scenario.template_path) + "\"/>\r\n"
        "  <options camData=\"-1\" controller=\"-1\" template=\"-1\"/>\r\n"
        "  <referenceFiles>\r\n"
        "    <referenceFile option=\"-1\" use=\"embedded\" text=\"Setup\" path=\"" + Narrow(first) + "\" time=\"2025-01-02 03:04:05\"/>\r\n"
        "    <referenceFile option=\"0\" use=\"reference only\" text=\"Drawing\" path=\"" + Narrow(drawing) + "\" time=\"-\"/>\r\n"
        "    <referenceFile option=\"-1\" use=\"embedded\" text=\"More\" path=\"" + Narrow(third) + "\" time=\"2025-06-07 08:09:10\"/>\r\n"
        "  </referenceFiles>\r\n"
        "</verranoPackage>\r\n";
    EXPECT_EQ(manifest, expected);

    // The call kept no reference to the entries.
    files.reset();
    // With the array gone, the test's own pointer should hold the one remaining reference; an
    // entry kept by the publish would show 2.
    test::ExpectRef(ref1, 1);
    test::ExpectRef(ref2, 1);
    test::ExpectRef(ref3, 1);
}

// The application reads every reference file before it writes: one it cannot read fails the
// call with its code 10, and no package is written, nor one that was there replaced.
TEST_F(CamPublish, AReferenceFileThatCannotBeReadFailsThePublishWithCode10AndWritesNothing) {
    const std::wstring present = folder_.WriteFile(L"notes.txt", "notes");
    const std::wstring locked = folder_.WriteFile(L"locked.pdf", "locked");
    // Share mode 0 makes other attempts to open the file fail while this handle is open. It has to
    // stay open through all rows, so it lives at the level of the test body, not of the loop.
    const UniqueFileHandle lock(::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock) << "held without sharing, as another program would";
    folder_.CreateFolder(L"drawings");
    const struct {
        const char* what;
        std::wstring path;
    } rows[] = {
        {"deleted since it was added", folder_.PathOf(L"gone.pdf")},
        {"a folder", folder_.PathOf(L"drawings")},
        {"locked by another program", locked},
    };
    CamScenario scenario;
    // Controller and template are readable, so the answer must be 10 for the reference file and
    // not 3 or 4 for one of these.
    scenario.machine.controller_path = folder_.WriteFile(L"Mill.ctl", "controller");
    scenario.template_path = folder_.WriteFile(L"Standard.xsl", "<xsl/>");
    ComPtr<ITXApp> app = App(scenario);
    ComPtr<TXDoc> document = Document(app);
    const std::wstring package = folder_.PathOf(L"part.txvrpkg");
    for (const auto& row : rows) {
        // Each row runs twice, because writing nothing means two things: no file appears where
        // none was, and a package already there keeps its content.
        for (const bool earlier_package : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.what << (earlier_package ? ", over an earlier package" : ""));
            folder_.Remove(L"part.txvrpkg");
            if (earlier_package) folder_.WriteFile(L"part.txvrpkg", "earlier");
            // The readable entry comes first on purpose: a publish that wrote while it read would
            // already have begun a package when it met the second entry.
            ComPtr<IDispatch> readable = NewEntry(document, VARIANT_TRUE, L"Notes", present, L"-");
            ComPtr<IDispatch> unreadable = NewEntry(document, VARIANT_TRUE, L"Other", row.path, L"-");
            UniqueVariant files;
            PutArray(files, {readable.get(), unreadable.get()});
            long error_code = -7;
            VARIANT_BOOL succeeded = 0x1234;
            // The call itself succeeds; the failure is told through error_code and succeeded
            // alone.
            EXPECT_EQ(PublishRef(document, package, PublishOptions{}, *files.get(), error_code, succeeded), S_OK);
            EXPECT_EQ(error_code, 10);
            EXPECT_EQ(succeeded, VARIANT_FALSE);
            EXPECT_EQ(ReadFileBytes(package), earlier_package ? "earlier" : "");
            // The bytes read as empty for a missing file and for an empty one, so the attributes
            // are asked as well to tell these apart.
            EXPECT_EQ(::GetFileAttributesW(package.c_str()) != INVALID_FILE_ATTRIBUTES, earlier_package);
        }
    }
}

// A CAM application cannot package a controller or template it cannot read: the call answers
// with its code (3 for the controller, 4 for the template, the controller looked at first, both
// before the reference files) and writes nothing. What is not asked for is not read.
TEST_F(CamPublish, AControllerOrTemplateThatCannotBeReadFailsThePublishWithItsCode) {
    const std::wstring controller = folder_.WriteFile(L"Mill.ctl", "controller");
    const std::wstring templ = folder_.WriteFile(L"Standard.xsl", "<xsl/>");
    const std::wstring notes = folder_.WriteFile(L"notes.txt", "notes");
    const std::wstring gone = folder_.PathOf(L"gone.ctl");
    const std::wstring a_folder = folder_.CreateFolder(L"Templates");
    // Rows with two unreadable things fix the order of the checks: with controller and template
    // both gone the answer is 3, and a missing template beside a missing reference file gives 4,
    // not 10.
    const struct {
        const char* what;
        std::wstring controller, templ;
        PublishOptions options;
        bool older_call, unreadable_reference;
        long error_code;  // 0: the package is written
    } rows[] = {
        {"the controller is not on disk", gone, templ, PublishOptions{}, false, false, 3},
        {"the older call, the controller not on disk", gone, templ, PublishOptions{}, true, false, 3},
        {"the machine names no controller", L"", templ, PublishOptions{}, false, false, 3},
        {"the template is a folder", controller, a_folder, PublishOptions{}, false, false, 4},
        {"the older call, the template not on disk", controller, gone, PublishOptions{}, true, false, 4},
        {"neither can be read", gone, gone, PublishOptions{}, false, false, 3},
        {"the controller before a reference file", gone, templ, PublishOptions{.include_template = false}, false, true, 3},
        {"the template before a reference file", controller, gone, PublishOptions{.include_controller = false}, false, true, 4},
        {"a missing controller left out", gone, templ, PublishOptions{.include_controller = false}, false, false, 0},
        {"a missing template left out", controller, gone, PublishOptions{.include_template = false}, false, false, 0},
    };
    const std::wstring package = folder_.PathOf(L"part.txvrpkg");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Application, document and entry are locals of this loop body, so they are released
        // before the next row calls App, which expects no live objects.
        CamScenario scenario;
        scenario.machine.controller_path = row.controller;
        scenario.template_path = row.templ;
        ComPtr<ITXApp> app = App(scenario);
        ComPtr<TXDoc> document = Document(app);
        // An earlier package stays as it was.
        folder_.WriteFile(L"part.txvrpkg", "earlier");
        long error_code = -7;
        VARIANT_BOOL succeeded = 0x1234;
        // The older call takes no reference files, so unreadable_reference has a meaning only in
        // the other branch.
        if (row.older_call) {
            ASSERT_EQ(PublishOlder(document, package, row.options, error_code, succeeded), S_OK);
        } else {
            ComPtr<IDispatch> entry =
                NewEntry(document, VARIANT_TRUE, L"Notes", row.unreadable_reference ? gone : notes, L"-");
            UniqueVariant files;
            PutArray(files, {entry.get()});
            ASSERT_EQ(PublishRef(document, package, row.options, *files.get(), error_code, succeeded), S_OK);
        }
        EXPECT_EQ(error_code, row.error_code);
        EXPECT_EQ(succeeded, row.error_code == 0 ? VARIANT_TRUE : VARIANT_FALSE);
        if (row.error_code != 0) {
            EXPECT_EQ(ReadFileBytes(package), "earlier");
            continue;
        }
        std::string error;
        const std::vector<ZipMember> members = ReadZip(ReadFileBytes(package), error);
        ASSERT_EQ(error, "");
        // Both rows that succeed leave out exactly one of controller and template, so
        // include_controller alone tells which of them must be in the package.
        EXPECT_EQ(Names(members), (std::vector<std::string>{"manifest.xml",
                                                            row.options.include_controller ? "controller/Mill.ctl"
                                                                                : "template/Standard.xsl",
                                                            "references/1/notes.txt"}));
    }
}

TEST_F(CamPublish, TheOlderCallAndAnEmptyVariantCarryNoReferenceFiles) {
    CamScenario scenario;
    // Kind 2 makes the document a machine-list one, so its controllers come from machine_list and
    // not from the scenario's single machine.
    scenario.document_kind = 2;
    const std::wstring siemens = folder_.WriteFile(L"Siemens.ctl", "siemens");
    scenario.machine_list = {{0, siemens, L"Cell A", true, {}}, {0, L"B.ctl", L"Cell B", true, {}}};
    scenario.template_path = L"C:\\nowhere\\Standard.xsl";
    ComPtr<ITXApp> app = App(scenario);
    ComPtr<TXDoc> document = Document(app);

    const std::wstring older = folder_.PathOf(L"older.txvrpkg");
    long error_code = -7;
    VARIANT_BOOL succeeded = 0;
    const PublishOptions no_template{.include_template = false};
    ASSERT_EQ(PublishOlder(document, older, no_template, error_code, succeeded), S_OK);
    EXPECT_EQ(succeeded, VARIANT_TRUE);
    std::string error;
    std::vector<ZipMember> members = ReadZip(ReadFileBytes(older), error);
    ASSERT_EQ(error, "");
    // The first machine's controller; no template asked for, so the one not on disk does not matter.
    EXPECT_EQ(Names(members), (std::vector<std::string>{"manifest.xml", "controller/Siemens.ctl"}));
    EXPECT_EQ(Member(members, "controller/Siemens.ctl")->data, "siemens");
    // Machines of a list are written without the type attribute that a single machine has, and
    // both are listed although only the first one's controller is packaged. An empty list of files
    // still leaves its element in the manifest.
    EXPECT_THAT(Member(members, "manifest.xml")->data,
                testing::AllOf(testing::HasSubstr("<document kind=\"2\"/>"),
                               testing::HasSubstr("<machine name=\"Cell A\" controller=\"" + Narrow(siemens) + "\">"),
                               testing::HasSubstr("<machine name=\"Cell B\" controller=\"B.ctl\">"),
                               testing::HasSubstr("<options camData=\"-1\" controller=\"-1\" template=\"0\"/>"),
                               testing::HasSubstr("<referenceFiles>\r\n  </referenceFiles>")));

    // VT_EMPTY, and an element that is not one of the stand-in's entries.
    const std::wstring empty = folder_.PathOf(L"empty.txvrpkg");
    // Left as constructed, this is VT_EMPTY: no array at all, as opposed to an array without
    // entries.
    UniqueVariant nothing;
    const PublishOptions nothing_asked{.include_cam_data = false, .include_controller = false, .include_template = false};
    ASSERT_EQ(PublishRef(document, empty, nothing_asked, *nothing.get(), error_code, succeeded), S_OK);
    UniqueVariant foreign;
    // The document serves as the foreign element: it is a valid IDispatch but no reference-file
    // entry. The publish must pass over it and still succeed, while the journal names it as
    // foreign.
    PutArray(foreign, {document.get()});
    const std::wstring with_foreign = folder_.PathOf(L"foreign.txvrpkg");
    ASSERT_EQ(PublishRef(document, with_foreign, nothing_asked, *foreign.get(), error_code, succeeded), S_OK);
    for (const std::wstring& path : {empty, with_foreign}) {
        members = ReadZip(ReadFileBytes(path), error);
        ASSERT_EQ(error, "") << Narrow(path);
        EXPECT_EQ(Names(members), (std::vector<std::string>{"manifest.xml"})) << Narrow(path);
    }
    EXPECT_THAT(Journal(), JournalIs({{L"CamGetActiveDocument", {}},
                                      test::CamPublishVerranoFileEntry(older, no_template),
                                      test::PublishVerranoFileRefEntry(empty, nothing_asked, L"VT_EMPTY"),
                                      test::PublishVerranoFileRefEntry(with_foreign, nothing_asked, L"[foreign]")}));
}

TEST_F(CamPublish, TheResultIsTheScenariosAndOnlyASuccessLeavesAFile) {
    // The result's fields are error code, success flag, HRESULT and whether the output counts as
    // unwritable. A file that cannot be written gives code 7 unless the scenario sets its own: 0
    // becomes 7, 9 stays 9, and success turns false in both.
    struct Row {
        const char* what;
        camsim::CamPublishResult result;
        const wchar_t* output;  // an existing output file the call cannot write: locked, read-only
        bool folder_exists;
        HRESULT hr;
        long error_code;
        VARIANT_BOOL succeeded;
        // Whether a file stands at the path afterwards, not whether this call wrote it: the locked
        // and read-only rows say true because the old package is still there.
        bool written;
    } rows[] = {
        {"success", {}, nullptr, true, S_OK, 0, VARIANT_TRUE, true},
        {"error code with no success", {5, VARIANT_FALSE, S_OK, false}, nullptr, true, S_OK, 5, VARIANT_FALSE, false},
        {"failed call", {17, VARIANT_TRUE, E_FAIL, false}, nullptr, true, E_FAIL, 17, VARIANT_TRUE, false},
        {"a code beside success is passed on", {3, VARIANT_TRUE, S_OK, false}, nullptr, true, S_OK, 3, VARIANT_TRUE, true},
        {"unwritable", {0, VARIANT_TRUE, S_OK, true}, nullptr, true, S_OK, 7, VARIANT_FALSE, false},
        {"unwritable with a code", {9, VARIANT_TRUE, S_OK, true}, nullptr, true, S_OK, 9, VARIANT_FALSE, false},
        {"folder missing", {}, nullptr, false, S_OK, 7, VARIANT_FALSE, false},
        {"output locked", {}, L"locked", true, S_OK, 7, VARIANT_FALSE, true},
        {"output read-only", {}, L"read-only", true, S_OK, 7, VARIANT_FALSE, true},
    };
    for (const Row& row : rows) {
        CamScenario scenario;
        scenario.machine.controller_path = folder_.WriteFile(L"Mill.ctl", "controller");
        scenario.template_path = folder_.WriteFile(L"Standard.xsl", "<xsl/>");
        scenario.publish = row.result;
        ComPtr<ITXApp> app = App(scenario);
        ComPtr<TXDoc> document = Document(app);
        const std::wstring path = row.folder_exists ? folder_.PathOf(L"out.txvrpkg") : folder_.PathOf(L"no\\out.txvrpkg");
        for (bool with_files : {false, true}) {
            // Works after the rows with an old package too, because each pass closes its lock and
            // takes the read-only attribute off before it ends.
            folder_.Remove(L"out.txvrpkg");
            UniqueFileHandle lock;
            if (row.output) {
                const std::wstring old = folder_.WriteFile(L"out.txvrpkg", "old package");
                if (std::wstring_view(row.output) == L"locked") {
                    lock.reset(::CreateFileW(old.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
                    ASSERT_TRUE(lock) << "the test holds the file without sharing";
                } else {
                    ASSERT_TRUE(::SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_READONLY));
                }
            }
            long error_code = -7;
            VARIANT_BOOL succeeded = 0x1234;
            UniqueVariant nothing;
            SCODE scode = S_OK;
            HRESULT hr =
                with_files ? PublishRef(document, path, PublishOptions{}, *nothing.get(), error_code, succeeded, &scode)
                           : PublishOlder(document, path, PublishOptions{}, error_code, succeeded);
            const char* call = with_files ? "PublishVerranoFileRef" : "CamPublishVerranoFile";
            // Invoke reports a failing method as DISP_E_EXCEPTION, so the method's own HRESULT is
            // taken from scode; after that both calls are held to the same expectation.
            if (with_files && FAILED(row.hr)) {
                EXPECT_EQ(hr, DISP_E_EXCEPTION) << row.what << ", " << call;
                hr = scode;
            }
            EXPECT_EQ(hr, row.hr) << row.what << ", " << call;
            EXPECT_EQ(error_code, row.error_code) << row.what << ", " << call;
            EXPECT_EQ(succeeded, row.succeeded) << row.what << ", " << call;
            EXPECT_EQ(::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, row.written) << row.what << ", " << call;
            if (row.output) {
                // The lock has to go before the file is read back, since it shares the file with
                // nobody, this test included.
                lock.reset();
                EXPECT_EQ(ReadFileBytes(path), "old package") << row.what << ", " << call;
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            }
        }
    }
}

}  // namespace
}  // namespace vrp::camtest
