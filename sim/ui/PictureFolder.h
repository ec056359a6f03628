#pragma once
// The folder the UI robot keeps its pictures in: one PNG file per look, numbered in the order
// they were taken and named after the window's title ("03-about-verrano-publisher.png"), so a
// run's pictures list in the order the user met the windows.
#include <windows.h>

#include <string>

namespace vrp::sim {

class PictureFolder {
public:
    // The folder and the ones above it are made when missing.
    explicit PictureFolder(std::wstring folder);

    // The window as it is now, saved under the next number. The file's path, or empty with
    // why not in error.
    std::wstring Save(HWND window, std::wstring& error);

    const std::wstring& Path() const noexcept { return folder_; }

private:
    std::wstring folder_;  // ends in a backslash
    int taken_ = 0;
};

// The file name a window's picture gets: the number, and the title's letters and digits
// lower-cased (other characters and runs of them one "-"; "window" when none are left).
std::wstring PictureFileName(int number, const std::wstring& title);

}  // namespace vrp::sim
