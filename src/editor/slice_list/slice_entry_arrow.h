#pragma once
// The fold arrow of a slice-list entry: "▼" while the entry is unfolded,
// turned a quarter turn to point right while it is folded. A change of an
// arrow already on screen turns it over 0.2 s. The pointer goes through it to
// the entry's header; Tab reaches it, and Space (or assistive technology's
// Press action) clicks it as the header is clicked. Its accessible name says
// what a press does: "Unfold Slice 3" or "Fold Slice 3".
#include <QAbstractButton>

class QVariantAnimation;

namespace norv {

class SliceEntryArrow : public QAbstractButton {
public:
    explicit SliceEntryArrow(QWidget* parent = nullptr);

    // The slice the arrow folds, as its accessible name says ("Fold Slice 2").
    void setSliceName(const QString& sliceName);

    void setFolded(bool folded, bool animated);
    double angle() const { return angle_; }  // degrees: 0 down, -90 right

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString sliceName_;
    double angle_ = 0;
    bool folded_ = false;
    QVariantAnimation* turn_ = nullptr;
};

}  // namespace norv
