#pragma once
// What the user asks the package to carry besides the part's CAM data, as one value from the
// publish page to the CAM call. A page check box names the member it sets (see the page table),
// so a new option is a member here, its row there and its place in the call's arguments.
// Plain data with no library behind it: the page table, which the stand-ins read, names it.

namespace vrp {

struct PublishOptions {
    bool include_cam_data = true;
    bool include_controller = true;
    bool include_template = true;
};

// One option, as a page row names it.
using PublishOption = bool PublishOptions::*;

}  // namespace vrp
