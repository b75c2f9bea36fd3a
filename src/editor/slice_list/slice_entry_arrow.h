#pragma once
// The fold arrow of a slice-list entry: "▼" while the entry is unfolded,
// turned a quarter turn to point right while it is folded. A change of an
// arrow already on screen turns it over 0.2 s.
#include <QWidget>

class QVariantAnimation;

namespace norv {

class SliceEntryArrow : public QWidget {
public:
    explicit SliceEntryArrow(QWidget* parent = nullptr);

    void setFolded(bool folded, bool animated);
    double angle() const { return angle_; }  // degrees: 0 down, -90 right

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double angle_ = 0;
    bool folded_ = false;
    QVariantAnimation* turn_ = nullptr;
};

}  // namespace norv
