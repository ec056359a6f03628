#pragma once
// The system's open or save-as dialog in its Explorer style, at least the size the add-in gives
// it: 440 x 300 pixels of a 94 (horizontal) and 96 (vertical) pixels-per-inch display, scaled to
// the display it runs on, and never smaller in either direction than the frame the system made
// for its controls. The system keeps resizing the frame while it lays the dialog out, so the
// size is applied again on each notification until the first selection change, after which the
// user's own resizing is left alone.
#include <windows.h>
#include <commdlg.h>

#include <string>

namespace vrp {

class NVFileDialog {
public:
    // filter: pairs of description and pattern, each part followed by '|' and the whole ended by
    // a second '|' ("Verrano File (*.txvrpkg)|*.txvrpkg||"); empty for all files.
    // default_extension: with or without its leading dot; empty for none. parent: null to be
    // owned as every modal window of the add-in is (ui::ModalOwner).
    NVFileDialog(bool open_file_dialog, std::wstring default_extension, std::wstring file_name, DWORD flags,
                 std::wstring filter, HWND parent);
    NVFileDialog(const NVFileDialog&) = delete;
    NVFileDialog& operator=(const NVFileDialog&) = delete;

    // An empty title leaves the system's own ("Save As", "Open").
    void SetTitle(std::wstring title) { title_ = std::move(title); }
    void SetDefaultExtension(std::wstring extension);
    void SetInitialFolder(std::wstring folder) { initial_folder_ = std::move(folder); }

    // IDOK when the user chose a file, IDCANCEL otherwise (also when the system could not show
    // the dialog or the chosen path does not fit).
    INT_PTR DoModal();
    // The full path chosen; empty unless DoModal answered IDOK.
    const std::wstring& GetPathName() const noexcept { return path_; }

    bool Sized() const noexcept { return sized_; }
    double HorizontalScale() const noexcept { return horizontal_scale_; }
    double VerticalScale() const noexcept { return vertical_scale_; }

    // The frame's size for one the system made at system_made: grown to the scaled size in the
    // direction it falls short, kept in the other.
    static SIZE FrameSize(SIZE system_made, double horizontal_scale, double vertical_scale);

private:
    static UINT_PTR CALLBACK HookProc(HWND child, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    void OnInitDialog(HWND child);
    void OnNotify(HWND child, const NMHDR& notification);
    // The frame is the parent of the dialog's own (child) window.
    void ResizeFrame(HWND child) const;

    bool open_;
    std::wstring default_extension_;
    std::wstring file_name_;
    DWORD flags_;
    std::wstring filter_;
    HWND parent_;
    std::wstring title_;
    std::wstring initial_folder_;
    std::wstring path_;

    bool sized_ = false;
    double horizontal_scale_ = 1.0;
    double vertical_scale_ = 1.0;
};

}  // namespace vrp
