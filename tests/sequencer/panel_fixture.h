#pragma once
// A sequencer panel on its own, shown, over the program's record with scene 0
// loaded, in the dark theme; dialogs answer from a script.
#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "audio/engine/audio_buffer.h"
#include "model/changes.h"
#include "model/state.h"
#include "sequencer/grid/grid_geometry.h"
#include "sequencer/grid/pattern_grid.h"
#include "sequencer/sequencer_actions.h"
#include "sequencer/sequencer_panel.h"
#include "support/scripted_dialogs.h"
#include "widgets/theme.h"

namespace norv::test {

class PanelTest : public ::testing::Test {
protected:
    using Kind = GridTarget::Kind;

    void SetUp() override {
        applyTheme(Theme::Dark);
        stopSequencer();
        state = State{};
        loadScene(0);
        panel = std::make_unique<SequencerPanel>();
        panel->resize(1280, 640);
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }
    void TearDown() override {
        stopSequencer();
        panel.reset();
        state = State{};
        applyTheme(Theme::Dark);
    }

    // A sample and `count` slices, as a detection leaves them.
    void loadSlices(int count) {
        state.audioBuffer = engine::AudioBuffer::create(1, 8000, 8000);
        state.slices.clear();
        for (int i = 0; i < count; ++i) {
            auto slice = std::make_shared<Slice>();
            slice->start = i * 0.01;
            slice->end = (i + 1) * 0.01;
            state.slices.push_back(slice);
        }
        announce(Change::SlicesReplaced);
    }

    template <typename T>
    T* find(const char* name) const {
        T* found = panel->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    PatternGrid* grid() const { return panel->grid(); }

    static GridTarget cell(int row, int step) { return {Kind::Cell, row, step}; }
    static GridTarget mute(int row) { return {Kind::Mute, row, 0}; }
    static GridTarget solo(int row) { return {Kind::Solo, row, 0}; }

    void click(const GridTarget& part, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(grid(), Qt::LeftButton, modifiers, gridTargetRect(part).center());
    }
    // The colour at the middle of a part as painted now (a switch's letter
    // aside: a point beside it).
    QColor colourOf(const GridTarget& part) const {
        const QRect area = gridTargetRect(part);
        const QImage image = grid()->grab(area).toImage();
        return image.pixelColor(part.kind == Kind::Cell ? area.width() / 2 : 3, area.height() / 2);
    }

    QAccessibleInterface* accessiblePart(const GridTarget& part) const {
        QAccessibleInterface* gridInterface = QAccessible::queryAccessibleInterface(grid());
        return gridInterface->child(gridPartIndex(part, grid()->steps()));
    }

    std::unique_ptr<SequencerPanel> panel;
    ScopedScriptedDialogs dialogs;
};

}  // namespace norv::test
