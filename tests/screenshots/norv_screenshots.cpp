// Saves pictures of the window: both themes, all three views, the credits
// dialog and the narrow layout. Usage: norv_screenshots OUTPUT_DIR
// Settings go to Qt's test location, so the user's theme is left alone.
#include "app/application.h"
#include "app/credits_modal.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "model/state.h"
#include "model/changes.h"
#include "widgets/theme.h"
#include "widgets/value_slider.h"
#include "editor/editor_actions.h"
#include "editor/sample_import.h"
#include "support/hits_wav.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <cstdio>

using namespace norv;

namespace {

// Keeps the event loop turning for at least `ms` milliseconds, so that layouts, repaints and
// timers that are due get done before a picture is taken. A plain sleep would leave them waiting.
void settle(int ms = 50) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Draws the widget into a pixmap and writes it as a PNG, printing one line for either result. A
// failure is returned rather than ending the run, so the caller can go on with the other pictures.
bool save(QWidget* w, const QString& dir, const QString& name) {
    QString path = dir + "/" + name + ".png";
    bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

// The editor with a sample cut into slices, one highlighted, one being edited,
// one unfolded in the list.
bool saveEditorWithSample(MainWindow& window, const QString& dir, const QString& prefix) {
    // Set by the callback, which needs the event loop; the loop below turns it for up to ten
    // seconds, and a load that has not succeeded by then ends the function without a picture.
    bool loaded = false;
    loadAudioFromArrayBuffer(test::hitsWav(), "example_drum_loop_120bpm.wav", window.width(),
                             [&](bool ok) { loaded = ok; });
    QElapsedTimer t;
    t.start();
    while (!loaded && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!loaded) return false;
    // The slider and the detection get the same value, so the picture shows the setting its slices
    // were made with.
    window.findChild<ValueSlider*>("sensitivity")->setRealValue(0.3);
    detectTransients(0.3);
    state.selectedSlice = 2;
    // Slices are reached by index only after a check of the count: with four or fewer, none is
    // being edited.
    state.selectedSliceForEditing = state.slices.size() > 4 ? state.slices[4] : nullptr;
    if (state.slices.size() > 1) {
        state.slices[1]->expanded = true;
        state.slices[1]->mode = SliceMode::Loop;
        state.slices[1]->pan = -0.3;
    }
    // The fields above were written directly, so the change has to be announced for the widgets to
    // follow it.
    announce(Change::SliceEdited);
    settle();
    bool ok = save(&window, dir, prefix + "editor-sample");
    window.findChild<ValueSlider*>("zoom")->setRealValue(3);
    settle();
    // A single & evaluates both sides, so the second picture is still taken when the first could
    // not be saved.
    return ok & save(&window, dir, prefix + "editor-sample-zoom3");
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before anything looks up a settings path, and so before the first saveTheme.
    QStandardPaths::setTestModeEnabled(true);
    Application app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    bool ok = true;
    const std::pair<View, const char*> views[] = {
        {View::Editor, "editor"}, {View::Sequencer, "sequencer"}, {View::MultiTempo, "multitempo"}};
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        // Stored before the window is made, so that startNorv finds it and each round begins in
        // its own theme.
        saveTheme(theme);
        auto window = startNorv(&app);
        window->show();
        settle(200);
        QString prefix = themeName(theme) + "-";
        for (auto [view, name] : views) {
            window->showView(view);
            settle();
            ok &= save(window.get(), dir, prefix + name);
        }
        window->showView(View::Editor);
        ok &= saveEditorWithSample(*window, dir, prefix);
        window->credits()->open();
        settle(400);
        ok &= save(window.get(), dir, prefix + "credits");
        window->credits()->close();
        window->resize(kMinWidth, kMinHeight);
        settle(200);
        ok &= save(window.get(), dir, prefix + "editor-1024");
        window->showView(View::Sequencer);
        settle();
        ok &= save(window.get(), dir, prefix + "sequencer-1024");
    }
    // 0 when every picture was saved, 1 when at least one failed; 2 above is for a missing
    // argument.
    return ok ? 0 : 1;
}
