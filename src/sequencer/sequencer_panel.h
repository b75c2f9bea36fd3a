#pragma once
// The Sequencer view: the scene row and the transport row above the pattern
// grid, which scrolls. It wires its own controls and follows the record
// through the change notification (sample, slices, pattern, scene, theme) and
// the running sequencer through its transport.
#include <QWidget>

class QLabel;
class QScrollArea;

namespace norv {

class PatternGrid;
class SceneRow;
class TransportRow;

class SequencerPanel : public QWidget {
    Q_OBJECT
public:
    explicit SequencerPanel(QWidget* parent = nullptr);

    PatternGrid* grid() const { return grid_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The grid, or its message when there is no sample or no slice.
    void refreshGrid();
    void refreshAll();
    void restyle();
    void showRunning(bool running);

    SceneRow* scenes_;
    TransportRow* transport_;
    QScrollArea* area_;
    QWidget* gridBox_;
    QLabel* emptyMessage_;
    PatternGrid* grid_;
};

}  // namespace norv
