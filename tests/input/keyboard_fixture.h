#pragma once
// The started main window with a 1 s sample, an offline output context (so
// voices are created without a device) and helpers that type on the keyboard.
#include <QApplication>
#include <QKeyEvent>

#include <memory>
#include <string>

#include "../app/window_fixture.h"
#include "model/state.h"
#include "audio/engine/audio_buffer.h"
#include "audio/engine/offline_audio_context.h"
#include "audio/output_stage.h"
#include "playing/slice_playing.h"
#include "audio/effects/slice_effects.h"
#include "input/computer_keys.h"
#include "input/onscreen_keyboard.h"
#include "model/changes.h"

namespace norv::test {

class KeyboardTest : public WindowTest {
protected:
    static constexpr double kRate = 8000;

    void SetUp() override {
        WindowTest::SetUp();
        start();
        installOutputContext(std::make_shared<engine::OfflineAudioContext>(2, 2 * kRate, kRate), state.effects);
        auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(kRate), kRate);
        for (std::size_t i = 0; i < sample->length(); ++i) sample->getChannelData(0)[i] = 0.5f;
        state.audioBuffer = sample;
        invalidateSliceEffectsCache();
        savedShortcuts = sequencerShortcuts();
        sequencerShortcuts() = {[this] { ++stops; }, [this](int scene) { queuedScenes.push_back(scene); },
                                [this] { ++starts; }, savedShortcuts.viewShown};
    }
    void TearDown() override {
        sequencerShortcuts() = savedShortcuts;
        state.playingSources.clear();
        WindowTest::TearDown();
    }

    // `count` slices of 1/20 s each, all enabled.
    void addSlices(int count, SliceMode mode = SliceMode::Shot) {
        for (int i = 0; i < count; ++i) {
            auto slice = std::make_shared<Slice>();
            slice->start = i * 0.05;
            slice->end = (i + 1) * 0.05;
            slice->mode = mode;
            state.slices.push_back(slice);
        }
    }

    // A key event as the platform delivers it, to `target` (the window by default).
    void send(QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers modifiers = {},
              bool autoRepeat = false, QWidget* target = nullptr) {
        QKeyEvent event(type, key, modifiers, text, autoRepeat);
        QApplication::sendEvent(target ? target : window.get(), &event);
    }
    void press(int key, const QString& text, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false,
               QWidget* target = nullptr) {
        send(QEvent::KeyPress, key, text, modifiers, autoRepeat, target);
    }
    void release(int key, const QString& text, Qt::KeyboardModifiers modifiers = {}, QWidget* target = nullptr) {
        send(QEvent::KeyRelease, key, text, modifiers, false, target);
    }

    QList<KeyboardKey*> keyboardKeys() const { return window->findChild<OnscreenKeyboard*>()->keys(); }
    // The keyboard rebuilt as a change of the slices rebuilds it.
    static void rebuildKeyboard() { announce(Change::SliceSettings); }

    static bool sounding(const VoiceKey& key) { return state.playingSources.contains(key); }
    static bool held(const VoiceKey& key) {
        auto flag = state.pressedKeys.find(key);
        return flag != state.pressedKeys.end() && flag->second;
    }

    SequencerShortcuts savedShortcuts;
    int stops = 0;
    int starts = 0;
    std::vector<int> queuedScenes;
};

}  // namespace norv::test
