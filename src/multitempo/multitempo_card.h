#pragma once
// One card of the multi-tempo grid, showing the slot of a slice position:
// "Slice #i", the note name of the slice's key in its colour, the on/off
// switch, and the BPM and volume sliders with their read-outs. Cards are
// recycled: the grid binds a card to whichever position it shows, and the
// controls write the slot of that position in the record. The card paints
// its own background: a 4 px left border in the slice's colour over a shade
// from that colour to the third background; lit, in the brand colour and
// brighter.
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace norv {

struct MultiTempoSlot;
class MultiTempoSwitch;

class MultiTempoCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 196;

    explicit MultiTempoCard(QWidget* parent = nullptr);

    // Shows `slot`, the slot of slice position `position`.
    void bind(int position, const MultiTempoSlot& slot);
    int position() const { return position_; }

    void setLit(bool lit);
    bool lit() const { return lit_; }

    MultiTempoSwitch* powerSwitch() const { return switch_; }
    QSlider* bpmSlider() const { return bpm_; }
    QSlider* volumeSlider() const { return volume_; }
    QLabel* title() const { return title_; }
    QLabel* noteName() const { return note_; }
    QLabel* switchLabel() const { return switchLabel_; }
    QLabel* bpmValue() const { return bpmValue_; }
    QLabel* volumeValue() const { return volumeValue_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // One step per control's gesture: changes the slot of the position shown.
    void editSlot(const char* name, const char* control, const std::function<void(MultiTempoSlot&)>& change) const;
    void showSwitch(bool on);
    void showBpm(int bpm);
    void showVolume(int volume);

    int position_ = -1;
    bool lit_ = false;
    QLabel* title_;
    QLabel* note_;
    MultiTempoSwitch* switch_;
    QLabel* switchLabel_;
    QLabel* bpmValue_;
    QSlider* bpm_;
    QLabel* volumeValue_;
    QSlider* volume_;
};

}  // namespace norv
