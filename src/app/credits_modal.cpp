/*
 * Covers the window with a child widget that paints a blurred snapshot of it under a black tint,
 * with a box centred on top. open() takes the snapshot, places the box and starts a fade and a
 * short upward slide. The button, a press outside the box and Escape all end in close(), which
 * stops both animations and drops the snapshot. Opening and resizing take the box's place from the
 * same calculation.
 */
#include "app/credits_modal.h"

#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>

namespace norv {
namespace {

constexpr int kBoxMaxWidth = 500;
constexpr double kBoxMaxHeightShare = 0.8;
constexpr int kRise = 12;
constexpr int kFadeMs = 150;
constexpr int kRiseMs = 200;
constexpr int kBackdropAlpha = 102;  // black at 40 %
constexpr int kBlurScale = 6;        // the backdrop blur: downscale and back

// Blurs by smooth scaling to a sixth of the size and back, which loses the fine detail; the result
// has the source's size.
QPixmap softened(const QPixmap& source) {
    if (source.isNull()) return {};
    QSize small = source.size() / kBlurScale;
    // A side of 2 px divided by 6 rounds to 0, and scaling to an empty size would give a null
    // pixmap, hence the floor of 1 px.
    return source.scaled(small.expandedTo({1, 1}), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

CreditsModal::CreditsModal(QWidget* window) : QWidget(window) {
    setObjectName("creditsModal");
    setAccessibleName("Credits");
    hide();
    window->installEventFilter(this);

    box_ = new QFrame(this);
    box_->setObjectName("creditsBox");
    setRole(box_, "modalBox");
    auto* boxLayout = new QVBoxLayout(box_);
    boxLayout->setContentsMargins(24, 24, 24, 24);
    boxLayout->setSpacing(16);

    auto* content = makeContainer("creditsContent", nullptr, false, 8);
    auto* heading = makeLabel("creditsTitle", "Norv", "modalTitle");
    heading->setAlignment(Qt::AlignCenter);
    auto* tagline = makeLabel("creditsTagline", "Professional Sample Slicer & 16-Step Sequencer", "caption");
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);
    content->layout()->addWidget(heading);
    content->layout()->addWidget(tagline);
    auto* scroller = makeScrollArea(content, Scroll::Vertical);
    scroller->setObjectName("creditsScroll");
    boxLayout->addWidget(scroller, 1);

    closeButton_ = makeButton("creditsClose", "Close");
    setRole(closeButton_, "primary");
    boxLayout->addWidget(closeButton_);
    connect(closeButton_, &QPushButton::clicked, this, &CreditsModal::close);

    // Runs through the Qt property, so each step calls setBackdropOpacity() and repaints.
    fade_ = new QPropertyAnimation(this, "backdropOpacity", this);
    fade_->setDuration(kFadeMs);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    // The start and end positions depend on the window's size, so open() sets them.
    rise_ = new QPropertyAnimation(box_, "pos", this);
    rise_->setDuration(kRiseMs);
    rise_->setEasingCurve(QEasingCurve::OutCubic);
}

void CreditsModal::open() {
    QWidget* window = parentWidget();
    // If the dialog is already open, it must be gone before the grab or it would appear in its own
    // snapshot.
    hide();
    blurredWindow_ = softened(window->grab());
    // Must come before layoutBox(), which measures this widget.
    setGeometry(window->rect());
    layoutBox();
    QRect rest = boxRestingGeometry();
    // The box and the backdrop get their starting state before show(), so the finished picture
    // does not flash up first.
    box_->move(rest.topLeft() + QPoint(0, kRise));
    setBackdropOpacity(0);
    show();
    raise();
    closeButton_->setFocus();
    fade_->start();
    rise_->setStartValue(rest.topLeft() + QPoint(0, kRise));
    rise_->setEndValue(rest.topLeft());
    rise_->start();
}

void CreditsModal::close() {
    fade_->stop();
    rise_->stop();
    hide();
    blurredWindow_ = {};
}

void CreditsModal::setBackdropOpacity(qreal opacity) {
    backdropOpacity_ = opacity;
    update();
}

QRect CreditsModal::boxRestingGeometry() const {
    // Leaves at least 16 px on both sides: a 400 px window gives a 368 px box, an 800 px one the
    // full 500.
    int width = std::min(kBoxMaxWidth, this->width() - 32);
    int maxHeight = static_cast<int>(height() * kBoxMaxHeightShare);
    // heightForWidth() is negative when the layout's height does not depend on its width; the size
    // hint serves then. In a 600 px high window the box stops at 480 px and its content scrolls.
    int boxHeight = std::min(maxHeight, box_->layout()->heightForWidth(width) > 0
                                            ? box_->layout()->heightForWidth(width)
                                            : box_->sizeHint().height());
    return {(this->width() - width) / 2, (height() - boxHeight) / 2, width, boxHeight};
}

void CreditsModal::layoutBox() {
    QRect rest = boxRestingGeometry();
    box_->setFixedSize(rest.size());
    box_->move(rest.topLeft());
}

void CreditsModal::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Applies to snapshot and tint alike, so the sharp window shows through and fades into the
    // blurred one. The box is a child widget and is not faded.
    p.setOpacity(backdropOpacity_);
    if (!blurredWindow_.isNull()) p.drawPixmap(rect(), blurredWindow_);
    p.fillRect(rect(), QColor(0, 0, 0, kBackdropAlpha));
}

void CreditsModal::mousePressEvent(QMouseEvent* event) {
    if (!box_->geometry().contains(event->position().toPoint())) close();
    // Accepted inside the box too, so that a press does not travel on to the window underneath.
    event->accept();
}

// Follows the window's size while open, and closes on an Escape that no
// control took, wherever the focus is.
bool CreditsModal::eventFilter(QObject* watched, QEvent* event) {
    // Resizes while closed can be ignored, as open() measures the window afresh.
    if (watched != parentWidget() || !isVisible()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // The slide still aims at the position for the old size and would pull the box back there.
        rise_->stop();
        layoutBox();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        // Keeps the window from acting on the same Escape.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace norv
