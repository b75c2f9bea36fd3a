#pragma once
// A started window whose record has a 10 s sample, for driving the slice
// list: making slices, reaching and unfolding entries, dragging sliders and
// clicking controls as the platform delivers it.
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/window_fixture.h"
#include "audio/engine/audio_buffer.h"
#include "editor/slice_list/slice_entry.h"
#include "editor/slice_list/slice_list_panel.h"
#include "editor/slice_list/slice_slider_row.h"
#include "editor_fixture.h"
#include "model/changes.h"
#include "widgets/value_slider.h"

namespace norv::test {

enum Row { Pitch, Vol, Pan, Start, End, FadeIn, FadeOut };

class SliceList : public norv::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        start();
        state.audioBuffer = engine::AudioBuffer::create(1, 10000, 1000);  // 10 s
    }
    void TearDown() override {
        state = State{};
        WindowTest::TearDown();
    }

    // n slices of one second each, all folded unless said otherwise.
    void makeSlices(int n) {
        for (int i = 0; i < n; ++i) state.slices.push_back(makeSlice(i * 0.5, i * 0.5 + 0.25));
    }

    SliceListPanel* panel() const { return window->findChild<SliceListPanel*>(); }
    std::vector<SliceEntry*> sliceEntries() const { return panel()->entries(); }
    // The list rebuilt as an edit of the slices rebuilds it.
    static void updateSlicesList() { announce(Change::SliceSettings); }

    // The entry of slice i, scrolled into view.
    SliceEntry* entry(int i) { return panel()->bringIntoView(i); }

    // Unfolds slice i and returns its entry.
    SliceEntry* unfolded(int i) {
        state.slices[i]->expanded = true;
        updateSlicesList();
        return entry(i);
    }

    // A drag of a row's handle to `value`, step by step, without releasing.
    static void dragTo(SliceSliderRow* row, double value) {
        ValueSlider* slider = row->slider();
        slider->setSliderDown(true);
        const int target = static_cast<int>(std::lround((value - slider->realMinimum()) / slider->realStep()));
        const int step = target > slider->value() ? 1 : -1;
        while (slider->value() != target) slider->setSliderPosition(slider->value() + step);
    }
    static void release(SliceSliderRow* row) { row->slider()->setSliderDown(false); }

    static void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    }
    static void clickBlankOf(SliceEntry* e) { QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 4, 4)); }

    QColor shownColourAt(QWidget* w, QPoint p) {
        QApplication::processEvents();
        const QImage image = window->grab().toImage();
        return image.pixelColor(w->mapTo(window.get(), p) * image.devicePixelRatio());
    }
};


}  // namespace norv::test
