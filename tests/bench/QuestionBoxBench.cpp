/*
 * Times one call that shows a batch of Yes/No boxes with replaced captions against one that leaves
 * them alone; message, package path and robot are shared, so the captions are the only difference.
 */
#include "tests/bench/QuestionBoxBench.h"

#include "sim/ui/ScenarioUiRobot.h"
#include "support/NVMessageBox.h"
#include "support/ResourceLibraryScope.h"
#include "tests/bench/BenchTiming.h"
#include "ResourceIds.h"

#include <string>

namespace vrp::bench {
namespace {

constexpr int kBoxesPerRound = 5;

int g_answers = 0;  // keeps the optimiser from dropping a box whose answer nobody reads

void AskWhatNext(const std::wstring& package, bool renamed) {
    for (int i = 0; i < kBoxesPerRound; ++i) {
        NVMessageBox box(MessageBoxKind::InformationYesNo);
        // Both captions are loaded anew for each box, so the renamed side's time includes ten
        // string loads per call.
        if (renamed) box.SetButtonTexts(LoadResourceString(IDS_BTN_SHOW_IN_FOLDER), LoadResourceString(IDS_BTN_CLOSE));
        g_answers += box.ShowMessageBoxById(IDS_ASK_OPEN_RESULT, {package});
    }
}

}  // namespace

void CompareQuestionBoxes(int rounds) {
    // Has to exist before the first box and outlast Compare, since it gives the answers.
    sim::ScenarioUiRobot robot({}, IDNO, L"", nullptr);
    ResourceLibraryScope scope;
    const std::wstring package = L"C:\\Jobs\\Bracket-Mill 1.txvrpkg";
    Compare("question box with renamed buttons", rounds, kBoxesPerRound, [&] { AskWhatNext(package, true); },
            [&] { AskWhatNext(package, false); });
}

}  // namespace vrp::bench
