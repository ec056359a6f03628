#pragma once
// One additional reference file the user put on the publish page: the file, how the CAM
// application is to use it (the dialog's two radio buttons) and the user's text about it.
#include <string>
#include <vector>

namespace vrp {

struct ReferanceFileParams {
    std::wstring FilePath;
    long Option = 1;               // 0: radio button 295, 1: radio button 296
    std::wstring Text;             // edit field 307
    std::wstring FileTime = L"-";  // FormatFileTime of the file, "-" when there is none
};

// Entry i is item i of the page's list box 19; the two are changed together.
using ReferenceFileList = std::vector<ReferanceFileParams>;

}  // namespace vrp
