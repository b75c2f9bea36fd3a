/*
 * Builds the row of scene buttons and keeps it in step with the global record. Clicks go out to
 * the sequencer actions; looks come back through refresh(), which reads the record and touches
 * just what changed. Those shortcuts compare with the last look applied, so a theme change has to
 * go through restyle(), which bypasses them.
 */
#include "sequencer/scenes/scene_row.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "model/state.h"
#include "sequencer/grid/glow.h"
#include "sequencer/grid/looks.h"
#include "sequencer/grid/queued_scene_glow.h"
#include "sequencer/sequencer_actions.h"
#include "widgets/theme.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

constexpr int kButtonSize = 32;
constexpr int kInnerGlow = 8;

// The queued button is lit from inside: white, as the brand colour would not
// show on its brand background.
const QColor kInnerLight(255, 255, 255, 160);

}  // namespace

SceneButton::SceneButton(int sceneIdx, QWidget* parent) : QPushButton(QString::number(sceneIdx + 1), parent) {
    setObjectName(QString("sceneBtn%1").arg(sceneIdx + 1));
    setAccessibleName(QString("Scene %1").arg(sceneIdx + 1));
    setFixedSize(kButtonSize, kButtonSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The clicked signal carries no modifiers, so the release handlers note Shift beforehand.
    connect(this, &QPushButton::clicked, this, [this, sceneIdx] { pressSceneButton(sceneIdx, shiftHeld_); });
}

void SceneButton::setLook(SceneLook look) {
    // Setting a style sheet is costly, so an unchanged look is skipped; styled_ lets the very
    // first look through even when it equals the initial Empty.
    if (styled_ && look == look_) return;
    look_ = look;
    styled_ = true;
    setStyleSheet(sceneButtonLook(look));
    setProperty("look", static_cast<int>(look));
    showQueuedGlow(this, look == SceneLook::Pending);
}

void SceneButton::restyle() {
    // Without this setLook would see the same look and keep the old theme's colours.
    styled_ = false;
    setLook(look_);
}

void SceneButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    // The inner light goes over the finished button and belongs to the queued look alone.
    if (look_ != SceneLook::Pending) return;
    QPainter p(this);
    paintInnerGlow(p, rect(), 4, kInnerLight, kInnerGlow);
}

void SceneButton::mouseReleaseEvent(QMouseEvent* event) {
    // Must come before the base handler, which emits clicked from inside the call.
    shiftHeld_ = event->modifiers() & Qt::ShiftModifier;
    QPushButton::mouseReleaseEvent(event);
}

void SceneButton::keyReleaseEvent(QKeyEvent* event) {
    // A button pressed with the Space key clicks on its release, so Shift is noted here in the
    // same way.
    shiftHeld_ = event->modifiers() & Qt::ShiftModifier;
    QPushButton::keyReleaseEvent(event);
}

SceneRow::SceneRow(QWidget* parent) : QWidget(parent) {
    setObjectName("sceneRow");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeLabel({}, "Scene", "caption"));

    auto* box = makeContainer("sceneBtns", nullptr, true, 4);
    for (int i = 0; i < kSceneCount; ++i) {
        buttons_[i] = new SceneButton(i);
        box->layout()->addWidget(buttons_[i]);
    }
    layout->addWidget(box);

    chain_ = makeButton("scenePlayBtn", "▶", "Play all filled scenes sequentially");
    chain_->setToolTip("Play all filled scenes sequentially");
    setRole(chain_, "transport");
    connect(chain_, &QPushButton::clicked, this, [] { startScenePlayback(); });
    layout->addWidget(chain_);
    layout->addStretch(1);

    layout->addWidget(makeLabel({}, "Next", "caption"));
    next_ = makeLabel("pendingSceneIndicator", "—", "pendingScene");
    layout->addWidget(next_);
    // Gives the buttons, the read-out and the chain button their first looks.
    restyle();
}

void SceneRow::refresh() {
    for (int i = 0; i < kSceneCount; ++i) buttons_[i]->setLook(sceneLook(state, i));
    // Scenes are stored from 0 and shown from 1: a pending scene 2 reads "3", and none reads as a
    // dash.
    const QString next = state.pendingScene ? QString::number(*state.pendingScene + 1) : QString("—");
    if (next_->text() != next) {
        next_->setText(next);
        next_->setAccessibleName(next);
    }
    const bool running = !state.scenePlaybackQueue.empty();
    if (running != chainRunning_) {
        chainRunning_ = running;
        chain_->setStyleSheet(sceneChainLook(running));
    }
}

void SceneRow::restyle() {
    for (SceneButton* button : buttons_) button->restyle();
    refresh();
    chainRunning_ = !state.scenePlaybackQueue.empty();
    // Set regardless of change: refresh() skips the chain button while its running state stays the
    // same, which would leave it unstyled at first and in old colours after a theme change.
    chain_->setStyleSheet(sceneChainLook(chainRunning_));
}

}  // namespace norv
