#include "publish/NVFileDialog.h"

#include "ui/MainWindow.h"

#include <algorithm>
#include <vector>

namespace vrp {
namespace {

constexpr wchar_t kOwnerProperty[] = L"NVFileDialog";
constexpr int kFrameWidth = 440;
constexpr int kFrameHeight = 300;
constexpr double kHorizontalBaseDpi = 94.0;
constexpr double kVerticalBaseDpi = 96.0;
// Room for the longest path Windows accepts.
constexpr size_t kPathBufferLength = 32768;

struct ScreenDc {
    HDC dc = ::GetDC(nullptr);
    ~ScreenDc() {
        if (dc) ::ReleaseDC(nullptr, dc);
    }
};

}  // namespace

NVFileDialog::NVFileDialog(bool open_file_dialog, std::wstring default_extension, std::wstring file_name,
                           DWORD flags, std::wstring filter, HWND parent)
    : open_(open_file_dialog), file_name_(std::move(file_name)), flags_(flags), filter_(std::move(filter)),
      parent_(parent) {
    SetDefaultExtension(std::move(default_extension));
}

void NVFileDialog::SetDefaultExtension(std::wstring extension) {
    // The system appends the extension after a dot of its own.
    if (!extension.empty() && extension.front() == L'.') extension.erase(0, 1);
    default_extension_ = std::move(extension);
}

INT_PTR NVFileDialog::DoModal() {
    path_.clear();
    sized_ = false;

    // The system wants the filter's parts separated, and ended, by null characters.
    std::wstring filter = filter_;
    std::replace(filter.begin(), filter.end(), L'|', L'\0');

    std::vector<wchar_t> file(kPathBufferLength, L'\0');
    file_name_.copy(file.data(), std::min(file_name_.size(), file.size() - 1));

    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initial_folder_.empty() ? nullptr : initial_folder_.c_str();
    ofn.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    ofn.lpstrDefExt = default_extension_.empty() ? nullptr : default_extension_.c_str();
    ofn.Flags = flags_ | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    ofn.lCustData = reinterpret_cast<LPARAM>(this);
    ofn.lpfnHook = &NVFileDialog::HookProc;

    BOOL chosen = FALSE;
    {
        const ui::ModalOwner owner(parent_);
        ofn.hwndOwner = owner.get();
        chosen = open_ ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
    }
    if (!chosen) return IDCANCEL;
    path_ = file.data();
    return IDOK;
}

// The system calls this, so no exception may leave it.
UINT_PTR CALLBACK NVFileDialog::HookProc(HWND child, UINT message, WPARAM, LPARAM lparam) noexcept {
    try {
        if (message == WM_INITDIALOG) {
            const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lparam);
            auto* self = reinterpret_cast<NVFileDialog*>(ofn->lCustData);
            ::SetPropW(child, kOwnerProperty, self);
            self->OnInitDialog(child);
            return TRUE;
        }
        auto* self = static_cast<NVFileDialog*>(::GetPropW(child, kOwnerProperty));
        // Messages that arrive before WM_INITDIALOG find no property yet.
        if (!self) return 0;
        if (message == WM_NOTIFY) {
            self->OnNotify(child, *reinterpret_cast<const NMHDR*>(lparam));
        } else if (message == WM_DESTROY) {
            ::RemovePropW(child, kOwnerProperty);
        }
    } catch (...) {
        // Sizing is a courtesy: the dialog works without it.
    }
    return 0;  // the system's own handling goes on
}

void NVFileDialog::OnInitDialog(HWND child) {
    ScreenDc screen;
    // Without a screen DC the scales keep their values, 1.0 at first.
    if (screen.dc) {
        // At 144 pixels per inch the scales are about 1.532 and 1.5, giving a frame of 674 x 450
        // pixels.
        horizontal_scale_ = ::GetDeviceCaps(screen.dc, LOGPIXELSX) / kHorizontalBaseDpi;
        vertical_scale_ = ::GetDeviceCaps(screen.dc, LOGPIXELSY) / kVerticalBaseDpi;
    }
    ResizeFrame(child);
}

void NVFileDialog::OnNotify(HWND child, const NMHDR& notification) {
    if (sized_) return;
    ResizeFrame(child);
    // Set after the resize, so the first selection change still applies the size once more.
    if (notification.code == CDN_SELCHANGE) sized_ = true;
}

SIZE NVFileDialog::FrameSize(SIZE system_made, double horizontal_scale, double vertical_scale) {
    return {std::max(system_made.cx, static_cast<LONG>(kFrameWidth * horizontal_scale)),
            std::max(system_made.cy, static_cast<LONG>(kFrameHeight * vertical_scale))};
}

void NVFileDialog::ResizeFrame(HWND child) const {
    HWND frame = ::GetParent(child);
    RECT rect{};
    if (!frame || !::GetWindowRect(frame, &rect)) return;
    // A frame smaller than the one the system laid out hides the file name, the type list and
    // the buttons: the system does not move its controls into it.
    const SIZE current{rect.right - rect.left, rect.bottom - rect.top};
    const SIZE size = FrameSize(current, horizontal_scale_, vertical_scale_);
    if (size.cx == current.cx && size.cy == current.cy) return;
    ::SetWindowPos(frame, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace vrp
