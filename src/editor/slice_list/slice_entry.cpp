/*
 * Builds the widgets of one list entry and passes data both ways: present() writes a
 * SliceEntryLook into them, and user input leaves through handler functions that receive the
 * entry's position. The callbacks read position_ when they fire, so handing the entry to another
 * slice needs setPosition() but no reconnecting. present() creates the lower controls on the first
 * unfolding and keeps the last look in shown_, which lets it skip unchanged header parts.
 */
#include "editor/slice_list/slice_entry.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include <vector>

#include "widgets/widget_helpers.h"
#include "editor/slice_list/slice_entry_arrow.h"
#include "editor/slice_list/slice_list_handlers.h"
#include "editor/slice_list/slice_slider_row.h"

namespace norv {

namespace {

// Indices into rows_; their order must match the specs table in buildControls() and the order
// promised for sliderRow().
enum Row { PitchRow, VolRow, PanRow, StartRow, EndRow, FadeInRow, FadeOutRow };

QString text(const std::string& s) { return QString::fromStdString(s); }

// Reports a completed click (press and release inside) on a widget that takes
// the mouse for itself.
class ClickArea : public QWidget {
public:
    // May stay empty; a click then does nothing.
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button() == Qt::LeftButton;
        // An ignored press would travel on to the SliceEntry around this widget, which would
        // report a click on the entry as well.
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the area or with another button cancels the click.
        const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        pressed_ = false;
        event->accept();
        if (click && onClick) onClick();
    }

private:
    bool pressed_ = false;
};

// A null role sets none, as for Export.
QPushButton* entryButton(const QString& text, const char* role, const QString& accessibleName = {}) {
    auto* button = makeButton({}, text, accessibleName);
    if (role) setRole(button, role);
    return button;
}

}  // namespace

SliceEntry::SliceEntry(int position, QWidget* parent) : QFrame(parent), position_(position) {
    setRole(this, "sliceEntry");
    setProperty("look", QString());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* header = new ClickArea;
    header->onClick = [this] { clickSliceHeader(position_); };
    header->setCursor(Qt::PointingHandCursor);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    arrow_ = new SliceEntryArrow;
    // The arrow lets the mouse through to the header, so this connection serves keyboard and
    // accessible clicks, and a mouse click is not reported twice.
    connect(arrow_, &SliceEntryArrow::clicked, this, [this] { clickSliceHeader(position_); });
    name_ = makeLabel({}, {}, "sliceName");
    // Has to wait until both arrow_ and name_ exist, since setPosition() writes to them.
    setPosition(position);
    badge_ = makeLabel({}, {}, "sliceBadge");
    headerRow->addWidget(arrow_);
    headerRow->addWidget(name_);
    headerRow->addStretch(1);
    headerRow->addWidget(badge_);
    header_ = header;
    column->addWidget(header_);

    play_ = entryButton("▶ PLAY", "slicePlay");
    stop_ = entryButton("■ STOP", "sliceStop");
    connect(play_, &QPushButton::clicked, this, [this] { clickSlicePlay(position_); });
    connect(stop_, &QPushButton::clicked, this, [this] { clickSliceStop(position_); });
    auto* playRow = new QHBoxLayout;
    playRow->setSpacing(6);
    playRow->addWidget(play_);
    playRow->addWidget(stop_);
    column->addLayout(playRow);
}

// rows_ holds null pointers until buildControls() has run. After that, at() throws for a row
// outside 0 to 6.
SliceSliderRow* SliceEntry::sliderRow(int row) const { return controls_ ? rows_.at(row) : nullptr; }

void SliceEntry::buildControls() {
    controls_ = new QWidget;
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    struct Spec {
        const char* caption;
        double minimum, maximum, step, shownFactor;
    };
    // Start and End begin with a maximum of 0 because the sample's duration is not known here;
    // presentControls() sets it from the look before it shows any value.
    const std::array<Spec, 7> specs{{{"Pitch", -24, 24, 1, 1},
                                     {"Vol", 0, 1, 0.05, 100},
                                     {"Pan", -1, 1, 0.1, 100},
                                     {"Start", 0, 0, 0.001, 1000},
                                     {"End", 0, 0, 0.001, 1000},
                                     {"FadeIn", 0, 100, 1, 1},
                                     {"FadeOut", 0, 200, 1, 1}}};
    for (std::size_t r = 0; r < specs.size(); ++r) {
        const Spec& spec = specs[r];
        rows_[r] = new SliceSliderRow(spec.caption, spec.minimum, spec.maximum, spec.step, spec.shownFactor);
        column->addWidget(rows_[r]);
    }
    rows_[PitchRow]->onCommitted = [this](double v) { commitSlicePitch(position_, v); };
    rows_[VolRow]->onCommitted = [this](double v) { commitSliceSetting(position_, SliceParam::Volume, v); };
    rows_[PanRow]->onCommitted = [this](double v) { commitSliceSetting(position_, SliceParam::Pan, v); };
    rows_[FadeInRow]->onCommitted = [this](double v) { commitSliceSetting(position_, SliceParam::FadeIn, v); };
    rows_[FadeOutRow]->onCommitted = [this](double v) { commitSliceSetting(position_, SliceParam::FadeOut, v); };
    // Start and End have two handlers, one for onMoved and one for onCommitted, while the other
    // rows set only onCommitted. The edge is captured by value, as the loop variable is gone when
    // the callbacks run.
    for (auto [row, edge] : {std::pair{StartRow, SliceParam::Start}, std::pair{EndRow, SliceParam::End}}) {
        rows_[row]->onMoved = [this, edge](double v) { moveSliceEdge(position_, edge, v); };
        rows_[row]->onCommitted = [this, edge](double v) { commitSliceEdge(position_, edge, v); };
    }

    // The button shows capitals, while the accessible name keeps the ordinary spelling for screen
    // readers.
    shot_ = entryButton(QString("Shot").toUpper(), "segment", "Shot");
    loop_ = entryButton(QString("Loop").toUpper(), "segment", "Loop");
    for (auto [button, mode] : {std::pair{shot_, SliceMode::Shot}, std::pair{loop_, SliceMode::Loop}}) {
        button->setCheckable(true);
        // Any flip, by a click or by the accessible Toggle action, is a click
        // on the mode; the list then shows the stored mode.
        connect(button, &QPushButton::toggled, this, [this, mode] { clickSliceMode(position_, mode); });
    }
    // On: the slice plays its frames last to first. Followed by `toggled`, so
    // that the accessible Toggle action works as a click does.
    reverse_ = entryButton(QString("Reverse").toUpper(), "segment", "Reverse");
    reverse_->setObjectName("sliceReverse");
    reverse_->setCheckable(true);
    connect(reverse_, &QPushButton::toggled, this, [this](bool on) { clickSliceReverse(position_, on); });
    export_ = entryButton("Export", nullptr);
    delete_ = entryButton("Delete", "danger");
    connect(export_, &QPushButton::clicked, this, [this] { clickSliceExport(position_); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteSlice(position_); });
    const std::vector<std::vector<QPushButton*>> buttonRows{{shot_, loop_}, {reverse_}, {export_, delete_}};
    for (const auto& buttons : buttonRows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (QPushButton* button : buttons) row->addWidget(button);
        column->addLayout(row);
    }
    // Adding the widget to the entry's layout also makes the entry its parent, which then owns it
    // and the rows and buttons inside.
    static_cast<QVBoxLayout*>(layout())->addWidget(controls_);
    // A child added to a parent that is already visible does not appear at once by itself.
    controls_->show();
}

void SliceEntry::present(const SliceEntryLook& look) {
    const bool first = !shown_;
    // An entry handed to another slice shows that slice's fold at once.
    const bool sameSlice = !first && look.position == shown_->position;
    if (look.position != position_) setPosition(look.position);
    if (first || look.badge != shown_->badge) badge_->setText(text(look.badge));
    // Turns with an animation only when the same slice folds or unfolds; a first look or a change
    // of position jumps to the final angle.
    if (first || look.expanded != shown_->expanded) arrow_->setFolded(!look.expanded, sameSlice);
    // Editing wins when a slice is both editing and highlighted.
    const char* entryLook = look.editing ? "editing" : look.highlighted ? "highlighted" : "";
    if (first || look.editing != shown_->editing || look.highlighted != shown_->highlighted) setLook(entryLook);
    // While folded, existing controls keep their old values. That is harmless to the display,
    // because the next unfolding passes through presentControls(), which sets all of them from the
    // look.
    if (look.expanded) {
        if (!controls_) buildControls();
        presentControls(look);
    }
    if (controls_) controls_->setVisible(look.expanded);
    // Stored last, because the comparisons above need the previous look.
    shown_ = look;
}

void SliceEntry::presentControls(const SliceEntryLook& look) {
    // Compared with what the controls show rather than with the last look:
    // the user moves sliders and flips the checkable mode buttons.
    for (auto [button, mode] : {std::pair{shot_, SliceMode::Shot}, std::pair{loop_, SliceMode::Loop}}) {
        // Without the blocker, setChecked() would emit toggled, and showing a look would come back
        // as clickSliceMode() as if the user had clicked.
        const QSignalBlocker quiet(button);
        button->setChecked(look.mode == mode);
    }
    {
        const QSignalBlocker quiet(reverse_);
        reverse_->setChecked(look.reverse);
    }
    // The maxima go first so that the values shown below fall within range: on newly built rows
    // the maximum is still 0, and an end of 1.25 s would lie beyond it.
    rows_[StartRow]->setMaximum(look.duration);
    rows_[EndRow]->setMaximum(look.duration);
    rows_[PitchRow]->showValue(look.pitchTones, text(pitchReadout(look.pitchTones)));
    rows_[VolRow]->showValue(look.volume, text(volumeReadout(look.volume)));
    rows_[PanRow]->showValue(look.pan, text(panReadout(look.pan)));
    rows_[StartRow]->showValue(look.start, text(millisecondsReadout(look.start)));
    rows_[EndRow]->showValue(look.end, text(millisecondsReadout(look.end)));
    rows_[FadeInRow]->showValue(look.fadeIn, text(fadeReadout(look.fadeIn)));
    rows_[FadeOutRow]->showValue(look.fadeOut, text(fadeReadout(look.fadeOut)));
}

void SliceEntry::setPosition(int position) {
    // Must run before position_ is overwritten, as it compares the old position's colour with the
    // new one's. The empty name marks the constructor's call, where both positions are equal and
    // the colour would otherwise never be set. Skipping equal colours saves Qt from restyling the
    // label while entries are reused.
    const bool recoloured = name_->text().isEmpty() || sliceColor(position) != sliceColor(position_);
    position_ = position;
    name_->setText("Slice " + QString::number(position));
    arrow_->setSliceName(name_->text());
    if (recoloured) name_->setStyleSheet(QString("color: %1;").arg(text(sliceColor(position))));
}

void SliceEntry::setLook(const char* look) {
    setProperty("look", QString::fromLatin1(look));
    // Qt does not re-evaluate style sheet rules when a dynamic property changes; unpolishing and
    // polishing again makes the new "look" take effect.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void SliceEntry::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

// Handles clicks on the entry's bare areas. Presses on the header stop at ClickArea, and the push
// buttons take their own, so neither also counts as a click on the entry.
void SliceEntry::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) clickSliceEntry(position_);
}

}  // namespace norv
