#include "app/startup.h"

#include "app/application.h"
#include "app/main_window.h"
#include "app/startup_hooks.h"
#include "model/state.h"
#include "widgets/theme.h"
#include "app/views.h"

#include <QPushButton>

namespace norv {
namespace {

void wireControls(const Ui& ui) {
    QObject::connect(ui.themeToggle, &QPushButton::clicked, ui.themeToggle, [] { toggleTheme(); });
    wireOutputControls();
    wireSampleControls();
    wireWaveformControls();
    wireDetectionControls();
    wireSliceListControls();
    wireKeyboardControls();
    wireSequencerControls();
    wireMultiTempoControls();
    wireRecordingControls();
    wireEffectsRack();
}

void wireProjectButtons(const Ui& ui) {
    QObject::connect(ui.saveBtn, &QPushButton::clicked, ui.saveBtn, [] { saveProject(); });
    QObject::connect(ui.loadBtn, &QPushButton::clicked, ui.loadBtn, [] { loadProject(); });
}

}  // namespace

std::unique_ptr<MainWindow> startNorv(Application* app) {
    // 1. The stored theme, before anything is drawn.
    applyTheme(loadSavedTheme());

    // 2. The window and its controls with their start values.
    auto window = std::make_unique<MainWindow>();
    const Ui& controls = window->controls();

    // 3. Handlers, the theme switch's icon, and the state record.
    wireControls(controls);
    applyThemeIcon();
    state = State{};

    // 4. Audio context and output stage.
    initAudioContext();
    // 5. MIDI access; the answer arrives later.
    initMIDI();
    // 6. On-screen keyboard (every key disabled without slices).
    initKeyboard();
    // 7. Scene 0 into the sequencer.
    loadScene(0);
    // 8. The eight scene buttons.
    initSceneButtons();
    // 9. Microphones, in the background.
    populateMicList();
    // 10. Project buttons and the resize handler.
    wireProjectButtons(controls);
    window->setResizeHandler([] {
        drawWaveform();
        initKeyboard();
    });
    // 11. Last-resort error handler.
    if (app) app->installLastResortHandler();
    // 12. The effects rack's knobs.
    initKnobs();
    return window;
}

}  // namespace norv
