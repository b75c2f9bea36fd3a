#pragma once
// The scene row of the sequencer: the eight scene buttons, the scene-chain
// button and the "Next" read-out of the queued scene. A click on a scene
// button queues its scene, or with Shift held copies the current scene onto
// it.
#include <QPushButton>

#include <array>

#include "sequencer/scenes/scenes.h"

class QLabel;

namespace norv {

class SceneButton : public QPushButton {
    Q_OBJECT
public:
    SceneButton(int sceneIdx, QWidget* parent = nullptr);

    void setLook(SceneLook look);
    SceneLook look() const { return look_; }
    // The same look in the colours of the theme now applied.
    void restyle();
    // Shift was held by the gesture that clicked the button last.
    bool shiftHeld() const { return shiftHeld_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    SceneLook look_ = SceneLook::Empty;
    bool styled_ = false;
    bool shiftHeld_ = false;
};

class SceneRow : public QWidget {
    Q_OBJECT
public:
    explicit SceneRow(QWidget* parent = nullptr);

    // Button looks, the chain button and the read-out, from the record.
    void refresh();
    // Style sheets again, in the colours of the theme now applied.
    void restyle();

private:
    std::array<SceneButton*, kSceneCount> buttons_{};
    QPushButton* chain_;
    QLabel* next_;
    bool chainRunning_ = false;
};

}  // namespace norv
