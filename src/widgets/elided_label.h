#pragma once
// A one-line label that never widens its layout: when its text does not fit,
// it shows the text cut with "…" at the end. text() is always the whole text.
#include <QLabel>

namespace norv {

class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace norv
