#pragma once
// What the CAM stand-in is and answers: which classes and ProgIDs exist, which optional methods
// and interfaces it has, its document, machines and operations, and which calls go wrong.
// Tests fill one in code; the local server reads one from a small text file (format below).
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace vrp::camsim {

// A group of a machine: its operations' posting flags in list order. Any VARIANT_BOOL value may
// be given; only the caller decides what counts as set.
struct CamGroupData {
    std::vector<VARIANT_BOOL> item_flags;
};

// The single machine of a document, or one entry of a document's machine list (which has no
// type of its own: `type` is then unused).
struct CamMachineData {
    long type = 1;
    std::wstring controller_path;
    std::wstring name;
    // False: CamGetMachineGroups succeeds without handing back a list.
    bool has_group_list = true;
    std::vector<CamGroupData> groups;
};

enum class CamFailureKind {
    Hresult,   // the call returns hr; a success code other than S_OK still does the work
    NoObject,  // the call returns S_OK and leaves its output empty (null object, null string, 0)
    Fault,     // the call reads through a null pointer: an access violation in the caller's thread
    Hang,      // the call never returns: the local server stops answering (see CamSimState::Hang)
};

// Applies to calls of one operation (named as in the type library, or "CreateInstance" for class
// creation, where Fault does not apply): every call when occurrence is 0, else only the n-th call
// (counted from 1) of that operation on any object of the stand-in. A Fault is meant for
// in-process tests that call under a fault guard (SehTranslator.h), and for the local server,
// which it ends.
struct CamFailure {
    std::wstring op;
    int occurrence = 0;
    CamFailureKind kind = CamFailureKind::Hresult;
    HRESULT hr = E_FAIL;
};

struct CamProgId {
    std::wstring prog_id;
    CLSID clsid{};
};

// What both publish calls answer. The package is written only when hr is a success and
// succeeded is not 0.
struct CamPublishResult {
    long error_code = 0;
    VARIANT_BOOL succeeded = VARIANT_TRUE;
    HRESULT hr = S_OK;
    // The package cannot be written: the call reports succeeded = 0 (and error_code, or 7 when
    // that is 0, as for an output the call cannot write) and leaves no file.
    bool unwritable = false;
};

struct CamScenario {
    // Creatable classes. The known classes that are not listed refuse creation with
    // REGDB_E_CLASSNOTREG.
    std::vector<CLSID> classes;
    // ProgIDs written below HKEY_CLASSES_ROOT. The editions' ProgIDs ("QRCAM.TXApp", ...) are
    // absent when not listed; an entry may name a class that is not creatable.
    std::vector<CamProgId> prog_ids;

    std::wstring version_text = L"Tornix 2026";

    bool has_app4 = true;                  // QueryInterface(ITXApp4)
    bool has_style_sheet_method = true;    // GetStyleSheetNameAndPath (also needs has_app4)
    bool has_is_posting_allowed = true;    // IsPostingAllowed
    bool has_publish_ref = true;           // PublishVerranoFileRef

    std::wstring template_name = L"Standard";
    std::wstring template_path = L"C:\\Templates\\Mill\\Standard.xsl";
    std::wstring template_extra = L".xsl";  // the details value; VT_EMPTY when empty

    bool has_active_document = true;
    long document_kind = 1;         // 2: machine list; anything else: single machine
    CamMachineData machine;         // used when document_kind != 2
    std::vector<CamMachineData> machine_list;  // used when document_kind == 2

    VARIANT_BOOL posting_allowed = VARIANT_TRUE;
    CamPublishResult publish;

    std::vector<CamFailure> failures;
    // How long a hung call keeps the local server from answering before it ends itself, as a
    // user would end a program that stopped responding.
    DWORD hang_milliseconds = 120000;
    // How long the local server that holds nothing for a client waits for a call before it ends.
    DWORD idle_milliseconds = 5 * 60 * 1000;
    // Interfaces (by name, e.g. "ITXMillMachine", "ITXDocMachine") no object answers.
    std::vector<std::wstring> refused_interfaces;

    // Where the local server appends its journal; empty for none.
    std::wstring journal_file;
};

// All three classes creatable, both ProgIDs pointing at their edition's class, every optional
// method present, a mill with one group and one operation to post.
CamScenario DefaultCamScenario();

// Scenario text: one "key = value" per line, '#' starts a comment line, a value in double
// quotes keeps its blanks (version = " 2025"). Keys:
//   class = TXCamApplication | an edition's fallback class (QrcamApplication, ...) | {guid}
//                                                                                (repeatable)
//   progid QRCAM.TXApp = <class name or {guid}>                                  (repeatable)
//   version = <text>
//   ITXApp4 | GetStyleSheetNameAndPath | IsPostingAllowed | PublishVerranoFileRef = yes | no
//   template name | template path | template extra = <text>
//   document = <kind> | none
//   posting allowed = <VARIANT_BOOL>
//   machine = <type>          starts the single machine; the lines below describe it
//   entry                     starts the next machine-list entry (also "entry = <anything>")
//   controller = <path>       name = <text>       groups = none
//   group = <flag> <flag> ...  one group of the current machine or entry (may be empty)
//   publish error | publish succeeded | publish hresult = <number>   publish unwritable = yes | no
//   fail <op> = <hresult> | noobject | fault | hang   fail <op>#<n> = ...   (n-th call only)
//   hang time = <milliseconds>      idle time = <milliseconds>
//   refuse = <interface name> ...
//   journal = <path>
// Starts from an empty scenario (no classes, no ProgIDs, no machine groups) plus the defaults of
// the struct. false with a message naming the line on any error.
bool ParseCamScenario(const std::wstring& text, CamScenario& out, std::wstring& error);
// Reads a UTF-8 file (an optional byte order mark is skipped) and parses it.
bool LoadCamScenarioFile(const std::wstring& path, CamScenario& out, std::wstring& error);

}  // namespace vrp::camsim
