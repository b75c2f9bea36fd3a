#pragma once
// One entry of the slice list, for the slice at one position: header (fold
// arrow, "Slice i", key badge), the play row, and, while unfolded, the seven
// parameter sliders, the mode buttons, the Reverse switch and the actions. An entry is reused
// from one rebuild to the next, and from one slice to another as the list
// scrolls, and shows whatever `present` gives it, the position included; only
// what differs from the last look is touched. The controls below the play
// row are built the first time the entry unfolds.
#include <QFrame>

#include <array>
#include <optional>

#include "editor/slice_params.h"

class QLabel;
class QPushButton;

namespace norv {

class SliceEntryArrow;
class SliceSliderRow;

class SliceEntry : public QFrame {
    Q_OBJECT
public:
    explicit SliceEntry(int position, QWidget* parent = nullptr);

    int position() const { return position_; }
    void present(const SliceEntryLook& look);

    // For tests and the screenshot tool.
    QWidget* header() const { return header_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* badge() const { return badge_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* stopButton() const { return stop_; }
    QWidget* controls() const { return controls_; }  // null until first unfolded
    SliceSliderRow* sliderRow(int row) const;         // Pitch, Vol, Pan, Start, End, FadeIn, FadeOut
    QPushButton* shotButton() const { return shot_; }
    QPushButton* loopButton() const { return loop_; }
    QPushButton* reverseButton() const { return reverse_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* deleteButton() const { return delete_; }
    SliceEntryArrow* arrow() const { return arrow_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void presentControls(const SliceEntryLook& look);
    void setLook(const char* look);
    void setPosition(int position);

    int position_;
    QWidget* header_;
    SliceEntryArrow* arrow_;
    QLabel* name_;
    QLabel* badge_;
    QPushButton* play_;
    QPushButton* stop_;
    QWidget* controls_ = nullptr;
    std::array<SliceSliderRow*, 7> rows_{};
    QPushButton* shot_ = nullptr;
    QPushButton* loop_ = nullptr;
    QPushButton* reverse_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::optional<SliceEntryLook> shown_;  // the last look presented
    bool pressed_ = false;
};

}  // namespace norv
