#pragma once
// Pointers to the named controls of the main window, for the code of every
// subsystem. Each pointer's widget has the same objectName as the field
// (findChild by objectName works too). Valid while the main window lives.
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QWidget;

namespace norv {

class ValueSlider;
class MainWindow;

struct Ui {
    MainWindow* main = nullptr;

    // Header
    QPushButton* appTitle = nullptr;  // "Norv"; opens the credits
    QLabel* appVersion = nullptr;     // "v0.1.0"
    QLabel* sliceCount = nullptr;     // "0", followed by " slices"
    QPushButton* themeToggle = nullptr;
    QPushButton* saveBtn = nullptr;
    QPushButton* loadBtn = nullptr;

    // Tab bar and views
    QPushButton* editorTabBtn = nullptr;
    QPushButton* sequencerTabBtn = nullptr;
    QPushButton* multiTempoTabBtn = nullptr;
    QStackedWidget* views = nullptr;
    QWidget* editorTab = nullptr;      // "editor-tab"
    QWidget* sequencerTab = nullptr;   // "sequencer-tab"
    QWidget* multitempoTab = nullptr;  // "multitempo-tab"

    // Editor, left column
    QScrollArea* leftColumn = nullptr;
    QPushButton* audioFile = nullptr;  // the import button, "+ Import"
    QPushButton* recBtn = nullptr;
    QComboBox* micSelect = nullptr;
    QFrame* sampleInfo = nullptr;
    QLabel* fileName = nullptr;
    QLabel* duration = nullptr;
    QLabel* sampleRate = nullptr;
    QPushButton* deleteSampleBtn = nullptr;
    ValueSlider* sensitivity = nullptr;
    QLabel* sensitivityValue = nullptr;
    QPushButton* detectBtn = nullptr;
    QPushButton* clearBtn = nullptr;
    QPushButton* exportBtn = nullptr;
    QPushButton* midiModeTrigger = nullptr;
    QPushButton* midiModeSampler = nullptr;
    QLabel* midiModeHint = nullptr;
    QLabel* midiStatusDot = nullptr;
    QLabel* midiStatusText = nullptr;
    QLabel* midiDeviceInfo = nullptr;

    // Editor, centre column. The waveform area holds the drawing surface;
    // the editor replaces `waveform` with its own widget through
    // waveformArea->setWidget() (keep the objectName "waveform").
    QWidget* centreColumn = nullptr;
    QScrollArea* waveformArea = nullptr;
    QWidget* waveform = nullptr;
    ValueSlider* zoom = nullptr;
    QLabel* zoomValue = nullptr;
    ValueSlider* masterVolume = nullptr;
    QLabel* volumeValue = nullptr;
    QWidget* effectsRack = nullptr;  // five equal columns, the pedals below
    QFrame* compPedal = nullptr;
    QFrame* decimPedal = nullptr;
    QFrame* overPedal = nullptr;
    QFrame* reverbPedal = nullptr;
    QFrame* bypassPedal = nullptr;

    // Editor, right column
    QScrollArea* rightColumn = nullptr;
    QWidget* slicesList = nullptr;  // vertical layout, entries added by the slice list

    // Sequencer
    QWidget* sceneBtns = nullptr;  // horizontal layout for the eight scene buttons
    QPushButton* scenePlayBtn = nullptr;
    QLabel* pendingSceneIndicator = nullptr;
    QSpinBox* bpmInput = nullptr;
    QSlider* swingSlider = nullptr;
    QComboBox* stepCountSelect = nullptr;  // item data: the step count
    QPushButton* seqClearBtn = nullptr;
    QPushButton* seqPlayBtn = nullptr;
    QPushButton* seqStopBtn = nullptr;
    QPushButton* seqExportBtn = nullptr;
    QWidget* sequencerGrid = nullptr;  // inside a scroll area

    // Multi-Tempo
    QPushButton* multiTempoPlayBtn = nullptr;
    QPushButton* multiTempoStopBtn = nullptr;
    QPushButton* multiTempoRecBtn = nullptr;
    QWidget* multiTempoGrid = nullptr;  // inside a scroll area

    // Footer: the two rows of the on-screen keyboard (horizontal layouts)
    QWidget* keyboardBlack = nullptr;  // "keyboard-black"
    QWidget* keyboardWhite = nullptr;  // "keyboard-white"
};

// The controls of the main window that exists now (all null before one is
// built).
Ui& ui();

}  // namespace norv
