// CBitmapHandler writes bitmap resources to temporary BMP files. Every file is read back with
// the system's own BMP loader and compared with the resource as the system loads it.
#include "addin/CBitmapHandler.h"

#include "ResourceIds.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "com/Variant.h"
#include "tests/support/TestEnvironment.h"
#include "ui/ResourceModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vrp {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr UINT kPaletteBitmap = 900;    // only in this program's resources
constexpr UINT kTruncatedBitmap = 901;  // the same, cut short

// A DIB as the system loaded it: size, depth, palette and rows.
struct Dib {
    LONG width = 0;
    LONG height = 0;
    WORD bits = 0;
    std::vector<RGBQUAD> colors;
    std::vector<BYTE> rows;
};

Dib Describe(HANDLE image) {
    UniqueHbitmap bitmap(static_cast<HBITMAP>(image));
    Dib dib;
    DIBSECTION section{};
    if (!bitmap || ::GetObjectW(bitmap.get(), sizeof(section), &section) != sizeof(section)) return dib;
    dib.width = section.dsBmih.biWidth;
    dib.height = section.dsBmih.biHeight;
    dib.bits = section.dsBmih.biBitCount;
    const size_t size = static_cast<size_t>(section.dsBm.bmWidthBytes) * section.dsBm.bmHeight;
    const auto* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
    dib.rows.assign(bits, bits + size);
    if (dib.bits <= 8) {
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ previous = ::SelectObject(dc, bitmap.get());
        dib.colors.resize(1u << dib.bits);
        dib.colors.resize(::GetDIBColorTable(dc, 0, static_cast<UINT>(dib.colors.size()), dib.colors.data()));
        ::SelectObject(dc, previous);
        ::DeleteDC(dc);
    }
    return dib;
}

Dib ReadBmpFile(const std::wstring& path) {
    return Describe(::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

Dib ReadResource(HMODULE module, UINT id) {
    return Describe(::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

bool SameColors(const std::vector<RGBQUAD>& a, const std::vector<RGBQUAD>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const RGBQUAD& x, const RGBQUAD& y) {
               return x.rgbRed == y.rgbRed && x.rgbGreen == y.rgbGreen && x.rgbBlue == y.rgbBlue;
           });
}

std::string FileBytes(const std::wstring& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(::FindFirstFileW((folder + L"*").c_str(), &data));
    if (!find) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (::FindNextFileW(find.get(), &data));
    return names;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Blue, green, red of the pixel at (x, y) counted from the top of a bottom-up 24-bit DIB.
std::vector<int> PixelAt(const Dib& dib, LONG x, LONG y) {
    const size_t stride = ((static_cast<size_t>(dib.width) * 24 + 31) / 32) * 4;
    const BYTE* p = dib.rows.data() + stride * (dib.height - 1 - y) + 3 * x;
    return {p[2], p[1], p[0]};
}

// Each test writes into a temp folder of its own: TMP and TEMP point there for the process.
class BitmapHandler : public ::testing::Test {
protected:
    void SetUp() override { handler_ = Make<CBitmapHandler>(); }
    void TearDown() override {
        handler_ = nullptr;
        ui::SetCurrentResourceModule(nullptr);
    }

    static void UseTempFolder(const std::wstring& folder) {
        test::TestEnvironment::SetVariable(L"TMP", folder);
        test::TestEnvironment::SetVariable(L"TEMP", folder);
    }

    // The path of a successful call; fails the test otherwise.
    std::wstring Create(UINT id) {
        UniqueBstr path;
        const HRESULT hr = handler_->CreateBitmapFileFromResource(id, path.put());
        EXPECT_EQ(hr, S_OK) << id;
        return ToWstring(path.get());
    }

    std::vector<std::wstring> FolderEntries() const {
        std::vector<std::wstring> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().wstring());
        return names;
    }

    test::TestEnvironment environment_;
    const fs::path folder_ = fs::path(environment_.Temp()).parent_path();  // without the trailing backslash
    ComPtr<CBitmapHandler> handler_;
};

TEST_F(BitmapHandler, Strip113IsAWholeBmpFileOf60By20At24Bits) {
    const std::wstring path = Create(IDB_TOOLBAR_20);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), folder_);
    EXPECT_EQ(fs::path(path).filename().wstring().rfind(L"swt", 0), 0u) << path;
    EXPECT_THAT(handler_->WrittenFiles(), ElementsAre(path));

    // Headers as a BMP reader sees them: 14 + 40 bytes, then 20 rows of 180 bytes.
    const std::string bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 14u + 40u + 20u * 180u);
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    std::memcpy(&file, bytes.data(), sizeof(file));
    std::memcpy(&info, bytes.data() + sizeof(file), sizeof(info));
    EXPECT_EQ(file.bfType, 0x4D42);
    EXPECT_EQ(file.bfSize, bytes.size());
    EXPECT_EQ(file.bfOffBits, 54u);
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biWidth, 60);
    EXPECT_EQ(info.biHeight, 20);  // positive: bottom-up rows
    EXPECT_EQ(info.biBitCount, 24);
    EXPECT_EQ(info.biCompression, static_cast<DWORD>(BI_RGB));

    const Dib read = ReadBmpFile(path);
    EXPECT_EQ(read.width, 60);
    EXPECT_EQ(read.height, 20);
    EXPECT_EQ(read.bits, 24);
    EXPECT_EQ(read.rows, ReadResource(::GetModuleHandleW(nullptr), IDB_TOOLBAR_20).rows);
}

TEST_F(BitmapHandler, EveryBitmapOfTheModuleComesBackAtItsSizeAndBackground) {
    // The corner pixel is background: grey 192 around the command icons, 225 on the page buttons.
    struct Row {
        UINT id;
        LONG width;
        LONG height;
        int background;
    } rows[] = {
        {IDB_TOOLBAR_20, 60, 20, 192},    {IDB_TOOLBAR_32, 96, 32, 192},   {IDB_TOOLBAR_40, 120, 40, 192},
        {IDB_TOOLBAR_64, 192, 64, 192},   {IDB_TOOLBAR_96, 288, 96, 192},  {IDB_TOOLBAR_128, 384, 128, 192},
        {IDB_PAGE_ADD, 16, 16, 225},      {IDB_PAGE_REMOVE, 16, 16, 225},  {IDB_PAGE_EDIT, 16, 16, 225},
    };
    for (const Row& row : rows) {
        const std::wstring path = Create(row.id);
        const Dib read = ReadBmpFile(path);
        EXPECT_EQ(read.width, row.width) << row.id;
        EXPECT_EQ(read.height, row.height) << row.id;
        EXPECT_EQ(read.bits, 24) << row.id;
        EXPECT_EQ(read.rows, ReadResource(::GetModuleHandleW(nullptr), row.id).rows) << row.id;
        if (read.bits == 24 && !read.rows.empty()) {
            const std::vector<int> grey(3, row.background);
            EXPECT_EQ(PixelAt(read, 0, 0), grey) << row.id;
            EXPECT_EQ(PixelAt(read, row.width - 1, row.height - 1), grey) << row.id;
        }
    }
    EXPECT_EQ(handler_->WrittenFiles().size(), std::size(rows));
}

TEST_F(BitmapHandler, APaletteBitmapKeepsItsDepthAndColours) {
    const Dib read = ReadBmpFile(Create(kPaletteBitmap));
    const Dib resource = ReadResource(::GetModuleHandleW(nullptr), kPaletteBitmap);
    EXPECT_EQ(read.width, 13);  // odd width: rows are padded to four bytes
    EXPECT_EQ(read.height, 7);
    EXPECT_EQ(read.bits, 8);
    EXPECT_EQ(read.rows, resource.rows);
    ASSERT_GE(read.colors.size(), 4u);
    EXPECT_TRUE(SameColors(read.colors, resource.colors));
    EXPECT_EQ(read.colors[1].rgbRed, 250);
}

TEST_F(BitmapHandler, TwoCallsForOneIdGiveTwoFilesWithTheSameBytes) {
    const std::wstring first = Create(IDB_TOOLBAR_32);
    const std::wstring second = Create(IDB_TOOLBAR_32);
    EXPECT_NE(first, second);
    EXPECT_EQ(FileBytes(first), FileBytes(second));
    EXPECT_FALSE(FileBytes(first).empty());
    EXPECT_THAT(handler_->WrittenFiles(), ElementsAre(first, second));
}

TEST_F(BitmapHandler, DisposeDeletesTheFilesOldestFirstAndEmptiesTheList) {
    const std::wstring written[] = {Create(IDB_TOOLBAR_20), Create(IDB_PAGE_ADD), Create(IDB_TOOLBAR_128)};
    ASSERT_THAT(handler_->WrittenFiles(), ElementsAre(written[0], written[1], written[2]));

    // The folder's change journal shows the order of the deletions.
    UniqueFileHandle watch(::CreateFileW(folder_.c_str(), FILE_LIST_DIRECTORY,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    ASSERT_TRUE(watch);
    UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    alignas(DWORD) BYTE buffer[4096];
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    auto listen = [&] {
        ::ResetEvent(event.get());
        return ::ReadDirectoryChangesW(watch.get(), buffer, sizeof(buffer), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                                       nullptr, &overlapped, nullptr);
    };
    ASSERT_TRUE(listen());

    EXPECT_EQ(handler_->Dispose(), S_OK);
    EXPECT_THAT(handler_->WrittenFiles(), IsEmpty());
    for (const std::wstring& path : written) EXPECT_FALSE(Exists(path)) << path;

    // A marker removed after Dispose closes the journal: the deletions come before its note, so
    // the notes are read up to it, however late they arrive and however many deletions there were.
    const std::wstring marker = L"vrp-end-of-dispose";
    std::ofstream(fs::path(folder_) / marker) << "marker";
    EXPECT_TRUE(::DeleteFileW((fs::path(folder_) / marker).c_str()));
    std::vector<std::wstring> removed;
    bool listening = true;
    for (bool marker_seen = false; !marker_seen;) {
        DWORD size = 0;
        listening = false;
        if (!::GetOverlappedResult(watch.get(), &overlapped, &size, TRUE) || size == 0) {
            ADD_FAILURE() << "no change notes (error " << ::GetLastError() << ", " << size << " bytes)";
            break;
        }
        for (auto* note = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(buffer);;
             note = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(reinterpret_cast<BYTE*>(note) + note->NextEntryOffset)) {
            const std::wstring name(note->FileName, note->FileNameLength / sizeof(wchar_t));
            if (note->Action == FILE_ACTION_REMOVED) {
                if (name == marker) marker_seen = true;
                else removed.push_back(name);
            }
            if (note->NextEntryOffset == 0) break;
        }
        if (!marker_seen && !(listening = listen())) {
            ADD_FAILURE() << "cannot listen for more changes";
            break;
        }
    }
    EXPECT_THAT(removed, ElementsAre(fs::path(written[0]).filename().wstring(), fs::path(written[1]).filename().wstring(),
                                     fs::path(written[2]).filename().wstring()));
    if (listening) {
        // The buffer must outlive the read it was given to.
        ::CancelIo(watch.get());
        DWORD ignored = 0;
        ::GetOverlappedResult(watch.get(), &overlapped, &ignored, TRUE);
    }

    // Nothing left to delete: a second Dispose leaves a new file of the same name alone.
    std::ofstream(fs::path(written[0])) << "someone else's";
    EXPECT_EQ(handler_->Dispose(), S_OK);
    EXPECT_TRUE(Exists(written[0]));
}

TEST_F(BitmapHandler, DisposeGoesOnPastAFileItCannotDelete) {
    const std::wstring written[] = {Create(IDB_PAGE_ADD), Create(IDB_PAGE_REMOVE), Create(IDB_PAGE_EDIT)};
    {
        // Open without delete sharing: the middle file cannot be deleted while this lives.
        UniqueFileHandle busy(::CreateFileW(written[1].c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(busy);
        EXPECT_EQ(handler_->Dispose(), S_OK);
    }
    EXPECT_THAT(handler_->WrittenFiles(), IsEmpty());
    EXPECT_FALSE(Exists(written[0]));
    EXPECT_TRUE(Exists(written[1]));
    EXPECT_FALSE(Exists(written[2]));
}

// A handler released without Dispose (a host that drops the add-in without disconnecting it)
// used to leave its files in the temp folder for good.
TEST_F(BitmapHandler, ReleasingTheObjectDeletesItsFiles) {
    const std::wstring written[] = {Create(IDB_TOOLBAR_20), Create(IDB_PAGE_ADD)};
    ASSERT_TRUE(Exists(written[0]) && Exists(written[1]));
    handler_ = nullptr;
    EXPECT_FALSE(Exists(written[0]));
    EXPECT_FALSE(Exists(written[1]));
    EXPECT_THAT(FolderEntries(), IsEmpty());
}

TEST_F(BitmapHandler, FailuresGiveEFailNoPathNoEntryAndNoFile) {
    // 9999 exists nowhere; 0x10071 would be 113 if the id were cut to 16 bits; 901's rows are cut
    // off, and a broken file is worse than none.
    const ULONG ids[] = {9999, 0, 0x10000 + IDB_TOOLBAR_20, kTruncatedBitmap};
    for (const ULONG id : ids) {
        BSTR path = reinterpret_cast<BSTR>(static_cast<uintptr_t>(0xdeadbeef));
        EXPECT_EQ(handler_->CreateBitmapFileFromResource(id, &path), E_FAIL) << id;
        EXPECT_EQ(path, nullptr) << id;
    }
    EXPECT_EQ(handler_->CreateBitmapFileFromResource(IDB_TOOLBAR_20, nullptr), E_POINTER);
    EXPECT_THAT(handler_->WrittenFiles(), IsEmpty());
    EXPECT_THAT(FolderEntries(), IsEmpty());
}

TEST_F(BitmapHandler, WithoutAUsableTempFolderNothingIsWritten) {
    UseTempFolder((folder_ / L"missing").wstring() + L"\\");
    UniqueBstr path;
    EXPECT_EQ(handler_->CreateBitmapFileFromResource(IDB_TOOLBAR_20, path.put()), E_FAIL);
    EXPECT_EQ(path.get(), nullptr);
    EXPECT_THAT(handler_->WrittenFiles(), IsEmpty());
    EXPECT_THAT(FolderEntries(), IsEmpty());
}

// GetTempFileNameW takes a folder of at most MAX_PATH - 14 characters. With a TEMP of 250 to
// 259 characters the names handed to the host were cut short or ended in stack bytes, and at
// 259 the call wrote past the buffer. Up to the limit a whole file comes; beyond it none.
TEST_F(BitmapHandler, ATempFolderTooLongForAWholeFileNameGivesNoFile) {
    for (const size_t length : {200u, 245u, 246u, 247u, 250u, 255u, 259u, 260u}) {
        SCOPED_TRACE(length);
        // A folder whose path, trailing backslash included, has exactly this length.
        std::wstring folder = folder_.wstring() + L"\\";
        for (size_t need = length - folder.size(); need > 0;) {
            const size_t take = need > 100 ? 50 : need > 51 ? need / 2 : need;  // with its backslash
            folder += std::wstring(take - 1, L'd') + L"\\";
            need -= take;
            ::CreateDirectoryW(folder.c_str(), nullptr);
        }
        ASSERT_EQ(folder.size(), length);
        UseTempFolder(folder);

        UniqueBstr path;
        const HRESULT hr = handler_->CreateBitmapFileFromResource(IDB_TOOLBAR_20, path.put());
        const std::wstring written = ToWstring(path.get());
        if (length <= MAX_PATH - 14) {
            ASSERT_EQ(hr, S_OK);
            EXPECT_EQ(written.substr(0, folder.size() + 3), folder + L"swt");
            EXPECT_EQ(written.substr(written.size() - 4), L".tmp");
            EXPECT_EQ(written.find(L'\\', folder.size()), std::wstring::npos);
            EXPECT_EQ(ReadBmpFile(written).width, 60);
            EXPECT_THAT(handler_->WrittenFiles(), ElementsAre(written));
        } else {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(path.get(), nullptr);
            EXPECT_THAT(handler_->WrittenFiles(), IsEmpty());
            EXPECT_THAT(FilesIn(folder), IsEmpty());
        }
        handler_->Dispose();
    }
}

TEST_F(BitmapHandler, ReadsTheCurrentResourceModuleOnly) {
    UniqueHmodule library(::LoadLibraryExW(L"BitmapTestLibrary.dll", nullptr, 0));
    ASSERT_TRUE(library) << ::GetLastError();
    const Dib own = ReadResource(::GetModuleHandleW(nullptr), IDB_TOOLBAR_20);
    const Dib theirs = ReadResource(library.get(), IDB_TOOLBAR_20);
    ASSERT_NE(own.rows, theirs.rows);

    ui::SetCurrentResourceModule(library.get());
    const Dib read = ReadBmpFile(Create(IDB_TOOLBAR_20));
    EXPECT_EQ(read.width, 60);
    EXPECT_EQ(read.rows, theirs.rows);
    // No falling back to the program's own copy for what the library lacks.
    UniqueBstr missing;
    EXPECT_EQ(handler_->CreateBitmapFileFromResource(IDB_TOOLBAR_32, missing.put()), E_FAIL);
    EXPECT_EQ(handler_->WrittenFiles().size(), 1u);

    ui::SetCurrentResourceModule(nullptr);
    EXPECT_EQ(ReadBmpFile(Create(IDB_TOOLBAR_20)).rows, own.rows);
}

TEST_F(BitmapHandler, AnswersItsInterfacesWithOneIdentity) {
    ComPtr<IBitmapHandler> handler = handler_.try_query<IBitmapHandler>();
    ComPtr<IDispatch> dispatch = handler_.try_query<IDispatch>();
    ComPtr<IUnknown> unknown = handler_.try_query<IUnknown>();
    ASSERT_TRUE(handler && dispatch && unknown);
    EXPECT_EQ(static_cast<IUnknown*>(handler.get()), unknown.get());
    EXPECT_EQ(static_cast<IUnknown*>(dispatch.get()), unknown.get());
    EXPECT_FALSE(handler_.try_query<IClassFactory>());
}

TEST_F(BitmapHandler, WorksThroughIDispatch) {
    ComPtr<IDispatch> dispatch = handler_.try_query<IDispatch>();
    ASSERT_TRUE(dispatch);
    UniqueVariant id;
    V_VT(id.get()) = VT_I4;
    V_I4(id.get()) = IDB_TOOLBAR_40;
    DISPPARAMS params{id.get(), nullptr, 1, 0};
    UniqueVariant result;
    ASSERT_EQ(dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.put(), nullptr,
                               nullptr),
              S_OK);
    ASSERT_EQ(result.type(), VT_BSTR);
    const std::wstring path = ToWstring(V_BSTR(result.get()));
    EXPECT_THAT(handler_->WrittenFiles(), ElementsAre(path));
    EXPECT_EQ(ReadBmpFile(path).width, 120);

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(dispatch->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_FALSE(Exists(path));
}

}  // namespace
}  // namespace vrp
