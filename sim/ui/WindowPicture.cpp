/*
 * Turns a live window into pixels and those pixels into a PNG file. TakePicture has the window
 * painted, copies its whole window DC into a DIB section and repacks the rows without padding;
 * SavePng passes these rows through a WIC stream, encoder and frame. Neither throws on a failed
 * system call: the first returns an empty picture, which the second rejects with a message of its
 * own.
 */
#include "sim/ui/WindowPicture.h"

#include "com/ComPtr.h"
#include "com/UniqueAny.h"
#include "ui/GdiSelection.h"
#include "ui/WindowDc.h"

#include <wincodec.h>

#include <cstdio>
#include <cstring>

namespace vrp::sim {
namespace {

// The cast prints the signed HRESULT as plain hex digits: E_FAIL on CreateStream gives
// "CreateStream failed: 0x80004005".
std::wstring Failed(const wchar_t* step, HRESULT hr) {
    wchar_t text[96];
    std::swprintf(text, sizeof text / sizeof *text, L"%ls failed: 0x%08lX", step, static_cast<unsigned long>(hr));
    return text;
}

}  // namespace

WindowPicture TakePicture(HWND window) {
    RECT bounds{};
    if (!::IsWindow(window) || !::IsWindowVisible(window) || !::GetWindowRect(window, &bounds)) return {};
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return {};
    // Whatever is still to be painted (a field the robot just wrote, the frame of a window that
    // was only now activated) is painted before the copy.
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);

    const ui::WindowDc source = ui::WindowDc::Whole(window);
    if (!source.get()) return {};
    UniqueMemoryDc memory(::CreateCompatibleDC(source.get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // CreateDIBSection points this at the bitmap's own pixels. The bitmap owns that memory, so it
    // has to outlive the copy loop below.
    void* bits = nullptr;
    UniqueHbitmap bitmap(::CreateDIBSection(source.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !bitmap || !bits) return {};
    {
        // The selection is scoped to end before the pixels are read and before the bitmap is
        // destroyed; a bitmap still selected into a DC can't be deleted.
        ui::GdiSelection selected(memory.get(), bitmap.get());
        if (!::BitBlt(memory.get(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY)) return {};
    }
    ::GdiFlush();

    WindowPicture picture{width, height, {}};
    const size_t row = static_cast<size_t>(width) * 3;
    // At width 101 a row holds 303 bytes and the stride is (303 + 3) & ~3 = 304, so the loop drops
    // one padding byte per row. At width 100 both are 300.
    const size_t stride = (row + 3) & ~size_t{3};  // DIB rows end on a DWORD
    picture.bgr.resize(row * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.bgr.data() + row * y, static_cast<const uint8_t*>(bits) + stride * y, row);
    return picture;
}

std::wstring SavePng(const WindowPicture& picture, const std::wstring& path) {
    if (!picture) return L"no picture";
    ComPtr<IWICImagingFactory> factory;
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    factory.put_void());
    if (FAILED(hr)) return Failed(L"the imaging factory", hr);
    ComPtr<IWICStream> stream;
    if (FAILED(hr = factory->CreateStream(stream.put()))) return Failed(L"CreateStream", hr);
    if (FAILED(hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)))
        return Failed(L"opening the file", hr);
    ComPtr<IWICBitmapEncoder> encoder;
    if (FAILED(hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())))
        return Failed(L"the PNG encoder", hr);
    if (FAILED(hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache))) return Failed(L"Initialize", hr);
    ComPtr<IWICBitmapFrameEncode> frame;
    if (FAILED(hr = encoder->CreateNewFrame(frame.put(), nullptr))) return Failed(L"CreateNewFrame", hr);
    if (FAILED(hr = frame->Initialize(nullptr))) return Failed(L"the frame", hr);
    if (FAILED(hr = frame->SetSize(static_cast<UINT>(picture.width), static_cast<UINT>(picture.height))))
        return Failed(L"SetSize", hr);
    // SetPixelFormat also writes back: an encoder that can't take the requested format substitutes
    // its nearest one and still succeeds. Without the comparison after the call, the BGR bytes
    // could be written as another layout.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(hr = frame->SetPixelFormat(&format))) return Failed(L"SetPixelFormat", hr);
    if (format != GUID_WICPixelFormat24bppBGR) return L"the PNG encoder does not take 24-bit BGR rows";
    // The stride passed to WritePixels is the packed row length, matching how TakePicture stores
    // bgr; a padded stride would shear the image.
    const UINT row = static_cast<UINT>(picture.width) * 3;
    if (FAILED(hr = frame->WritePixels(static_cast<UINT>(picture.height), row, static_cast<UINT>(picture.bgr.size()),
                                       const_cast<BYTE*>(picture.bgr.data()))))
        return Failed(L"WritePixels", hr);
    // The frame has to be committed before its encoder, which then finishes the file.
    if (FAILED(hr = frame->Commit())) return Failed(L"committing the frame", hr);
    if (FAILED(hr = encoder->Commit())) return Failed(L"committing the file", hr);
    return {};
}

}  // namespace vrp::sim
