/*
 * Builds a package in memory from the scenario and the publish options, then writes it to disk.
 * ReadableParts loads the optional files, ReadParts turns a missing one into an error code,
 * Manifest describes the scenario as XML, and Build zips the manifest with the loaded parts. A
 * caller that passes the Parts from ReadParts on to Write packs the very bytes that were checked.
 * The overloads without Parts read the files themselves and leave out what cannot be read.
 */
#include "sim/cam/CamPackageWriter.h"
#include "com/Strings.h"

#include "sim/cam/ZipWriter.h"

#include "com/UniqueAny.h"

#include <windows.h>

namespace vrp::camsim {
namespace {

// Works byte by byte on the UTF-8 form: the bytes of a multi-byte character are all 0x80 or above,
// so they cannot match an escaped one. The double quote is escaped because the results go into
// double-quoted attributes.
std::string Xml(const std::wstring& text) {
    std::string out;
    for (char c : ToUtf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Number(long value) { return std::to_string(value); }

// Splits at the last slash of either kind: C:\posts/mill.ctl gives mill.ctl, and a path without a
// slash comes back whole.
std::wstring LastComponent(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool ReadWholeFile(const std::wstring& path, std::string& out) {
    if (path.empty()) return false;
    // Sharing read and write lets a file be read while another program has it open for writing,
    // provided that program shares reading; otherwise the open fails and the file counts as
    // unreadable.
    UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    // Stored entries without ZIP64: a package member must stay below 4 GB.
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart >= 0xFFFFFFFFLL) return false;
    out.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file succeeds without a ReadFile call, while a short read is a failure, so out is
    // complete whenever true is returned.
    if (!out.empty() && (!::ReadFile(file.get(), out.data(), static_cast<DWORD>(out.size()), &read, nullptr) ||
                         read != out.size()))
        return false;
    return true;
}

const CamMachineData* ShownMachine(const CamScenario& scenario) {
    if (scenario.document_kind != 2) return &scenario.machine;
    return scenario.machine_list.empty() ? nullptr : &scenario.machine_list.front();
}

std::optional<std::string> ReadIfThere(const std::wstring& path) {
    std::string data;
    if (!ReadWholeFile(path, data)) return std::nullopt;
    return data;
}

// An empty machine list gives an empty path, which ReadWholeFile rejects, so ReadParts reports
// kControllerUnreadable if the controller was wanted.
std::wstring ControllerPath(const CamScenario& scenario) {
    const CamMachineData* machine = ShownMachine(scenario);
    return machine ? machine->controller_path : std::wstring();
}

// How a reference file is used, as the manifest names it (the entry's option: 0 reference only).
const char* ReferenceUse(VARIANT_BOOL option) { return option ? "embedded" : "reference only"; }

// Replaces a file at path; no partial file is left when the bytes cannot all be written.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    // Windows refuses to replace a read-only file; Wine lets root do it, the attribute being only
    // a permission bit there, so the stand-in refuses it itself.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    bool written = false;
    {
        // The inner scope closes the handle before the delete below: the file is opened without
        // sharing, so DeleteFileW would fail while it is still open.
        UniqueFileHandle file(
            ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD count = 0;
        written = ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) &&
                  count == bytes.size();
    }
    if (!written) ::DeleteFileW(path.c_str());
    return written;
}

}  // namespace

std::string CamPackageWriter::Manifest(const CamPackageContent& content) const {
    const CamScenario& s = scenario_;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<verranoPackage writer=\"TXCamSim\">\r\n";
    xml += "  <document kind=\"" + Number(s.document_kind) + "\"/>\r\n";
    auto machine_line = [&](const CamMachineData& m, bool with_type) {
        xml += "  <machine";
        if (with_type) xml += " type=\"" + Number(m.type) + "\"";
        xml += " name=\"" + Xml(m.name) + "\" controller=\"" + Xml(m.controller_path) + "\"";
        // A self-closed element means that CAM data was not wanted or the machine has no group
        // list; a list without groups still gets separate opening and closing tags.
        if (!content.include_cam_data || !m.has_group_list) {
            xml += "/>\r\n";
            return;
        }
        xml += ">\r\n";
        for (const CamGroupData& group : m.groups) {
            xml += "    <group>";
            // The raw VARIANT_BOOL is written, so a flag of VARIANT_TRUE appears as -1, not 1; the
            // options below follow the same rule.
            for (VARIANT_BOOL flag : group.item_flags) xml += "<item posting=\"" + Number(flag) + "\"/>";
            xml += "</group>\r\n";
        }
        xml += "  </machine>\r\n";
    };
    if (s.document_kind == 2) {
        for (const CamMachineData& entry : s.machine_list) machine_line(entry, false);
    } else {
        machine_line(s.machine, true);
    }
    xml += "  <template name=\"" + Xml(s.template_name) + "\" path=\"" + Xml(s.template_path) + "\"/>\r\n";
    xml += "  <options camData=\"" + Number(content.include_cam_data) + "\" controller=\"" +
           Number(content.include_controller) + "\" template=\"" + Number(content.include_template) + "\"/>\r\n";
    xml += "  <referenceFiles>\r\n";
    for (const CamReferenceFile& file : content.reference_files) {
        xml += "    <referenceFile option=\"" + Number(file.option) + "\" use=\"" + ReferenceUse(file.option) +
               "\" text=\"" + Xml(file.text) + "\" path=\"" + Xml(file.path) + "\" time=\"" + Xml(file.file_time) +
               "\"/>\r\n";
    }
    xml += "  </referenceFiles>\r\n</verranoPackage>\r\n";
    return xml;
}

CamPackageWriter::Parts CamPackageWriter::ReadableParts(const CamPackageContent& content) const {
    Parts parts;
    if (content.include_controller) parts.controller = ReadIfThere(ControllerPath(scenario_));
    if (content.include_template) parts.template_file = ReadIfThere(scenario_.template_path);
    // Each reference file gets a slot, even when nothing was read, so that ReadParts and Build can
    // match slots to reference files by index.
    for (const CamReferenceFile& file : content.reference_files)
        parts.references.push_back(file.path.empty() ? std::nullopt : ReadIfThere(file.path));
    return parts;
}

// The checks run in a fixed order and stop at the first failure: with both controller and template
// missing, the result is kControllerUnreadable. 0 means that nothing wanted is missing.
long CamPackageWriter::ReadParts(const CamPackageContent& content, Parts& parts) const {
    parts = ReadableParts(content);
    if (content.include_controller && !parts.controller) return kControllerUnreadable;
    if (content.include_template && !parts.template_file) return kTemplateUnreadable;
    for (size_t i = 0; i < content.reference_files.size(); ++i) {
        // A reference without a path has no file to load, so its empty slot is not an error; it
        // appears in the manifest only.
        if (!content.reference_files[i].path.empty() && !parts.references[i]) return kReferenceFileUnreadable;
    }
    return 0;
}

std::string CamPackageWriter::Build(const CamPackageContent& content) const {
    return Build(content, ReadableParts(content));
}

std::string CamPackageWriter::Build(const CamPackageContent& content, const Parts& parts) const {
    ZipWriter zip;
    zip.Add("manifest.xml", Manifest(content));
    if (content.include_controller && parts.controller)
        zip.Add("controller/" + ToUtf8(LastComponent(ControllerPath(scenario_))), *parts.controller);
    if (content.include_template && parts.template_file)
        zip.Add("template/" + ToUtf8(LastComponent(scenario_.template_path)), *parts.template_file);
    for (size_t i = 0; i < content.reference_files.size() && i < parts.references.size(); ++i) {
        // Skipped entries keep their number: if the second of three has no data, the folders are 1
        // and 3, in step with the manifest's order.
        if (!parts.references[i]) continue;
        // Numbered folders: two reference files may share a file name.
        zip.Add("references/" + std::to_string(i + 1) + "/" + ToUtf8(LastComponent(content.reference_files[i].path)),
                *parts.references[i]);
    }
    return zip.Finish();
}

bool CamPackageWriter::Write(const std::wstring& path, const CamPackageContent& content) const {
    return WriteBytes(path, Build(content));
}

bool CamPackageWriter::Write(const std::wstring& path, const CamPackageContent& content, const Parts& parts) const {
    return WriteBytes(path, Build(content, parts));
}

}  // namespace vrp::camsim
