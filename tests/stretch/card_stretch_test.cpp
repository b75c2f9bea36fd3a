// Stretches made ahead for the multi-tempo cards: each card plays its slice
// at its own tempo, so a new card, a change of a card's tempo and Play
// prepare the slice's stretch at that tempo, and the card's first hit after
// it sounds stretched. The sequencer plays at the sample's own tempo here, so nothing
// stretches for it.
#include "stretch_fixture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "model/changes.h"
#include "multitempo/multitempo_card.h"
#include "multitempo/multitempo_grid.h"
#include "multitempo/multitempo_panel.h"
#include "multitempo/multitempo_players.h"
#include "multitempo/multitempo_timeline.h"
#include "stretch/stretch_controls.h"
#include "support/shown_panels.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

constexpr double kSourceBpm = 96;

class CardStretchTest : public StretchTest {
public:
    void SetUp() override {
        StretchTest::SetUp();
        output = std::make_shared<engine::OfflineAudioContext>(2, static_cast<std::size_t>(kRate), kRate);
        installOutputContext(output, state.effects);
        controls = buildStretchControls();
        view = buildMultiTempoPanel();
        window = showPanels({controls, view});
        grid = view->findChild<MultiTempoGrid*>("multiTempoGrid");
        ASSERT_TRUE(grid);
    }
    void TearDown() override {
        window.reset();
        StretchTest::TearDown();
    }

    // A half-second slice (1 ms fades) added as the editor adds it, with the
    // switch on.
    void addHalfSecondSlice() {
        state.stretchToTempo = true;
        state.sourceBpm = kSourceBpm;
        setTempo(state, kSourceBpm);
        state.slices.clear();
        addSlice(0, 0.5)->fadeOut = 1;
        announce(Change::SlicesReplaced);
    }

    // Waits for the preparation after a change, then for the stretches it began.
    void waitForPreparation() {
        const auto pending = [this] {
            for (const QTimer* timer : controls->findChildren<QTimer*>())
                if (timer->isActive()) return true;
            return false;
        };
        ASSERT_TRUE(waitUntil([&] { return !pending(); }, 10s));
        waitForStretches();
    }

    // Frames the first hit of card 0 sounds for after Play, up to its second
    // hit, with a scheduling pass every 25 ms of audio time as the tick gives.
    // With `waitAfterPlay`, the stretches under way after Play are done first.
    std::size_t firstHitFrames(bool waitAfterPlay) {
        state.multiTempoSlices.at(0).isPlaying = true;
        auto* players = view->findChild<MultiTempoPlayers*>();
        QTest::mouseClick(view->findChild<QPushButton*>("multiTempoPlayBtn"), Qt::LeftButton);
        if (waitAfterPlay) waitForStretches();
        for (double t = 0.025; t < 1; t += 0.025) output->suspend(t, [players] { players->multiTempoPlay(); });
        const auto rendered = output->startRendering();
        QTest::mouseClick(view->findChild<QPushButton*>("multiTempoStopBtn"), Qt::LeftButton);
        const float* left = rendered->getChannelData(0);
        const auto secondHit = static_cast<std::size_t>((0.1 + multiTempoBeat(state.multiTempoSlices[0].bpm)) * kRate);
        std::size_t first = secondHit, last = 0;
        for (std::size_t i = 0; i < std::min(secondHit, rendered->length()); ++i) {
            if (std::abs(left[i]) <= 0.01f) continue;
            first = std::min(first, i);
            last = i + 1;
        }
        EXPECT_NEAR(static_cast<double>(first), 0.1 * kRate, 48) << "the first hit 0.1 s after Play";
        return last > first ? last - first : 0;
    }

    std::shared_ptr<engine::OfflineAudioContext> output;
    std::unique_ptr<QWidget> window;
    QWidget* controls = nullptr;
    QWidget* view = nullptr;
    MultiTempoGrid* grid = nullptr;
};

struct CardChange {
    const char* what;
    std::function<void(CardStretchTest&)> change;
    double cardBpm;
    bool waitAfterPlay = false;
};

class CardsPrepareTheirStretch : public CardStretchTest, public testing::WithParamInterface<CardChange> {};

TEST_P(CardsPrepareTheirStretch, AndTheFirstHitAfterItSoundsStretchedToTheCardsTempo) {
    GetParam().change(*this);
    waitForPreparation();
    ASSERT_EQ(state.multiTempoSlices.at(0).bpm, GetParam().cardBpm);
    // Within 2 ms: the fast stretch voices take tapers its last frames a little.
    const double stretched = 0.5 * kRate * kSourceBpm / GetParam().cardBpm;
    EXPECT_NEAR(static_cast<double>(firstHitFrames(GetParam().waitAfterPlay)), stretched, 96);
}

INSTANTIATE_TEST_SUITE_P(
    CardStretch, CardsPrepareTheirStretch,
    testing::Values(CardChange{"NewCard", [](CardStretchTest& test) { test.addHalfSecondSlice(); }, 120},
                    CardChange{"TempoChangedOnTheCard",
                               [](CardStretchTest& test) {
                                   test.addHalfSecondSlice();
                                   test.waitForPreparation();
                                   QSlider* bpm = test.grid->cardAt(0)->bpmSlider();
                                   QAccessible::queryAccessibleInterface(bpm)->valueInterface()->setCurrentValue(80);
                               },
                               80},
                    // Play begins what is missing, as when the bounded cache let it go.
                    CardChange{"StretchMissingAtPlay",
                               [](CardStretchTest& test) {
                                   test.addHalfSecondSlice();
                                   test.waitForPreparation();
                                   invalidateSliceStretches();
                               },
                               120, true}),
    [](const auto& info) { return info.param.what; });

}  // namespace
}  // namespace norv::test
