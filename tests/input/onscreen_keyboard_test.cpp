/*
 * The on-screen keys are driven with real mouse and key events, and the tests check what sounds,
 * what is lit and what can be clicked. rebuildKeyboard writes the slices' notes onto existing key
 * widgets, so tests call it after changing slices when labels or clickability matter. A mouse
 * press starts a slice and a timed light, while the MIDI mode decides whether the rows take the
 * mouse at all.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "playing/master_volume.h"
#include "input/midi_mode.h"
#include "input/onscreen_keyboard.h"
#include "keyboard_fixture.h"

namespace norv::test {
namespace {

class OnscreenKeyboardTest : public KeyboardTest {
protected:
    // Gives null for a letter without a key; noteText and clickable use the result unchecked, so
    // they need a letter from the layout.
    KeyboardKey* key(const QString& letter) {
        for (KeyboardKey* k : keyboardKeys())
            if (k->letter() == letter) return k;
        return nullptr;
    }
    QString noteText(const QString& letter) { return key(letter)->findChild<QLabel*>("keyNote")->text(); }
    // Qt withholds mouse events from the children of a transparent widget too, so a key can be
    // blocked by its row as well as by itself.
    bool clickable(const QString& letter) {
        const QWidget* row = key(letter)->parentWidget();
        return !row->testAttribute(Qt::WA_TransparentForMouseEvents) &&
               !key(letter)->testAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

TEST_F(OnscreenKeyboardTest, RowsHoldTheKeysOfThePianoLayout) {
    auto letters = [](QWidget* row) {
        QStringList out;
        for (KeyboardKey* k : row->findChildren<KeyboardKey*>()) out << k->letter();
        return out.join("");
    };
    EXPECT_EQ(letters(controls().keyboardBlack), "WETYUOP");
    EXPECT_EQ(letters(controls().keyboardWhite), "ASDFGHJKL");
    const QWidget* a = key("A");
    EXPECT_GE(a->width(), 70);
    EXPECT_GE(a->height(), 50);
    // The leading gap and the spacer put W between A and S, E between S and D.
    auto centre = [this](const QString& letter) {
        // The keys sit in two different rows, so their centres are compared in window coordinates.
        const QWidget* k = key(letter);
        return k->mapTo(window.get(), k->rect().center()).x();
    };
    EXPECT_LT(centre("A"), centre("W"));
    EXPECT_LT(centre("W"), centre("S"));
    EXPECT_LT(centre("S"), centre("E"));
    EXPECT_LT(centre("E"), centre("D"));
}

TEST_F(OnscreenKeyboardTest, KeysShowTheNoteNameOnlyForAnEnabledSlice) {
    addSlices(3);
    // A disabled slice keeps its position: S still shows D4 for the third slice instead of moving
    // down to C#4. E has no slice at all and shows the same dash.
    state.slices[1]->enabled = false;
    rebuildKeyboard();
    EXPECT_EQ(noteText("A"), "C4");
    EXPECT_EQ(noteText("W"), "-");
    EXPECT_EQ(noteText("S"), "D4");
    EXPECT_EQ(noteText("E"), "-");
    EXPECT_TRUE(clickable("A"));
    EXPECT_FALSE(clickable("W"));
    EXPECT_FALSE(clickable("E"));
}

TEST_F(OnscreenKeyboardTest, RebuildingKeepsTheKeyWidgets) {
    // These are pointers, so the comparison below fails if a rebuild replaces a widget, even by
    // one with the same letter.
    const auto before = keyboardKeys();
    addSlices(2);
    rebuildKeyboard();
    rebuildKeyboard();
    EXPECT_EQ(keyboardKeys(), before);
    EXPECT_EQ(noteText("W"), "C#4");
}

// The slice sounds at the press; the key is lit for 100 ms however long it
// is held, and its release stops nothing (a loop goes on).
TEST_F(OnscreenKeyboardTest, APressPlaysTheSliceAndLightsTheKeyFor100Ms) {
    addSlices(2, SliceMode::Loop);
    rebuildKeyboard();
    KeyboardKey* w = key("W");
    QTest::mousePress(w, Qt::LeftButton);
    EXPECT_TRUE(sounding(1)) << "nothing at the press";
    EXPECT_TRUE(w->isLit());
    const auto voice = state.playingSources.at(1);
    // qWait runs the event loop, without which the timer that ends the light could not fire; the
    // extra 60 ms allow for a late timer.
    QTest::qWait(KeyboardKey::kFlashMs + 60);
    EXPECT_FALSE(w->isLit()) << "lit while held";
    QTest::mouseRelease(w, Qt::LeftButton);
    EXPECT_EQ(state.playingSources.at(1), voice) << "the release restarted or stopped the slice";
    EXPECT_FALSE(held(1)) << "a click is no held note";
}

// An octave down, the clicked 50 ms slice sounds for 100 ms: held, then its
// 50 ms fade-out over the end of the pitched length.
TEST_F(OnscreenKeyboardTest, AClickPlaysAPitchedSliceWholeWithItsFadeOut) {
    addSlices(1);
    state.slices[0]->pitch = 0.5;
    state.slices[0]->pan = -1;  // the left output carries it unscaled by the panner
    rebuildKeyboard();
    // At full master volume the rendered samples can be compared with the slice's own level
    // without a further factor.
    setMasterVolume(1);
    QTest::mouseClick(key("A"), Qt::LeftButton);
    ASSERT_TRUE(sounding(0));
    // The cast is to a reference, so a context that is not the offline one throws here instead of
    // giving null.
    auto& offline = dynamic_cast<engine::OfflineAudioContext&>(initAudioContext());
    const auto out = offline.startRendering();
    // Put back before the sample loop, because a failing ASSERT there leaves the test at once.
    setMasterVolume(kStartMasterVolume);

    const float* left = out->getChannelData(0);
    for (std::size_t n = 0; n < out->length(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        // A 1 ms fade-in, full level up to 50 ms, then a straight line to zero at 100 ms. At 75 ms
        // the gain is (0.1 - 0.075) / 0.05 = 0.5, so a sample of 0.25 is expected.
        const double gain = t < 0.001 ? t / 0.001 : t < 0.05 ? 1 : t < 0.1 ? (0.1 - t) / 0.05 : 0;
        ASSERT_NEAR(left[n], 0.5 * gain, 1e-5) << "frame " << n;
    }
}

TEST_F(OnscreenKeyboardTest, AClickOnASliceDisabledSinceTheRebuildPlaysNothing) {
    addSlices(2);
    rebuildKeyboard();
    // Without another rebuild the key still looks playable, so the click itself has to look at the
    // slice's current state.
    state.slices[0]->enabled = false;
    key("A")->click();
    EXPECT_FALSE(sounding(0));
    EXPECT_FALSE(key("A")->isLit());
}

TEST_F(OnscreenKeyboardTest, TriggerKeysLightTheirKeyAndSamplerNotesWhileHeld) {
    addSlices(4);
    press(Qt::Key_E, "e");
    EXPECT_TRUE(key("E")->isLit());
    release(Qt::Key_E, "e");
    EXPECT_TRUE(key("E")->isLit()) << "trigger light follows its 100 ms, not the release";

    state.selectedSliceForEditing = state.slices[0];
    controls().midiModeSampler->click();
    press(Qt::Key_S, "s");
    // Waiting past the flash time shows that the light comes from the held note and not from a 100
    // ms flash.
    QTest::qWait(KeyboardKey::kFlashMs + 60);
    EXPECT_TRUE(key("S")->isLit()) << "a held sampler note stays lit";
    release(Qt::Key_S, "s");
    EXPECT_FALSE(key("S")->isLit());
}

TEST_F(OnscreenKeyboardTest, WithoutAnEditingSliceASamplerKeyLightsButPlaysNothing) {
    addSlices(4);
    selectSamplerMode();
    press(Qt::Key_A, "a");
    // The light answers the key press, whether or not a voice could start.
    EXPECT_TRUE(key("A")->isLit());
    EXPECT_TRUE(state.playingSources.empty());
}

TEST_F(OnscreenKeyboardTest, SamplerModeDimsAndBlocksBothRowsEvenAfterAResize) {
    addSlices(4);
    rebuildKeyboard();
    controls().midiModeSampler->click();
    EXPECT_EQ(state.midiMode, MidiMode::Sampler);
    EXPECT_EQ(controls().midiModeHint->text(),
              "Selected slice plays at different pitches (use MIDI or keyboard QWERTY)");
    EXPECT_FALSE(clickable("A"));
    EXPECT_EQ(noteText("A"), "C4") << "the labels stay";
    window->resize(window->width() + 40, window->height());
    // The resize has to be worked through first, so that the check sees the rows after their new
    // layout.
    QApplication::processEvents();
    EXPECT_FALSE(clickable("A")) << "a resize made the keyboard clickable";
    EXPECT_EQ(key("A")->cursor().shape(), Qt::ForbiddenCursor);

    controls().midiModeTrigger->click();
    EXPECT_EQ(state.midiMode, MidiMode::Trigger);
    EXPECT_EQ(controls().midiModeHint->text(), "Each key triggers a different slice");
    EXPECT_TRUE(clickable("A"));
    EXPECT_TRUE(controls().midiModeTrigger->isChecked());
    EXPECT_FALSE(controls().midiModeSampler->isChecked());
}

}  // namespace
}  // namespace norv::test
