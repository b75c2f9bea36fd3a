// Editor costs: one update of an edge drag, as every pointer movement runs it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>

#include <cmath>
#include <memory>

#include "app/main_window.h"
#include "app/startup.h"
#include "model/state.h"
#include "audio/engine/audio_buffer.h"
#include "editor/editor_actions.h"
#include "editor/slice_editing.h"
#include "audio/waveform_cache.h"
#include "editor/waveform/waveform_surface.h"

namespace {

using namespace norv;

// A shown 1280 x 800 window with a 30 s sample cut into `count` slices, the
// end edge of slice count / 2 grabbed.
std::unique_ptr<MainWindow> windowWithSlices(int count) {
    auto window = startNorv(nullptr);
    window->resize(kStartWidth, kStartHeight);
    window->show();
    const double seconds = 30;
    auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(seconds * 48000), 48000);
    float* x = sample->getChannelData(0);
    for (std::size_t i = 0; i < sample->length(); ++i) x[i] = static_cast<float>(std::sin(i * 0.003) * std::sin(i * 1e-5));
    state.waveformCache = generateWaveformCache(*sample, kWaveformPixelsPerLevel, kStartWidth);
    state.audioBuffer = sample;
    for (int i = 0; i < count; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = i * seconds / count;
        slice->end = slice->start + seconds / count * 0.8;
        state.slices.push_back(slice);
    }
    state.selectedSlice = 3;
    state.selectedSliceForEditing = state.slices[count / 2];
    state.draggingSlice = count / 2;
    state.dragSliceRef = state.selectedSliceForEditing;
    state.dragMode = SliceEdge::End;
    QApplication::processEvents();
    return window;
}

// List rebuild and waveform redraw, with the raster work of the repaint that
// follows (the visible part of the surface).
void DragUpdate(benchmark::State& bench) {
    auto window = windowWithSlices(static_cast<int>(bench.range(0)));
    auto* surface = window->findChild<WaveformSurface*>("waveform");
    const QSize visible = window->findChild<QScrollArea*>("waveformArea")->viewport()->size();
    QImage screen(visible, QImage::Format_ARGB32_Premultiplied);
    const int width = surface->width();
    int step = 0;
    double now = 0;
    for (auto _ : bench) {
        const double x = width * (0.5 + 0.001 * (step++ % 200));
        moveEdgeDrag(x, width, now += 16);  // as the window calls it: one step of the history, the list and the waveform
        QPainter painter(&screen);
        surface->paintPicture(painter, QRect(QPoint(0, 0), visible));
    }
    state = State{};
}

}  // namespace

BENCHMARK(DragUpdate)->Arg(64)->Unit(benchmark::kMillisecond);
