#pragma once
// The CAM calls of the publish road made straight through the interfaces, in the add-in's order,
// with nothing around them: no host, no page, no log, no boxes. What the road costs in calls
// alone, whatever the add-in does besides.
#include "com/ComPtr.h"

#include "CamApi.h"

#include <string>
#include <vector>

namespace vrp::bench {

class BarePublishRoad {
public:
    // notes: the reference files the CAM may be handed; package: where it writes.
    BarePublishRoad(std::vector<std::wstring> notes, std::wstring package);

    // Creates the CAM application, asks whether the document may be published, its version,
    // then lets go of the application of the last run and asks what the page shows: the
    // machine's name, its controller and the template. The document and its machine are fetched
    // once and kept until the end. False when a call failed.
    bool Command();
    // The publish with the first files of the reference files, on the application of the last
    // Command.
    bool Button(size_t files);

private:
    std::vector<std::wstring> notes_;
    std::wstring package_;
    ComPtr<ITXApp> application_;  // kept until the next Command, as the page owner keeps it
};

}  // namespace vrp::bench
