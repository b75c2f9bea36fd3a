// The master volume: held in the record, moved and shown by its control, read
// by every voice at its start.
#include <gtest/gtest.h>

#include <QLabel>

#include "widgets/value_slider.h"
#include "app/window_fixture.h"
#include "audio/engine/offline_audio_context.h"
#include "playing/master_volume.h"
#include "model/state.h"
#include "audio/output_stage.h"

namespace norv::test {
namespace {

class MasterVolumeWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        installOutputContext(std::make_shared<engine::OfflineAudioContext>(2, 128, 48000), state.effects);
    }
    void TearDown() override {
        WindowTest::TearDown();
        setMasterVolume(kStartMasterVolume);  // the value is the record's and outlives the window
    }
};

TEST_F(MasterVolumeWindow, ValueComesFromTheControlAndItsReadOutFollows) {
    start();
    EXPECT_DOUBLE_EQ(masterVolume(), 0.7);
    EXPECT_EQ(controls().volumeValue->text(), "70");

    controls().masterVolume->setRealValue(0.35);
    EXPECT_DOUBLE_EQ(masterVolume(), 0.35);
    EXPECT_EQ(controls().volumeValue->text(), "35");

    setMasterVolume(1);
    EXPECT_EQ(controls().masterVolume->realValue(), 1.0);
    EXPECT_EQ(controls().volumeValue->text(), "100");

    controls().masterVolume->setRealValue(0);
    EXPECT_EQ(controls().volumeValue->text(), "0");
}

TEST(MasterVolume, HeldInTheRecordAndClamped) {
    EXPECT_DOUBLE_EQ(masterVolume(), kStartMasterVolume);
    setMasterVolume(0.25);
    EXPECT_DOUBLE_EQ(masterVolume(), 0.25);
    setMasterVolume(3);
    EXPECT_DOUBLE_EQ(masterVolume(), 1.0);
    setMasterVolume(kStartMasterVolume);
}

}  // namespace
}  // namespace norv::test
