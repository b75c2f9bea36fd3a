// The output meter beside the master volume: its ballistics by the clock, and
// what the window shows while a real-time context plays a sine.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/window_fixture.h"
#include "audio/engine/audio_context.h"
#include "audio/output_meter.h"
#include "audio/output_stage.h"
#include "model/state.h"
#include "editor/waveform/output_meter_view.h"
#include "support/accessible_actions.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

float fromDb(double db) { return static_cast<float>(std::pow(10.0, db / 20)); }

TEST(MeterBallisticsTest, RisesAtOnceHoldsThePeakAndFalls) {
    MeterBallistics meter;
    meter.update({fromDb(-6), fromDb(-20)}, 10.0);
    EXPECT_NEAR(meter.channel(0).levelDb, -6, 1e-6);
    EXPECT_NEAR(meter.channel(1).levelDb, -20, 1e-6);
    EXPECT_NEAR(meter.peakDb(), -6, 1e-6);

    // Silence from then on: the bars fall, the held peaks stay 1.5 s.
    const struct {
        double at;
        double levelDb;
        double holdDb;
    } left[] = {
        {10.5, -6 - 12, -6},
        {11.4, -6 - 33.6, -6},
        {11.6, -6 - 38.4, -6 - 38.4},  // held peak gone: down to the bar
        {12.6, kMeterFloorDb, -6 - 38.4},
        {13.2, kMeterFloorDb, kMeterFloorDb},
    };
    for (const auto& step : left) {
        meter.update({0, 0}, step.at);
        EXPECT_NEAR(meter.channel(0).levelDb, step.levelDb, 1e-6) << step.at;
        EXPECT_NEAR(meter.channel(0).holdDb, step.holdDb, 1e-6) << step.at;
    }
    EXPECT_TRUE(meter.settled());
    EXPECT_FALSE(meter.clipped());
}

TEST(MeterBallisticsTest, AHigherPeakRestartsTheHoldAndFullScaleLightsTheClipUntilReset) {
    MeterBallistics meter;
    meter.update({fromDb(-10), 0}, 0);
    meter.update({fromDb(-3), 0}, 1.0);
    meter.update({0, 0}, 2.4);
    EXPECT_NEAR(meter.channel(0).holdDb, -3, 1e-6);  // 1.4 s after the higher peak

    meter.update({0, 1.0f}, 2.5);
    EXPECT_TRUE(meter.clipped());
    meter.update({0, 0}, 6);
    EXPECT_TRUE(meter.clipped());  // stays lit after the sound is gone
    meter.resetClip();
    EXPECT_FALSE(meter.clipped());
    meter.update({0, fromDb(-0.1)}, 6.1);
    EXPECT_FALSE(meter.clipped());
}

// The window on a real-time context of its own that plays into no device,
// at the pace of a real one.
class OutputMeterWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        engine::AudioContextOptions options;
        options.backend = engine::AudioContextOptions::Backend::Silent;
        context = std::make_shared<engine::AudioContext>(options);
        context->resume();
        installOutputContext(context, state.effects);
        start();
        meter = window->findChild<OutputMeterView*>("outputMeter");
        light = window->findChild<ClipLight*>("clipLight");
        ASSERT_TRUE(meter && light);
    }
    void TearDown() override {
        if (sine) sine->stop();
        WindowTest::TearDown();
    }

    // A looping 1 kHz sine of `db` dBFS straight to the output: 48 frames a
    // period at 48 kHz, so its crest is a sample.
    void playSine(double db) {
        const auto frames = static_cast<std::size_t>(context->sampleRate() / 1000);
        auto buffer = context->createBuffer(1, frames, context->sampleRate());
        for (std::size_t i = 0; i < frames; ++i)
            buffer->getChannelData(0)[i] = fromDb(db) * static_cast<float>(std::sin(2 * M_PI * i / frames));
        sine = context->createBufferSource();
        sine->setBuffer(buffer);
        sine->setLoop(true);
        sine->connect(context->destination());
        sine->start();
    }

    // The meter's value as assistive technology reads it.
    double accessibleDb() {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(meter);
        return iface && iface->valueInterface() ? iface->valueInterface()->currentValue().toDouble() : NAN;
    }

    std::shared_ptr<engine::AudioContext> context;
    std::shared_ptr<engine::AudioBufferSourceNode> sine;
    OutputMeterView* meter = nullptr;
    ClipLight* light = nullptr;
};

TEST_F(OutputMeterWindow, AFullScaleSineShowsZeroDbfsAndLightsTheClipLightUntilClicked) {
    EXPECT_FALSE(meter->reading());  // silent and settled: asleep
    EXPECT_NEAR(accessibleDb(), kMeterFloorDb, 1e-9);
    playSine(0);
    ASSERT_TRUE(waitUntil([&] { return std::abs(accessibleDb()) <= 0.1; })) << accessibleDb();
    EXPECT_TRUE(light->isLit());
    EXPECT_TRUE(meter->reading());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(meter)->text(QAccessible::Name), "Output level");

    sine->stop();
    sine.reset();
    pumpEvents(100ms);
    EXPECT_TRUE(light->isLit());  // stays lit after the sound has stopped
    QTest::mouseClick(light, Qt::LeftButton);
    EXPECT_FALSE(light->isLit());
    QTest::mouseClick(light, Qt::LeftButton);  // cannot be lit by hand
    EXPECT_FALSE(light->isLit());

    // The held peak goes, the bars fall, and the meter goes back to sleep.
    ASSERT_TRUE(waitUntil([&] { return !meter->reading(); }, 8s));
    EXPECT_NEAR(accessibleDb(), kMeterFloorDb, 1e-9);
}

TEST_F(OutputMeterWindow, AMinusTwelveDbfsSineShowsMinusTwelveAndNoClip) {
    playSine(-12);
    ASSERT_TRUE(waitUntil([&] { return std::abs(accessibleDb() + 12) <= 0.1; })) << accessibleDb();
    pumpEvents(200ms);
    EXPECT_NEAR(accessibleDb(), -12, 0.1);
    EXPECT_FALSE(light->isLit());
    EXPECT_NEAR(meter->ballistics().channel(0).levelDb, -12, 0.1);
    EXPECT_NEAR(meter->ballistics().channel(1).levelDb, -12, 0.1);
}

TEST_F(OutputMeterWindow, TheClipLightGoesOutByItsAccessibleToggle) {
    playSine(0);
    ASSERT_TRUE(waitUntil([&] { return light->isLit(); }));
    sine->stop();
    sine.reset();
    pumpEvents(100ms);
    doAccessibleAction(light);
    EXPECT_FALSE(light->isLit());
}

}  // namespace
}  // namespace norv::test
