/*
 * Resolves a window's widgets into typed pointers in one pass, so that a test can read and drive
 * them directly. Constructing the struct stores the window, then each member's initializer
 * searches the window's child tree by name and type. The result is a snapshot: a widget created or
 * renamed afterwards is not picked up, and a pointer to a widget deleted later is left dangling.
 * Build the struct once the window's widgets exist, and build a new one if they are replaced.
 */
#pragma once
// The named controls of a main window, found by objectName as assistive
// technology and tests see them (null when the window has none).
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

#include "widgets/value_slider.h"

namespace norv::test {

// Owns nothing: the pointers refer to widgets that belong to the window, so the window must
// outlive their use. Copies refer to the same widgets.
struct WindowControls {
    // A null window is accepted, and every control is then null too.
    explicit WindowControls(QWidget* window) : main(window) {}

    // W must be a QObject class known in full here, since the search compares against its
    // meta-object; a forward declaration would not compile.
    template <class W = QWidget>
    W* find(const char* name) const {
        // The search covers all descendants, not just direct children. Name and class must both
        // match, and a subclass counts: a QLabel named "sampleInfo" would satisfy find<QFrame>,
        // but a QFrame named "fileName" gives null for find<QLabel>.
        return main ? main->findChild<W*>(name) : nullptr;
    }

    // Must stay the first data member. Members are initialized in declaration order, and the
    // initializers below call find(), which reads this pointer; declared after them, it would be
    // read before it was set.
    QWidget* main;

    // Header
    QPushButton* appTitle = find<QPushButton>("appTitle");
    QLabel* appVersion = find<QLabel>("appVersion");
    QLabel* sliceCount = find<QLabel>("sliceCount");
    QPushButton* themeToggle = find<QPushButton>("themeToggle");
    QPushButton* saveBtn = find<QPushButton>("saveBtn");
    QPushButton* loadBtn = find<QPushButton>("loadBtn");

    // Tab bar and views
    QPushButton* editorTabBtn = find<QPushButton>("editorTabBtn");
    QPushButton* sequencerTabBtn = find<QPushButton>("sequencerTabBtn");
    QPushButton* multiTempoTabBtn = find<QPushButton>("multiTempoTabBtn");
    QStackedWidget* views = find<QStackedWidget>("views");
    // With no class given, W is QWidget, so a widget of whatever class matches by name alone.
    QWidget* editorTab = find("editor-tab");
    QWidget* sequencerTab = find("sequencer-tab");
    QWidget* multitempoTab = find("multitempo-tab");

    // Editor, left column
    QScrollArea* leftColumn = find<QScrollArea>("leftColumn");
    QPushButton* audioFile = find<QPushButton>("audioFile");
    QPushButton* recBtn = find<QPushButton>("recBtn");
    QComboBox* micSelect = find<QComboBox>("micSelect");
    QFrame* sampleInfo = find<QFrame>("sampleInfo");
    QLabel* fileName = find<QLabel>("fileName");
    QLabel* duration = find<QLabel>("duration");
    QLabel* sampleRate = find<QLabel>("sampleRate");
    QPushButton* deleteSampleBtn = find<QPushButton>("deleteSampleBtn");
    ValueSlider* sensitivity = find<ValueSlider>("sensitivity");
    QLabel* sensitivityValue = find<QLabel>("sensitivityValue");
    QPushButton* detectBtn = find<QPushButton>("detectBtn");
    QPushButton* clearBtn = find<QPushButton>("clearBtn");
    QPushButton* exportBtn = find<QPushButton>("exportBtn");
    QPushButton* midiModeTrigger = find<QPushButton>("midiModeTrigger");
    QPushButton* midiModeSampler = find<QPushButton>("midiModeSampler");
    QLabel* midiModeHint = find<QLabel>("midiModeHint");
    QLabel* midiStatusDot = find<QLabel>("midiStatusDot");
    QLabel* midiStatusText = find<QLabel>("midiStatusText");
    QLabel* midiDeviceInfo = find<QLabel>("midiDeviceInfo");

    // Editor, centre column
    QWidget* centreColumn = find("centreColumn");
    QScrollArea* waveformArea = find<QScrollArea>("waveformArea");
    QWidget* waveform = find("waveform");
    ValueSlider* zoom = find<ValueSlider>("zoom");
    QLabel* zoomValue = find<QLabel>("zoomValue");
    ValueSlider* masterVolume = find<ValueSlider>("masterVolume");
    QLabel* volumeValue = find<QLabel>("volumeValue");
    QWidget* effectsRack = find("effectsRack");
    QFrame* compPedal = find<QFrame>("compPedal");
    QFrame* decimPedal = find<QFrame>("decimPedal");
    QFrame* overPedal = find<QFrame>("overPedal");
    QFrame* reverbPedal = find<QFrame>("reverbPedal");
    QFrame* bypassPedal = find<QFrame>("bypassPedal");

    // Editor, right column
    QScrollArea* rightColumn = find<QScrollArea>("rightColumn");
    QWidget* slicesList = find("slicesList");

    // Sequencer
    QWidget* sceneBtns = find("sceneBtns");
    QPushButton* scenePlayBtn = find<QPushButton>("scenePlayBtn");
    QLabel* pendingSceneIndicator = find<QLabel>("pendingSceneIndicator");
    QSpinBox* bpmInput = find<QSpinBox>("bpmInput");
    QSlider* swingSlider = find<QSlider>("swingSlider");
    QComboBox* stepCountSelect = find<QComboBox>("stepCountSelect");
    QPushButton* seqClearBtn = find<QPushButton>("seqClearBtn");
    QPushButton* seqPlayBtn = find<QPushButton>("seqPlayBtn");
    QPushButton* seqStopBtn = find<QPushButton>("seqStopBtn");
    QPushButton* seqExportBtn = find<QPushButton>("seqExportBtn");
    QWidget* sequencerGrid = find("sequencerGrid");

    // Multi-Tempo
    QPushButton* multiTempoPlayBtn = find<QPushButton>("multiTempoPlayBtn");
    QPushButton* multiTempoStopBtn = find<QPushButton>("multiTempoStopBtn");
    QPushButton* multiTempoRecBtn = find<QPushButton>("multiTempoRecBtn");
    QWidget* multiTempoGrid = find("multiTempoGrid");

    // Footer: the two rows of the on-screen keyboard
    QWidget* keyboardBlack = find("keyboard-black");
    QWidget* keyboardWhite = find("keyboard-white");
};

}  // namespace norv::test
