/*
 * Replaces a combo box's painting with a field, text and arrow, while QComboBox keeps the entries,
 * the choice and the list. The pixel constants tie measuring to painting: sizeHint reserves the
 * same left padding and arrow area that paintEvent leaves around the text. The list is styled
 * separately, as it opens.
 */
#include "effects/rack/mode_selector.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "widgets/theme.h"

namespace norv {
namespace {

constexpr int kTextPx = 12;
constexpr int kPadLeft = 5;
constexpr int kArrowArea = 11;  // right of the text
constexpr int kHeight = 22;

}  // namespace

ModeSelector::ModeSelector(QColor textColour, QWidget* parent) : QComboBox(parent), textColour_(textColour) {
    QFont f = font();
    f.setPixelSize(kTextPx);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
}

// Measures every entry, not just the chosen one, so the size asked for does not change with the
// choice. A widest entry of 40 px gives 5 + 40 + 11 + 2 = 58 px.
QSize ModeSelector::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    return {kPadLeft + widest + kArrowArea + 2, kHeight};
}

// The text is drawn without an ellipsis, so a layout should not squeeze the field below its full
// width.
QSize ModeSelector::minimumSizeHint() const { return sizeHint(); }

// The rack takes no style sheet on a theme switch (its colours are the
// pedals'), so the list takes the theme's border and chosen-entry text as it
// opens.
void ModeSelector::showPopup() {
    const QString sheet = QString("QAbstractItemView { border: 1px solid %1; selection-color: %2; }")
                              .arg(themeColor(Token::Stroke1).name(), themeColor(Token::Fg1).name());
    // Setting a style sheet restyles the view, so it is done only when the text differs, as after
    // a change of theme colours.
    if (view()->styleSheet() != sheet) view()->setStyleSheet(sheet);
    QComboBox::showPopup();
}

void ModeSelector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF field = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(QColor(0, 0, 0, 90));
    p.setPen(QPen(underMouse() || hasFocus() ? textColour_ : QColor(255, 255, 255, 51), 1));
    p.drawRoundedRect(field, 4, 4);

    p.setPen(textColour_);
    p.drawText(QRect(kPadLeft, 0, width() - kPadLeft - kArrowArea, height()), Qt::AlignLeft | Qt::AlignVCenter,
               currentText());

    // In a field of 58 by 22 px the tip is at (51.5, 13) and the arrow spans heights 9 to 13,
    // centred on the field. Its left corner, at 48.5, clears the text area, which ends at 47.
    const QPointF tip(width() - kArrowArea / 2.0 - 1, height() / 2.0 + 2);
    QPainterPath arrow;
    arrow.moveTo(tip + QPointF(-3, -4));
    arrow.lineTo(tip + QPointF(3, -4));
    arrow.lineTo(tip);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(textColour_);
    p.drawPath(arrow);
}

}  // namespace norv
