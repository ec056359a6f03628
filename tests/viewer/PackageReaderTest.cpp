// The package reader on packages the CAM stand-in writes, on archives whose end record is hard to
// find, and on a table of damaged inputs, each of which must end in its own outcome and reason.
#include "ViewerTestSupport.h"

#include "sim/cam/CamPackageWriter.h"
#include "sim/cam/ZipWriter.h"
#include "sim/viewer/PackageReader.h"
#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace vrp::viewersim {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr char kManifest[] = "<?xml version=\"1.0\"?>\r\n<verranoPackage writer=\"test\">\r\n</verranoPackage>\r\n";

// Keeps only the name and size of an entry, so the expected lists need not state anything else a
// ZipEntry carries. The order is kept and therefore compared as well.
std::vector<ViewerEntry> Listed(const std::vector<ZipEntry>& entries) {
    std::vector<ViewerEntry> listed;
    for (const ZipEntry& entry : entries) listed.push_back({entry.name, entry.size});
    return listed;
}

// Overwrites two bytes in place, low byte first as ZIP stores its numbers: 0xFFFE becomes FE FF.
// The string must already reach past at + 1, because nothing is appended.
void Put16(std::string& bytes, size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// The low half goes first, which together with Put16 gives little-endian order: 0x06054b50 is
// written as 50 4B 05 06, the letters PK followed by 5 and 6.
void Put32(std::string& bytes, size_t at, std::uint32_t value) {
    Put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// Starts at the highest byte, at + 3, and shifts it up as the lower ones come in, so 50 4B 03 04
// reads as 0x04034b50. The cast to unsigned char matters where char is signed: a byte of 0x80 or
// more would otherwise be sign-extended and set all the higher bits.
std::uint32_t Get32(const std::string& bytes, size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The damage table depends on this shape: manifest.xml comes first, so its local header is at
// offset 0, the second directory record is the controller's, and with no archive comment the end
// record is the last 22 bytes.
std::string TwoEntryArchive(std::string manifest = kManifest) {
    camsim::ZipWriter zip;
    zip.Add("manifest.xml", std::move(manifest));
    zip.Add("controller/VF2.ctl", "controller bytes");
    return zip.Finish();
}

// The archive with a comment: the end record's length field and the bytes after it.
std::string WithComment(std::string archive, const std::string& comment) {
    // The comment length is the last field of the end record, so it is the archive's last two
    // bytes only as long as there is no comment yet. Its 16 bits cap a comment at 65535 bytes.
    Put16(archive, archive.size() - 2, static_cast<std::uint16_t>(comment.size()));
    return archive + comment;
}

TEST(ViewerPackageReader, ReadsWhatTheCamStandInWrites) {
    test::ScratchFolder folder(L"vrp-viewer");
    camsim::CamScenario scenario;
    scenario.machine = {1, folder.WriteFile(L"Controllers\\Haas VF2.ctl", "controller bytes"), L"VF2 & <Co>", true,
                        {{{-1, 0}}}};
    scenario.template_path = folder.WriteFile(L"Templates\\Standard.xsl", "<xsl/>");
    camsim::CamPackageContent content;
    const std::wstring notes = folder.WriteFile(L"a\\notes.txt", "first notes");
    // The first file exists and is marked for embedding. The second is for reference only and was
    // never created, so the writer must manage without it: it appears in the manifest but adds no
    // entry.
    content.reference_files = {{L"ref1", VARIANT_TRUE, L"Setup", notes, L"2025-01-02 03:04:05"},
                               {L"ref2", VARIANT_FALSE, L"Drawing", folder.PathOf(L"gone.pdf"), L"-"}};
    const std::wstring package = folder.PathOf(L"part-Mill.txvrpkg");
    const camsim::CamPackageWriter writer(scenario);
    ASSERT_TRUE(writer.Write(package, content));

    const PackageView view = ReadPackage(package);
    EXPECT_EQ(view.outcome, ViewerOutcome::Opened) << ToUtf8(view.message);
    EXPECT_EQ(view.message, L"opened: 4 entries, 11 manifest elements");
    // Sizes are those of the contents written above: 16 bytes of controller, 6 of template, 11 of
    // notes. The manifest's size comes from a second rendering by the same writer, which therefore
    // has to give the same length for the same content.
    EXPECT_THAT(Listed(view.entries),
                ElementsAre(ViewerEntry{L"manifest.xml", writer.Manifest(content).size()},
                            ViewerEntry{L"controller/Haas VF2.ctl", 16}, ViewerEntry{L"template/Standard.xsl", 6},
                            ViewerEntry{L"references/1/notes.txt", 11}));
    ASSERT_FALSE(view.manifest.empty());
    EXPECT_EQ(view.manifest.front(), (ManifestElement{L"verranoPackage", {{L"writer", L"TXCamSim"}}}));
    // Options appear as VARIANT_BOOL numbers, -1 for true and 0 for false, and the ampersand and
    // angle brackets in the machine's name come back decoded.
    EXPECT_THAT(view.manifest,
                AllOf(Contains(ManifestElement{L"verranoPackage/machine",
                                               {{L"type", L"1"},
                                                {L"name", L"VF2 & <Co>"},
                                                {L"controller", scenario.machine.controller_path}}}),
                      Contains(ManifestElement{L"verranoPackage/options",
                                               {{L"camData", L"-1"}, {L"controller", L"-1"}, {L"template", L"-1"}}}),
                      Contains(ManifestElement{L"verranoPackage/referenceFiles/referenceFile",
                                               {{L"option", L"0"},
                                                {L"use", L"reference only"},
                                                {L"text", L"Drawing"},
                                                {L"path", folder.PathOf(L"gone.pdf")},
                                                {L"time", L"-"}}})));
    // Both references come out in manifest order and with their original path on the disk, not
    // with the name inside the archive.
    EXPECT_THAT(ReferenceFilesOf(view.manifest),
                ElementsAre(PackageReference{notes, L"embedded"},
                            PackageReference{folder.PathOf(L"gone.pdf"), L"reference only"}));
}

// How a reference file is to be used: the manifest's word for it, else its option; a manifest
// that says neither, or a word the viewer does not know, is not guessed at.
TEST(ViewerPackageReader, TellsHowEachReferenceFileIsToBeUsed) {
    const std::wstring file = L"verranoPackage/referenceFiles/referenceFile";
    // The last row pairs an unknown word with option 0, which gives reference only when it stands
    // alone in the third row; the expected unknown shows that a word shuts the option out.
    const struct {
        const char* what;
        std::vector<ManifestAttribute> attributes;
        const wchar_t* use;
    } rows[] = {
        {"said reference only", {{L"option", L"0"}, {L"use", L"reference only"}, {L"path", L"a.txt"}}, L"reference only"},
        {"said embedded", {{L"use", L"embedded"}, {L"path", L"a.txt"}}, L"embedded"},
        {"option 0 alone", {{L"option", L"0"}, {L"path", L"a.txt"}}, L"reference only"},
        {"option -1 alone", {{L"option", L"-1"}, {L"path", L"a.txt"}}, L"embedded"},
        {"neither", {{L"path", L"a.txt"}}, L"unknown"},
        {"an unknown word over an option", {{L"option", L"0"}, {L"use", L"linked"}, {L"path", L"a.txt"}}, L"unknown"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The neighbours must not be taken for reference files: the container's path is the same
        // up to its last part, and the template carries an option of its own. Exactly one result
        // is expected, so either of them slipping in fails the row.
        const std::vector<ManifestElement> manifest = {{L"verranoPackage", {}},
                                                       {L"verranoPackage/referenceFiles", {}},
                                                       {file, row.attributes},
                                                       {L"verranoPackage/template", {{L"option", L"0"}}}};
        EXPECT_THAT(ReferenceFilesOf(manifest), ElementsAre(PackageReference{L"a.txt", row.use}));
    }
}

// A Japanese or Chinese shop names its folders, files, machines and notes in its own script: the
// package carries them as UTF-8, flagged so in every header, and the viewer lists them as named.
TEST(ViewerPackageReader, JapaneseAndChineseNamesSurviveThePackage) {
    test::ScratchFolder folder(L"vrp-viewer");
    camsim::CamScenario scenario;
    scenario.machine = {1, folder.WriteFile(L"コントローラー\\ファナック 0i.ctl", "controller bytes"), L"立形3軸", true,
                        {{{-1, 0}}}};
    scenario.template_path = folder.WriteFile(L"程序单\\模板.xsl", "<xsl/>");
    camsim::CamPackageContent content;
    const std::wstring notes = folder.WriteFile(L"加工データ\\段取りメモ.txt", "notes");
    content.reference_files = {{L"ref1", VARIANT_TRUE, L"第1段取り: 原点", notes, L"-"}};
    const std::wstring package = folder.PathOf(L"ジョブ\\ブラケット-立形3軸.txvrpkg");
    // PathOf only names a place, so the folder is made before the writer needs it.
    folder.CreateFolder(L"ジョブ");
    const camsim::CamPackageWriter writer(scenario);
    ASSERT_TRUE(writer.Write(package, content));

    const PackageView view = ReadPackage(package);
    EXPECT_EQ(view.outcome, ViewerOutcome::Opened) << ToUtf8(view.message);
    EXPECT_THAT(Listed(view.entries),
                ElementsAre(ViewerEntry{L"manifest.xml", writer.Manifest(content).size()},
                            ViewerEntry{L"controller/ファナック 0i.ctl", 16}, ViewerEntry{L"template/模板.xsl", 6},
                            ViewerEntry{L"references/1/段取りメモ.txt", 5}));
    EXPECT_THAT(view.manifest,
                AllOf(Contains(ManifestElement{L"verranoPackage/machine",
                                               {{L"type", L"1"},
                                                {L"name", L"立形3軸"},
                                                {L"controller", scenario.machine.controller_path}}}),
                      Contains(ManifestElement{L"verranoPackage/referenceFiles/referenceFile",
                                               {{L"option", L"-1"},
                                                {L"use", L"embedded"},
                                                {L"text", L"第1段取り: 原点"},
                                                {L"path", notes},
                                                {L"time", L"-"}}})));

    // Bit 11 of the general purpose flags in each local header (offset 6) and central directory
    // record (offset 8): without it a reader takes the bytes for the IBM PC code page.
    const std::string archive = writer.Build(content);
    // The name is searched for as raw bytes, without the reader, so a wrong encoding cannot go
    // unnoticed because writer and reader happen to agree on it.
    const std::string japanese_name = "references/1/" + ToUtf8(L"段取りメモ.txt");
    EXPECT_NE(archive.find(japanese_name), std::string::npos) << "the name is stored as UTF-8";
    size_t local_headers = 0, central_records = 0;
    // Tries each offset in place of following the record lengths; the counts below then catch a
    // signature that is missing or that turned up by chance in the data. The bound keeps the
    // farthest byte needed, offset 9 of a central record, inside the archive.
    for (size_t at = 0; at + 10 <= archive.size(); ++at) {
        const std::uint32_t signature = Get32(archive, at);
        if (signature != 0x04034b50 && signature != 0x02014b50) continue;
        const size_t flags_at = at + (signature == 0x04034b50 ? 6 : 8);
        // Bit 11 is 0x0800, so with the low byte stored first it is bit 0x08 of the second flag
        // byte.
        EXPECT_TRUE(static_cast<unsigned char>(archive[flags_at + 1]) & 0x08) << "header at " << at;
        ++(signature == 0x04034b50 ? local_headers : central_records);
    }
    EXPECT_EQ(local_headers, 4u);
    EXPECT_EQ(central_records, 4u);

    // The same bytes without the flag are IBM PC characters: the reader honours the flag.
    std::string unflagged = archive;
    // Searching from the end finds the last central record, that of the fourth entry, whose name
    // holds the Japanese characters.
    const size_t record = unflagged.rfind("\x50\x4b\x01\x02");
    ASSERT_NE(record, std::string::npos);
    // Byte 9 of the record is the high byte of its flags. The local header keeps its own flag, so
    // the changed name below also shows that the reader goes by the central directory.
    unflagged[record + 9] = static_cast<char>(unflagged[record + 9] & ~0x08);
    const PackageView legacy = ReadPackage(MemorySource(unflagged));
    ASSERT_EQ(legacy.entries.size(), 4u);
    // The ASCII part takes 13 characters. The next three are the bytes E6, AE and B5 read one by
    // one as code page 437, where UTF-8 makes a single character of them.
    EXPECT_EQ(legacy.entries.back().name.substr(0, 16), L"references/1/\u00B5\u00AB\u2561") << "段 is E6 AE B5";
}

TEST(ViewerPackageReader, FindsTheEndRecordBehindAnyComment) {
    // A decoy that a search from the end of the file meets before the real record. It claims a
    // comment of 2 bytes while the 4 bytes of "tail" follow, so it does not close the file and has
    // to be passed over. The real record's comment is 26 bytes long, decoy and tail together, and
    // does reach the end.
    std::string fake_end(22, '\0');
    Put32(fake_end, 0, 0x06054b50);
    Put32(fake_end, 16, 0x7FFFFFFF);  // would point far beyond the file
    Put16(fake_end, 20, 2);           // a comment that ends before the file does
    struct Row {
        const char* what;
        std::string comment;
    } rows[] = {
        {"no comment", ""},
        {"a short comment", "published by hand"},
        {"a comment holding an end record of its own", fake_end + "tail"},
        {"the longest comment there is", std::string(0xFFFF, 'c')},
    };
    // The longest comment puts the end record 65557 bytes before the end of the file, 22 for
    // itself and 65535 for the comment, which is the farthest back a reader has to look.
    for (const Row& row : rows) {
        const PackageView view = ReadPackage(MemorySource(WithComment(TwoEntryArchive(), row.comment)));
        EXPECT_EQ(view.outcome, ViewerOutcome::Opened) << row.what << ": " << ToUtf8(view.message);
        EXPECT_EQ(view.entries.size(), 2u) << row.what;
    }
}

TEST(ViewerPackageReader, DamagedArchivesEndWithAReasonAndNothingElse) {
    const std::string good = TwoEntryArchive();
    const size_t end = good.size() - 22;
    // The field at offset 16 of the end record holds the place where the central directory starts.
    const size_t directory = Get32(good, end + 16);
    // A central record has 46 fixed bytes followed by its name. The first one has no extra data or
    // comment here, so the second starts right after the 12 letters of manifest.xml, 58 bytes into
    // the directory.
    const size_t second_entry = directory + 46 + std::strlen("manifest.xml");
    // Each change works on a new copy of the good archive, so damage does not pile up from row to
    // row.
    auto patched = [&](auto change) {
        std::string bytes = good;
        change(bytes);
        return bytes;
    };
    // Offsets from end lie in the end record, those from directory and second_entry in the central
    // records. A count of 65534 is the largest that is not the ZIP64 marker 65535, so it gets as
    // far as the check against the directory's size. The manifest's bytes start after a local
    // header of 30 bytes and a name of 12; flipping one bit of the sixth breaks the CRC while the
    // lengths stay right. 0x0801 sets the encryption bit and keeps the UTF-8 bit.
    struct Row {
        const char* what;
        std::string bytes;
        // Specific enough that a different check firing first fails the row. Cutting off the first
        // 50 bytes, for instance, leaves the stored directory offset 50 too high, so the directory
        // seems to run past the start of the end record.
        const char* reason;
    } rows[] = {
        {"an empty file", "", "the file is empty"},
        {"a file shorter than an end record", "PK\x05\x06", "too short for a ZIP archive (4 bytes)"},
        {"text", std::string(500, 'x'), "no ZIP end record"},
        {"cut inside the end record", good.substr(0, good.size() - 1), "no ZIP end record"},
        {"cut inside the central directory", good.substr(0, directory + 20), "no ZIP end record"},
        {"cut after the first entry's data", good.substr(0, 100), "no ZIP end record"},
        {"its first bytes cut off", good.substr(50), "does not end before the end record"},
        {"a comment length past the end", patched([&](std::string& b) { Put16(b, end + 20, 5); }),
         "comment does not end with the file"},
        {"the directory offset beyond the file", patched([&](std::string& b) { Put32(b, end + 16, 0x7FFFFFF0); }),
         "does not end before the end record"},
        {"the directory size beyond the file", patched([&](std::string& b) { Put32(b, end + 12, 0x10000); }),
         "does not end before the end record"},
        {"more entries than the directory holds",
         patched([&](std::string& b) { Put16(b, end + 8, 0xFFFE); Put16(b, end + 10, 0xFFFE); }),
         "counts 65534 entries, more than a central directory of"},
        {"an entry count that differs per disk", patched([&](std::string& b) { Put16(b, end + 8, 1); }),
         "split (multi-disk)"},
        {"a ZIP64 entry count", patched([&](std::string& b) { Put16(b, end + 8, 0xFFFF); Put16(b, end + 10, 0xFFFF); }),
         "ZIP64 archives are not supported"},
        {"a ZIP64 directory offset", patched([&](std::string& b) { Put32(b, end + 16, 0xFFFFFFFF); }),
         "ZIP64 archives are not supported"},
        {"a ZIP64 entry size", patched([&](std::string& b) { Put32(b, second_entry + 24, 0xFFFFFFFF); }),
         "entry 2 uses ZIP64 sizes"},
        {"a bad entry signature", patched([&](std::string& b) { b[second_entry] = 'X'; }),
         "entry 2 has no entry signature"},
        {"a name length past the directory", patched([&](std::string& b) { Put16(b, second_entry + 28, 0xFFFF); }),
         "entry 2: its name, extra data or comment runs past the directory"},
        {"a comment length past the directory", patched([&](std::string& b) { Put16(b, directory + 32, 200); }),
         "entry 1: its name, extra data or comment runs past the directory"},
        {"data that runs into the directory", patched([&](std::string& b) { Put32(b, second_entry + 20, 4096); }),
         "entry 2 (controller/VF2.ctl) runs into the central directory"},
        {"a local header offset past the data", patched([&](std::string& b) { Put32(b, directory + 42, 0x7FFFFFF0); }),
         "entry 1 (manifest.xml) runs into the central directory"},
        {"a manifest whose bytes were changed", patched([&](std::string& b) { b[30 + 12 + 5] ^= 1; }),
         "manifest.xml: the data does not match its CRC"},
        {"a manifest without its local header", patched([&](std::string& b) { b[0] = 'X'; }),
         "manifest.xml has no local header at offset 0"},
        {"a compressed manifest", patched([&](std::string& b) { Put16(b, directory + 10, 8); }),
         "manifest.xml is compressed (method 8)"},
        {"an encrypted manifest", patched([&](std::string& b) { Put16(b, directory + 8, 0x0801); }),
         "manifest.xml is encrypted"},
    };
    for (const Row& row : rows) {
        const PackageView view = ReadPackage(MemorySource(row.bytes));
        EXPECT_EQ(view.outcome, ViewerOutcome::Damaged) << row.what;
        EXPECT_THAT(ToUtf8(view.message), AllOf(HasSubstr("not a Verrano package or damaged: "), HasSubstr(row.reason)))
            << row.what;
        // Some rows harm only the manifest's own entry while the directory can still be read, and
        // even then no elements may be handed out.
        EXPECT_TRUE(view.manifest.empty()) << row.what;
    }
}

TEST(ViewerPackageReader, ASoundArchiveWithoutAVerranoManifestListsItsEntries) {
    // Finish is called on this writer twice, in the table and again after the loop, so it has to
    // leave the entries in place for the second archive.
    camsim::ZipWriter other;
    other.Add("readme.txt", "hello");
    // An archive without entries is still a valid ZIP, so the complaint is the lack of a manifest
    // and not damage. In the last row the start tag is 16 bytes long and the text ends there,
    // hence byte 16.
    struct Row {
        const char* what;
        std::string bytes;
        const char* reason;
    } rows[] = {
        {"no manifest", other.Finish(), "the package has no manifest.xml"},
        {"an empty archive", camsim::ZipWriter().Finish(), "the package has no manifest.xml"},
        {"another root element", TwoEntryArchive("<package/>"), "the root element is <package>, not <verranoPackage>"},
        {"a broken manifest", TwoEntryArchive("<verranoPackage>"),
         "manifest.xml, byte 16: element <verranoPackage> is not closed"},
    };
    for (const Row& row : rows) {
        const PackageView view = ReadPackage(MemorySource(row.bytes));
        EXPECT_EQ(view.outcome, ViewerOutcome::BadManifest) << row.what;
        EXPECT_THAT(ToUtf8(view.message), AllOf(HasSubstr("no readable Verrano manifest: "), HasSubstr(row.reason)))
            << row.what;
    }
    // A missing manifest does not empty the entry list: readme.txt is still reported with its 5
    // bytes.
    EXPECT_THAT(Listed(ReadPackage(MemorySource(other.Finish())).entries), ElementsAre(ViewerEntry{L"readme.txt", 5}));
}

TEST(ViewerPackageReader, AMissingFileOrAFolderCannotBeOpened) {
    test::ScratchFolder folder(L"vrp-viewer");
    // CreateFolder returns the path it made, so the second path exists and even has the package's
    // extension, yet it cannot be read as a file.
    for (const std::wstring& path : {folder.PathOf(L"missing.txvrpkg"), folder.CreateFolder(L"folder.txvrpkg")}) {
        const PackageView view = ReadPackage(path);
        EXPECT_EQ(view.outcome, ViewerOutcome::CannotOpen) << ToUtf8(path);
        EXPECT_THAT(ToUtf8(view.message), HasSubstr("cannot open " + ToUtf8(path) + ": ")) << ToUtf8(path);
        // The number itself is left open, as it depends on why the system refused the path.
        EXPECT_THAT(ToUtf8(view.message), HasSubstr("(error ")) << ToUtf8(path);
    }
}

}  // namespace
}  // namespace vrp::viewersim
