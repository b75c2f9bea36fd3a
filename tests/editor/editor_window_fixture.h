#pragma once
// A started window with a real sample imported through the import button:
// three bursts of a square wave in silence, 2 s at 48 kHz, written as a WAV
// file into a temporary folder and chosen in a scripted open dialog.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

#include "model/history.h"
#include "model/state.h"
#include "app/window_fixture.h"
#include "editor/double_tap.h"
#include "editor/waveform/waveform_section.h"
#include "editor/waveform/waveform_surface.h"
#include "io/wav_encoder.h"
#include "support/scripted_dialogs.h"
#include "support/test_files.h"

namespace norv::test {

constexpr std::uint32_t kRate = 48000;
constexpr double kSampleSeconds = 2;
constexpr double kBurstStarts[] = {0.25, 0.85, 1.45};
constexpr double kBurstSeconds = 0.04;

inline std::vector<float> burstsInSilence() {
    std::vector<float> x(static_cast<std::size_t>(kSampleSeconds * kRate), 0.0f);
    for (double start : kBurstStarts) {
        const auto first = static_cast<std::size_t>(start * kRate);
        for (std::size_t i = 0; i < kBurstSeconds * kRate; ++i) x[first + i] = (i / 24) % 2 ? -0.8f : 0.8f;
    }
    return x;
}

class EditorWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        start();
    }

    QString writeFile(const QString& name, const ByteBuffer& bytes) { return writeTestFile(folder, name, bytes); }

    // Chooses `path` in the open dialog of the import button (answering Yes
    // to discarding what the test changed before) and waits until the
    // decoding has finished.
    void importThroughButton(const QString& path) {
        if (hasUnsavedChanges()) dialogs->yesNoAnswers.push_back(true);
        dialogs->openPaths.push_back(path);
        QTest::mouseClick(controls().audioFile, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::overrideCursor() == nullptr; }, 10000));
        QApplication::processEvents();
    }

    void importBursts() { importThroughButton(writeFile("bursts.wav", encodeWavFile(burstsInSilence(), kRate))); }

    WaveformSurface& surface() { return *static_cast<WaveformSurface*>(controls().waveform); }
    void drawWaveform() { window->findChild<WaveformSection*>()->redraw(); }
    int surfaceWidth() { return surface().width(); }
    int surfaceHeight() { return surface().height(); }
    int xAt(double seconds) { return static_cast<int>(seconds / kSampleSeconds * surfaceWidth()); }

    QImage drawn() {
        QApplication::processEvents();
        return surface().grab().toImage();
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, surface().mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&surface(), &event);
    }
    void press(QPoint at) { QTest::mousePress(&surface(), Qt::LeftButton, {}, at); }
    void moveHeld(QPoint at) { mouse(QEvent::MouseMove, at, Qt::LeftButton); }
    void release(QPoint at) { QTest::mouseRelease(&surface(), Qt::LeftButton, {}, at); }

    // Two clicks at x, after a pause that keeps earlier presses out of the
    // test, as the platform delivers them: press, release, double-click,
    // release.
    void doubleTap(int x) {
        QTest::qWait(static_cast<int>(kDoubleTapMs) + 50);
        const QPoint at(x, surfaceHeight() * 3 / 4);
        QTest::mouseClick(&surface(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(&surface(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(&surface(), Qt::LeftButton, {}, at);
    }

    // One wheel notch over `over` (positive: turned up, away from the user).
    void turnWheel(QWidget* over, QPoint angle) {
        const QPointF at = over->rect().center();
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        event.setTimestamp(++wheelStamp);
        QApplication::sendEvent(over, &event);
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    ScopedScriptedDialogs dialogs;
    quint64 wheelStamp = 0;
};

}  // namespace norv::test
