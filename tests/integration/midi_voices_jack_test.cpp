// A controller on the JACK server of the test run plays slices through the
// note dispatcher, as the window wires it, onto the program's output on the
// same server: the voices registered for the notes and the sound captured
// from the output ports.
#include "model/state.h"
#include "audio/engine/audio_buffer.h"
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "playing/master_volume.h"
#include "audio/voices.h"
#include "audio/effects/slice_effects.h"
#include "input/note_dispatcher.h"
#include "integration/midi_jack_fixture.h"
#include "support/captured_sound.h"
#include "support/jack_output.h"
#include "support/whole_take.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>
#include <thread>

#include <QCoreApplication>

namespace norv::test {
namespace {

constexpr double kCaptureSeconds = 12;  // room for many resent messages on a busy machine
constexpr double kMasterVolume = 0.5;
const double kCentreGain = std::cos(std::numbers::pi / 4);  // each side of a centred panner

class MidiVoicesOnJack : public MidiJackTest {
protected:
    void SetUp() override {
        MidiJackTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setMidiNoteHandler(handleMidiNote);
        ASSERT_NO_FATAL_FAILURE(output.open("norv-midi-voices", kCaptureSeconds));
        setMasterVolume(kMasterVolume);
        plugController();
        initMIDI();
        ASSERT_TRUE(waitForStatus("MIDI: Connected")) << widgets.statusText();
    }
    void TearDown() override {
        MidiJackTest::TearDown();
        state.playingSources.clear();
        state.pressedKeys.clear();
        state.slices.clear();
        state.selectedSliceForEditing.reset();
        state.audioBuffer.reset();
        state.midiMode = MidiMode::Trigger;
        invalidateSliceEffectsCache();
        setMasterVolume(kStartMasterVolume);
    }

    // A mono sample of `seconds` with the value of `at(frame)`, and one slice of it.
    SliceRef loadSample(double seconds, const std::function<float(std::size_t)>& at, double sliceStart,
                        double sliceEnd) {
        auto sample = engine::AudioBuffer::create(1, output.frames(seconds), output.rate);
        for (std::size_t i = 0; i < sample->length(); ++i) sample->getChannelData(0)[i] = at(i);
        state.audioBuffer = sample;
        auto slice = std::make_shared<Slice>();
        slice->start = sliceStart;
        slice->end = sliceEnd;
        state.slices = {slice};
        return slice;
    }

    static bool registered(const VoiceKey& key) { return state.playingSources.contains(key); }

    JackOutputCapture output;
};

// Trigger mode: a note-on on channel 1 plays slice position note - 60 and its
// note-off fades the voice out; both modes of a slice stop at the note-off.
class TriggerNoteOnJack : public MidiVoicesOnJack, public ::testing::WithParamInterface<SliceMode> {};

TEST_P(TriggerNoteOnJack, NoteOnPlaysTheSliceUntilItsNoteOffFadesItOut) {
    constexpr float kSampleValue = 0.5f;
    constexpr double kSliceSeconds = 3.5;  // far longer than the note is held
    const SliceRef slice = loadSample(4, [](std::size_t) { return kSampleValue; }, 0.25, 0.25 + kSliceSeconds);
    slice->volume = 0.8;
    slice->mode = GetParam();
    const VoiceKey key{0};

    std::size_t beforeNoteOff = 0, afterNoteOff = 0;
    TAKE_WHOLE_OR_SKIP([&] {
        return output.record([&] {
            ASSERT_TRUE(sendUntil({0x90, 60, 100}, [&] { return registered(key); }));
            const Voice& voice = *state.playingSources.at(key);
            EXPECT_EQ(voice.source->buffer()->length(), output.frames(kSliceSeconds));
            EXPECT_EQ(voice.source->loop(), slice->mode == SliceMode::Loop);
            EXPECT_FALSE(registered(VoiceKey{1}));

            ASSERT_TRUE(output.captureFor(0.3));
            ASSERT_TRUE(registered(key)) << "the voice ended while its note was held";
            beforeNoteOff = output.captured();
            ASSERT_TRUE(sendUntil({0x80, 60, 64}, [&] { return !registered(key); }));
            afterNoteOff = output.captured();
            ASSERT_TRUE(output.captureFor(0.3));
        });
    });

    const double level = kSampleValue * slice->volume * kMasterVolume * kCentreGain;
    const std::size_t riseFrames = output.frames(0.001);
    const std::size_t fadeFrames = output.frames(0.05);  // the default fade-out
    for (unsigned c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        HeldSound sound;
        ASSERT_NO_FATAL_FAILURE(checkHeldThenFaded(output.capture->channel(c), level, riseFrames, fadeFrames, sound));
        // The fade-out is the note-off's, not the end of the slice's own envelope.
        EXPECT_GE(sound.fall, beforeNoteOff);
        EXPECT_LE(sound.fall, afterNoteOff + output.frames(0.2));
        EXPECT_LT(sound.fall + fadeFrames, sound.onset + output.frames(kSliceSeconds) - fadeFrames);
    }
}

INSTANTIATE_TEST_SUITE_P(SliceModes, TriggerNoteOnJack, ::testing::Values(SliceMode::Shot, SliceMode::Loop));

// Amplitude of the sine at `frequency` in samples[from, from + count), read
// through a Hann window (a lone sine of amplitude A reads as A).
double sineAmplitude(const std::vector<float>& samples, std::size_t from, std::size_t count, double frequency,
                     double rate) {
    std::complex<double> sum;
    double weights = 0;
    for (std::size_t n = 0; n < count; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (count - 1));
        sum += w * samples[from + n] * std::polar(1.0, -2 * std::numbers::pi * frequency * n / rate);
        weights += w;
    }
    return 2 * std::abs(sum) / weights;
}

// Sampler mode: each note of a chord starts its own voice of the editing
// slice, at the slice's pitch times 2^((note - 60) / 12), and heard at that
// pitch; releasing one note ends only its voice.
TEST_F(MidiVoicesOnJack, SamplerChordSoundsThreeVoicesAtTheirPitches) {
    // A 400 Hz sine: the 1 s slice holds whole periods, so its loop is seamless.
    constexpr double kSineHz = 400;
    constexpr double kAmplitude = 0.5;
    const double rate = output.rate;
    const auto sine = [&](std::size_t i) {
        return static_cast<float>(kAmplitude * std::sin(2 * std::numbers::pi * kSineHz * i / rate));
    };
    const SliceRef slice = loadSample(2, sine, 0.25, 1.25);
    slice->pitch = 0.5;
    slice->mode = SliceMode::Loop;
    state.selectedSliceForEditing = slice;
    state.midiMode = MidiMode::Sampler;

    struct ChordNote {
        int note;
        double playbackRate;
    };
    const ChordNote chord[] = {{60, 0.5}, {64, 0.5 * std::pow(2.0, 4 / 12.0)}, {67, 0.5 * std::pow(2.0, 7 / 12.0)}};
    const double voiceAmplitude = kAmplitude * kMasterVolume * kCentreGain;
    const auto heard = [&](double playbackRate, std::size_t from) {
        const std::size_t count = output.frames(0.3);
        return sineAmplitude(output.capture->channel(0), from, count, kSineHz * playbackRate, rate);
    };
    // Listens over 0.3 s starting 0.1 s from now, once that has been captured.
    const auto nextWindow = [&] {
        const std::size_t from = output.captured() + output.frames(0.1);
        return output.captureUntil(from + output.frames(0.3)) ? std::optional{from} : std::nullopt;
    };

    // The windows listened to: the chord, two of its notes, and silence.
    std::optional<std::size_t> chordWindow, twoNotesWindow, silentWindow;
    TAKE_WHOLE_OR_SKIP([&] {
        return output.record([&] {
            for (const ChordNote& n : chord)
                ASSERT_TRUE(sendUntil({0x90, static_cast<unsigned char>(n.note), 100},
                                      [&] { return registered(samplerVoiceKey(n.note)); }))
                    << n.note;
            EXPECT_EQ(state.playingSources.size(), 3u);
            EXPECT_FALSE(registered(VoiceKey{0})) << "sampler notes start no slice voice";
            for (const ChordNote& n : chord) {
                SCOPED_TRACE(n.note);
                const Voice& voice = *state.playingSources.at(samplerVoiceKey(n.note));
                EXPECT_FLOAT_EQ(voice.source->playbackRate().value(), static_cast<float>(n.playbackRate));
                EXPECT_TRUE(voice.source->loop());
            }
            chordWindow = nextWindow();
            ASSERT_TRUE(chordWindow);

            const auto lowVoice = state.playingSources.at(samplerVoiceKey(60));
            const auto highVoice = state.playingSources.at(samplerVoiceKey(67));
            ASSERT_TRUE(sendUntil({0x80, 64, 0}, [&] { return !registered(samplerVoiceKey(64)); }));
            EXPECT_EQ(state.playingSources.at(samplerVoiceKey(60)), lowVoice);
            EXPECT_EQ(state.playingSources.at(samplerVoiceKey(67)), highVoice);
            twoNotesWindow = nextWindow();
            ASSERT_TRUE(twoNotesWindow);

            // A note-on with velocity 0 is a note-off too.
            ASSERT_TRUE(sendUntil({0x90, 60, 0}, [&] { return !registered(samplerVoiceKey(60)); }));
            ASSERT_TRUE(sendUntil({0x80, 67, 0}, [&] { return !registered(samplerVoiceKey(67)); }));
            EXPECT_TRUE(state.playingSources.empty());
            silentWindow = nextWindow();
            ASSERT_TRUE(silentWindow);
        });
    });

    for (const ChordNote& n : chord)
        EXPECT_NEAR(heard(n.playbackRate, *chordWindow), voiceAmplitude, 0.1 * voiceAmplitude) << n.note;
    // Neither the sample's own pitch nor the notes between the chord's.
    for (const double wrongRate : {1.0, 0.5 * std::pow(2.0, 2 / 12.0), 0.5 * std::pow(2.0, 5 / 12.0)})
        EXPECT_LT(heard(wrongRate, *chordWindow), 0.05 * voiceAmplitude) << wrongRate;
    EXPECT_NEAR(heard(chord[0].playbackRate, *twoNotesWindow), voiceAmplitude, 0.1 * voiceAmplitude);
    EXPECT_LT(heard(chord[1].playbackRate, *twoNotesWindow), 0.05 * voiceAmplitude);
    EXPECT_NEAR(heard(chord[2].playbackRate, *twoNotesWindow), voiceAmplitude, 0.1 * voiceAmplitude);
    const std::vector<float> left = output.capture->channel(0);
    for (std::size_t n = *silentWindow; n < left.size(); ++n) ASSERT_EQ(left[n], 0.0f) << "frame " << n;
}

}  // namespace
}  // namespace norv::test

namespace norv::test {
namespace {

// A note-on and its note-off read in one JACK period (a fast pad tap): the
// voice starts at the note-on's frame one period later, every time; a shot
// slice plays out, a loop slice and a sampler voice rise and then fade out
// over their fade-out.
struct TapCase {
    const char* name;
    MidiMode midiMode;
    SliceMode sliceMode;
};

class TapOnJack : public MidiVoicesOnJack, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapOnJack, EveryTapIsHeardFromItsNoteOnsFrame) {
    constexpr float kSampleValue = 0.5f;
    constexpr double kSliceSeconds = 0.3;
    const SliceRef slice = loadSample(1, [](std::size_t) { return kSampleValue; }, 0.25, 0.25 + kSliceSeconds);
    slice->mode = GetParam().sliceMode;
    state.midiMode = GetParam().midiMode;
    state.selectedSliceForEditing = slice;
    const double level = kSampleValue * kMasterVolume * kCentreGain;
    const std::size_t period = 256;
    const std::size_t rise = output.frames(0.001), fade = output.frames(0.05);

    output.capture->start();
    ASSERT_TRUE(output.captureFor(0.05));
    std::vector<std::int64_t> noteOnFrames;
    for (unsigned tap = 0; tap < 6; ++tap) {
        const unsigned on = 7 + 37 * tap, off = on + 20;
        const auto frame = controller->sendInOneCycle({{on, {0x90, 60, 100}}, {off, {0x80, 60, 0}}});
        ASSERT_TRUE(frame);
        noteOnFrames.push_back(static_cast<std::int64_t>(*frame) + on - output.capture->firstFrameTime());
        ASSERT_TRUE(output.captureFor(kSliceSeconds + 0.15));
    }
    output.capture->stop();
    const std::vector<float> left = output.capture->channel(0);
    const auto near = [&](std::size_t frame, double expected) {
        return std::abs(left.at(frame) - expected) < 0.02 * level;
    };
    int onTime = 0;
    for (std::size_t tap = 0; tap < noteOnFrames.size(); ++tap) {
        SCOPED_TRACE(tap);
        std::size_t onset = static_cast<std::size_t>(noteOnFrames[tap]);
        while (onset < left.size() && left[onset] == 0.0f) ++onset;
        ASSERT_LT(onset, left.size()) << "the tap was never heard";
        const std::size_t start = onset - 1;  // the envelope rises from 0 at the start frame
        const std::size_t expected = static_cast<std::size_t>(noteOnFrames[tap]) + period;
        if (output.capture->xrunsWhileRecording() == 0) EXPECT_GE(start, expected) << "a voice started before its time";
        if (start != expected) continue;  // late: joined the rise part way, heard all the same
        ++onTime;
        EXPECT_TRUE(near(start + rise, level)) << left[start + rise];
        if (GetParam().sliceMode == SliceMode::Shot && GetParam().midiMode == MidiMode::Trigger) {
            EXPECT_TRUE(near(start + output.frames(kSliceSeconds) / 2, level)) << "a shot slice plays out";
        } else {
            EXPECT_TRUE(near(start + rise + fade / 2, level / 2)) << left[start + rise + fade / 2];
            EXPECT_EQ(left[start + rise + fade + 2], 0.0f) << "released as a release does";
        }
    }
    // A period the capture missed on a busy machine shifts its frames; and the
    // window's thread may miss a period now and then.
    if (output.capture->xrunsWhileRecording() == 0) EXPECT_GE(onTime, static_cast<int>(noteOnFrames.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, TapOnJack,
                         ::testing::Values(TapCase{"TriggerShot", MidiMode::Trigger, SliceMode::Shot},
                                           TapCase{"TriggerLoop", MidiMode::Trigger, SliceMode::Loop},
                                           TapCase{"SamplerShot", MidiMode::Sampler, SliceMode::Shot},
                                           TapCase{"SamplerLoop", MidiMode::Sampler, SliceMode::Loop}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace norv::test

namespace norv::test {
namespace {

// 10,000 notes a second over 48 notes in sampler mode, looping voices: when
// the burst ends with its last note-off, every voice is gone and the output
// is silent within the fade-out (whatever the queue had to drop on the way).
TEST_F(MidiVoicesOnJack, AFloodOfNotesEndsInSilenceWithinTheFadeOut) {
    const SliceRef slice = loadSample(1, [](std::size_t) { return 0.25f; }, 0.25, 0.5);
    slice->mode = SliceMode::Loop;
    state.selectedSliceForEditing = slice;
    state.midiMode = MidiMode::Sampler;

    output.capture->start();
    constexpr int kNotes = 10000;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kNotes; ++i) {
        const auto note = static_cast<unsigned char>(36 + i % 48);
        controller->send({0x90, note, 100});
        controller->send({0x80, note, 0});
        if (i % 100 == 99) {  // 100 notes every 10 ms
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(10 * (i / 100 + 1)));
            QCoreApplication::processEvents();
        }
    }
    const auto last = controller->sendInOneCycle({{0, {0x90, 60, 100}}, {100, {0x80, 60, 0}}});
    ASSERT_TRUE(last);
    const std::int64_t lastNoteOff = static_cast<std::int64_t>(*last) + 100 - output.capture->firstFrameTime();
    ASSERT_TRUE(output.captureUntil(static_cast<std::size_t>(lastNoteOff) + output.frames(0.5)));
    output.capture->stop();

    EXPECT_TRUE(state.playingSources.empty()) << state.playingSources.size() << " voice(s) left sounding";
    // The last note-off acts one period on, and its voice fades once it has risen.
    std::size_t silentFrom = static_cast<std::size_t>(lastNoteOff) + 256 + output.frames(0.001 + 0.05) + 2;
    // Periods the capture missed on a busy machine shift its frames by as much.
    silentFrom += static_cast<std::size_t>(output.capture->xrunsWhileRecording()) * 256 * 4;
    for (unsigned c = 0; c < 2; ++c) {
        const std::vector<float> samples = output.capture->channel(c);
        for (std::size_t n = silentFrom; n < samples.size(); ++n) ASSERT_EQ(samples[n], 0.0f) << "frame " << n - silentFrom;
    }
}

}  // namespace
}  // namespace norv::test
