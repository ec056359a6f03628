#pragma once
// The publish road against TXCamSim.exe as a local server: the Publish command until the page
// is shown, and the page's Publish button until the package is written, each against the floor
// of as many bare calls to the same server program as it made cross-process calls.
namespace vrp::test {
class TestEnvironment;
}

namespace vrp::bench {

struct PublishRoadOptions {
    int rounds = 15;
    bool print_calls = false;  // the call list of one run of each
    bool check = false;        // no timing: only whether the add-in's calls are those made bare
};

// Prints its lines; false when the road could not be walked or the add-in's calls are not those
// of the same road made bare. Runs in a single-threaded
// apartment, with APPDATA and TEMP in the environment's scratch folder and a registry sandbox of
// the caller's (so no viewer is installed and the question after the publish is Yes/No).
bool RunPublishRoad(test::TestEnvironment& environment, const PublishRoadOptions& options);

}  // namespace vrp::bench
