/*
 * Turns a live window into a plain Box record that can be read after the window is gone. Snapshot
 * takes the window's own facts, has Controls describe each direct child, and then works mostly
 * from those records: push buttons, the message text and, for a message box, the icon. The lookups
 * at the end search the recorded lists and never touch a window.
 */
#include "sim/ui/BoxSnapshot.h"

#include "sim/ui/DialogWindows.h"

#include <cwchar>
#include <utility>

namespace vrp::sim {
namespace {

// Window class names are case-insensitive in Windows, so the comparison ignores case.
bool IsClass(const std::wstring& class_name, const wchar_t* expected) { return ::_wcsicmp(class_name.c_str(), expected) == 0; }

SIZE BitmapSize(HBITMAP bitmap) {
    // A null or unreadable bitmap gives 0 x 0, which lets IconSize pass hbmColor on unchecked.
    BITMAP info = {};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) return {};
    return {info.bmWidth, info.bmHeight};
}

SIZE IconSize(HICON icon) {
    ICONINFO info = {};
    if (!icon || !::GetIconInfo(icon, &info)) return {};
    SIZE size = BitmapSize(info.hbmColor);
    if (!info.hbmColor) {
        // A monochrome icon keeps its AND and XOR masks one above the other.
        size = BitmapSize(info.hbmMask);
        // A 32 x 32 monochrome icon has a 32 x 64 mask, so 64 / 2 gives the real height.
        size.cy /= 2;
    }
    // GetIconInfo creates both bitmaps for the caller; without these calls each snapshot of an
    // icon would leak GDI objects. The icon itself stays with its control.
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return size;
}

BoxIcon IconKind(HICON icon) {
    if (!icon) return BoxIcon::None;
    // The system's icons are shared: a message box shows the very handles LoadIcon hands out.
    const std::pair<LPCWSTR, BoxIcon> kinds[] = {{IDI_HAND, BoxIcon::Error},
                                                 {IDI_EXCLAMATION, BoxIcon::Warning},
                                                 {IDI_ASTERISK, BoxIcon::Information},
                                                 {IDI_QUESTION, BoxIcon::Question}};
    // Compares handles, not pictures: an icon that merely looks like a system one ends up as
    // Other. Shared icons need no DestroyIcon.
    for (const auto& [id, kind] : kinds)
        if (::LoadIconW(nullptr, id) == icon) return kind;
    return BoxIcon::Other;
}

LONG StyleOf(HWND window) { return ::GetWindowLongW(window, GWL_STYLE); }

bool IsPushButton(const BoxControl& control) {
    // The button type is a number in the low bits, not a set of flags, so it is masked out and
    // compared whole. Check boxes, radio buttons and group boxes drop out here.
    const LONG type = control.style & BS_TYPEMASK;
    return IsClass(control.class_name, L"Button") && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool IsIconStatic(const BoxControl& control) {
    return IsClass(control.class_name, L"Static") && (control.style & SS_TYPEMASK) == SS_ICON;
}

// Image handles are only measured, since they belong to the control. An enhanced metafile sets
// has_image but leaves image_size at 0 x 0, so a zero size doesn't mean there is no image.
BoxControl Describe(HWND child) {
    BoxControl control;
    control.id = ::GetDlgCtrlID(child);
    control.class_name = ClassOf(child);
    control.text = WindowText(child);
    control.style = StyleOf(child);
    control.visible = (control.style & WS_VISIBLE) != 0;
    control.enabled = (control.style & WS_DISABLED) == 0;
    if (IsClass(control.class_name, L"Button")) {
        control.check = static_cast<int>(::SendMessageW(child, BM_GETCHECK, 0, 0));
        if (auto icon = reinterpret_cast<HICON>(::SendMessageW(child, BM_GETIMAGE, IMAGE_ICON, 0)))
            control.image_size = IconSize(icon), control.has_image = true;
        else if (auto bitmap = reinterpret_cast<HBITMAP>(::SendMessageW(child, BM_GETIMAGE, IMAGE_BITMAP, 0)))
            control.image_size = BitmapSize(bitmap), control.has_image = true;
    } else if (IsClass(control.class_name, L"Static")) {
        // A static control answers only for the kind of image its style shows.
        if (auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETIMAGE, IMAGE_ICON, 0)))
            control.image_size = IconSize(icon), control.has_image = true;
        else if (auto cursor = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETIMAGE, IMAGE_CURSOR, 0)))
            control.image_size = IconSize(cursor), control.has_image = true;
        else if (auto bitmap = reinterpret_cast<HBITMAP>(::SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0)))
            control.image_size = BitmapSize(bitmap), control.has_image = true;
        else if (::SendMessageW(child, STM_GETIMAGE, IMAGE_ENHMETAFILE, 0))
            control.has_image = true;
    }
    return control;
}

// The first match wins when ids repeat. The pointer goes into the vector, so it holds only until
// that vector is changed or destroyed.
const BoxControl* Find(const std::vector<BoxControl>& controls, int id) {
    for (const auto& control : controls)
        if (control.id == id) return &control;
    return nullptr;
}

}  // namespace

std::vector<BoxControl> Controls(HWND window) {
    std::vector<BoxControl> controls;
    // GW_CHILD starts at the top of the z-order and GW_HWNDNEXT walks the siblings downwards;
    // children of children are not visited.
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        controls.push_back(Describe(child));
    return controls;
}

Box Snapshot(HWND window) {
    Box box;
    box.window = window;
    box.title = WindowText(window);
    box.owner = ::GetWindow(window, GW_OWNER);
    // A modal box normally disables its owner while it is open, so false is the usual value for
    // one.
    box.owner_enabled = box.owner && ::IsWindowEnabled(box.owner);
    box.controls = Controls(window);
    for (const auto& control : box.controls) {
        if (IsPushButton(control) && control.visible) box.buttons.push_back({control.id, control.text});
        // Both id and class must match, so a dialog that uses this id for another kind of control
        // isn't taken for a message box.
        if (control.id == kMessageBoxText && IsClass(control.class_name, L"Static")) {
            box.message_box = true;
            box.text = control.text;
        }
    }
    // Windows numbers a message box's icon control 0x14, Wine 0x440: take the one icon static.
    if (box.message_box)
        for (const auto& control : box.controls)
            if (IsIconStatic(control)) {
                // BoxControl keeps no window handle, so the control is looked up again by its id.
                HWND icon_control = ::GetDlgItem(window, control.id);
                box.icon = IconKind(reinterpret_cast<HICON>(::SendMessageW(icon_control, STM_GETICON, 0, 0)));
                break;
            }
    return box;
}

const BoxControl* Box::Control(int id) const { return Find(controls, id); }
const BoxControl* Box::ClosingControl(int id) const { return Find(closing_controls, id); }
// A missing control and one with no text both give an empty string; call Control to tell them
// apart.
std::wstring Box::ControlText(int id) const {
    const BoxControl* control = Control(id);
    return control ? control->text : std::wstring();
}

}  // namespace vrp::sim
