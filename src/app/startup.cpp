#include "app/startup.h"

#include "app/application.h"
#include "app/file_opening.h"
#include "app/main_window.h"
#include "audio/output_stage.h"
#include "input/performance_input.h"
#include "io/capture_file.h"
#include "io/log.h"
#include "io/native_dialogs.h"
#include "model/state.h"
#include "recording/recording_controls.h"
#include "sequencer/clock/midi_clock_settings.h"
#include "sequencer/sequencer_actions.h"
#include "sequencer/scheduler/sync_controls.h"
#include "widgets/background_work.h"
#include "widgets/theme.h"

namespace norv {

std::unique_ptr<MainWindow> startNorv(Application* app, const QStringList& files) {
    // 1. The stored theme, before anything is drawn.
    applyTheme(loadSavedTheme());
    // 2. The record with its start values.
    state = State{};
    // 3. The window: every panel builds and wires its controls, the on-screen
    //    keyboard and the effect knobs included.
    auto window = std::make_unique<MainWindow>();
    setDialogParent(window.get());
    // 4. Audio context and output stage; the engine's messages go to the diagnostic log.
    routeEngineLogToDiagnosticLog();
    initAudioContext();
    followOutputForJackSync();
    // 5. Keys and MIDI; MIDI access answers later. The MIDI clock is sent
    //    and followed as the sync choice says.
    startPerformanceInput(window.get());
    followSyncChoiceWithMidiClock();
    // 6. The microphones, listed once they answer.
    populateMicList();
    // 7. Scene 0 into the sequencer.
    loadScene(0);
    // 8. Last-resort error handler; recording files an earlier run could not
    //    remove (it crashed or was killed) swept from the cache folder.
    if (app) {
        app->installLastResortHandler();
        runOffUiThread([] { removeLeftOverCaptureFiles(); }, {});
    }
    // 9. The file named on the command line.
    openFiles(files, window->width());
    return window;
}

}  // namespace norv
