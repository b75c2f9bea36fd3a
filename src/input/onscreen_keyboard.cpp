/*
 * Draws the computer-key layout as two rows of buttons that play slices and light up. The keyboard
 * follows announced changes and sets its keys anew from state, while each key works out its look
 * from a few flags in restyle and paintEvent. A key is lit for a short flash or for a held sampler
 * note. In sampler mode the rows take no mouse input and the keys are dimmed.
 */
#include "input/onscreen_keyboard.h"

#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>

#include <QPointer>

#include "playing/slice_playing.h"
#include "input/key_layout.h"
#include "model/note_names.h"
#include "model/state.h"
#include "widgets/follow_changes.h"
#include "widgets/theme.h"
#include "widgets/theme_style.h"
#include "widgets/widget_helpers.h"

namespace norv {

namespace {

constexpr int kKeyWidth = 70;
constexpr int kKeyHeight = 50;
constexpr int kSpacerWidth = 35;
const QColor kGlowColor(0, 255, 136, 153);  // rgba(0, 255, 136, 0.6)
constexpr int kGlowRadius = 20;
constexpr int kBorderWidth = 2;
constexpr int kCornerRadius = 6;

QString rgba(QColor c, double opacity) {
    return QString("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF() * opacity);
}

// False for a position without a slice as well as for a disabled slice.
bool playable(int position) {
    const SliceRef slice = sliceAt(state, position);
    return slice && slice->enabled;
}

// A cell that holds a key's width and takes no pointer input.
QWidget* emptyCell(int width, QWidget* row) {
    auto* cell = new QWidget(row);
    cell->setFixedSize(width, kKeyHeight);
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    return cell;
}

// Each key is made a child of its row, which is where keys() looks for it. A cell without a
// position becomes a gap as wide as a key, so the keys after it keep their places.
void addCells(QWidget* row, const std::vector<KeyCell>& cells, bool upperRow) {
    auto* layout = static_cast<QBoxLayout*>(row->layout());
    for (const KeyCell& cell : cells) {
        if (cell.position)
            layout->addWidget(new KeyboardKey(*cell.position, upperRow, row));
        else
            layout->addWidget(emptyCell(kKeyWidth, row));
    }
}

}  // namespace

// Sets up the parts of a key that do not change: its letter, size, flash timer and press handler.
// The note text comes later through setPlayable.
KeyboardKey::KeyboardKey(int position, bool upperRow, QWidget* parent)
    : QPushButton(parent), position_(position), upperRow_(upperRow), noteLabel_(new QLabel(this)) {
    setObjectName("key_" + bindingCharacter(position));
    setMinimumSize(kKeyWidth, kKeyHeight);
    // A press must not move the keyboard focus away from the widget that has it.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(0);
    auto* letterLabel = new QLabel(bindingCharacter(position), this);
    for (QLabel* label : {letterLabel, noteLabel_}) {
        label->setAlignment(Qt::AlignCenter);
        // The labels cover the button, so they let the mouse through for the press to reach it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }
    letterLabel->setObjectName("keyLetter");
    noteLabel_->setObjectName("keyNote");

    flashTimer_.setSingleShot(true);
    flashTimer_.setInterval(kFlashMs);
    connect(&flashTimer_, &QTimer::timeout, this, [this] {
        litForClick_ = false;
        restyle();
    });
    // On the press, not the click: the slice sounds when the key goes down.
    // The release does nothing.
    connect(this, &QPushButton::pressed, this, [this] {
        // Asked again at the press, from the present state and not from the playable_ flag of the
        // last rebuild.
        if (!playable(position_)) return;
        flash();
        playSlice(position_);
    });
    restyle();
}

QString KeyboardKey::letter() const { return bindingCharacter(position_); }

// A key that is not playable shows "-" for its note, looks faded and lets mouse events pass.
void KeyboardKey::setPlayable(bool isPlayable) {
    playable_ = isPlayable;
    noteLabel_->setText(isPlayable ? QString::fromStdString(getNoteName(State::noteOffset + position_)) : "-");
    // Assistive technology hears of a new name only when it is new.
    if (const QString name = letter() + " " + noteLabel_->text(); accessibleName() != name) setAccessibleName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents, !isPlayable);
    restyle();
}

// Changes only the look and the cursor; disableInput blocks the mouse on the rows.
void KeyboardKey::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    setCursor(dimmed ? Qt::ForbiddenCursor : Qt::ArrowCursor);
    restyle();
}

// A second flash during the first restarts the timer, so the light lasts the full time after the
// last one.
void KeyboardKey::flash() {
    litForClick_ = true;
    flashTimer_.start();
    restyle();
}

// Kept apart from the flash flag, so the end of a flash does not put out a held note.
void KeyboardKey::setHeldLit(bool lit) {
    heldLit_ = lit;
    restyle();
}

// Stops the timer and clears both reasons for light, so that no flash outlasts a rebuild.
void KeyboardKey::unlight() {
    flashTimer_.stop();
    litForClick_ = heldLit_ = false;
    restyle();
}

void KeyboardKey::restyle() {
    const bool faded = dimmed_ || !playable_;
    // The keyboard is rebuilt at every change of the slices: a key whose look
    // stays builds nothing.
    const int look = (faded ? 1 : 0) | (isLit() ? 2 : 0);
    // Faded counts 1 and lit 2, so a key both faded and lit has look 3. A new property that alters
    // the look must get its own bit here, or its change would be skipped.
    if (look == shownLook_) return;
    shownLook_ = look;
    const double opacity = faded ? kFadedOpacity : 1.0;
    const QColor background = upperRow_ ? QColor(40, 40, 40, 230) : QColor(80, 80, 80, 204);
    const QColor text = upperRow_ ? QColor("#ccc") : QColor("#ddd");
    // The same in both themes; the border, in the theme's colours, is drawn
    // over it by paintEvent.
    const QString sheet =
        QString("QPushButton { background: %1; border: 2px solid transparent; border-radius: 6px; padding: 0; }"
                "QLabel#keyLetter { color: %2; font-weight: bold; background: transparent; }"
                "QLabel#keyNote { color: %3; font-size: 10px; background: transparent; }")
            .arg(rgba(background, opacity), rgba(text, opacity), rgba(QColor(136, 136, 136), opacity));
    // Setting a style sheet re-polishes the key and its labels: only on a change.
    if (styleSheet() != sheet) setStyleSheet(sheet);
    // Lighting alone leaves the sheet the same, yet the border painted in paintEvent changes, so a
    // repaint is asked for.
    update();
    if (isLit()) {
        if (!graphicsEffect()) {
            auto* glow = new QGraphicsDropShadowEffect(this);
            glow->setColor(kGlowColor);
            glow->setBlurRadius(kGlowRadius);
            glow->setOffset(0, 0);
            setGraphicsEffect(glow);
        }
    } else if (graphicsEffect()) {
        // Setting no effect also deletes the old glow, which the key owns.
        setGraphicsEffect(nullptr);
    }
}

// The border: the brand colour while lit, else the stroke, at kFadedOpacity
// while faded.
void KeyboardKey::paintEvent(QPaintEvent* event) {
    // The button paints itself first; its sheet leaves a transparent border of 2 pixels where this
    // one is drawn.
    QPushButton::paintEvent(event);
    QColor border = themeColor(isLit() ? Token::Brand : Token::Stroke1);
    if (dimmed_ || !playable_) border.setAlpha(static_cast<int>(kFadedOpacity * 255));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path: at width 2, an inset of 1 keeps the whole stroke inside the
    // key. The radius shrinks by the same amount, from 6 to 5, so the outer edge still has radius
    // 6.
    const double inset = kBorderWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                            kCornerRadius - inset);
}

namespace {
// The keyboard of the window that exists now: the computer keys light it.
QPointer<OnscreenKeyboard> current;
}  // namespace

// Builds both rows, then subscribes to the changes that affect them, and last sets every key from
// state.
OnscreenKeyboard::OnscreenKeyboard() : upper_(makeContainer("keyboard-black", nullptr, true, 3)),
                                       lower_(makeContainer("keyboard-white", nullptr, true, 3)) {
    setObjectName("onscreenKeyboard");
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(3);
    for (QWidget* row : {upper_, lower_}) rows->addWidget(row, 0, Qt::AlignHCenter);
    addCells(upper_, upperRowCells(), true);
    // The spacer is half a key wide and stands before the first key of the lower row.
    static_cast<QBoxLayout*>(lower_->layout())->addWidget(emptyCell(kSpacerWidth, lower_));
    addCells(lower_, lowerRowCells(), false);
    // A newer keyboard takes the place of an earlier one; the pointer turns null when the keyboard
    // is deleted.
    current = this;

    followChanges(this, {Change::SampleReplaced, Change::SlicesReplaced, Change::SliceEdited, Change::SliceSettings},
                  [this](Change) {
                      // While there are no slices, these changes leave the keys as they are.
                      if (!state.slices.empty()) initKeyboard();
                  });
    followChanges(this, {Change::MidiMode}, [this](Change) {
        if (state.midiMode == MidiMode::Sampler)
            disableInput();
        else
            initKeyboard();
    });
    followChanges(this, {Change::WindowResized}, [this](Change) { initKeyboard(); });
    followChanges(this, {Change::HeldNotes}, [this](Change) { lightHeldNotes(); });
    // Only the borders use theme colours, and they read them when painting, so no key needs
    // restyling.
    followChanges(this, {Change::Theme}, [this](Change) { update(); });
    initKeyboard();
}

// Upper row first, then lower; the empty cells are plain widgets and are not found.
QList<KeyboardKey*> OnscreenKeyboard::keys() const {
    return upper_->findChildren<KeyboardKey*>() + lower_->findChildren<KeyboardKey*>();
}

void OnscreenKeyboard::flash(const QString& letter) {
    // The letter is matched with its case against the start of each key's letter.
    for (KeyboardKey* key : keys())
        if (key->letter().startsWith(letter)) key->flash();
}

void OnscreenKeyboard::lightHeldNotes() {
    for (KeyboardKey* key : keys()) {
        // A key whose letter has no piano note is never lit for a held note.
        const auto note = pianoNote(key->letter());
        key->setHeldLit(note && state.heldSamplerNotes.contains(*note));
    }
}

void OnscreenKeyboard::disableInput() {
    // The attribute covers a row's children too, so one call per row blocks all its keys.
    for (QWidget* row : {upper_, lower_}) row->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (KeyboardKey* key : keys()) key->setDimmed(true);
}

// Sets the keyboard anew from the present state without creating widgets: input on, lights out,
// then notes and playability key by key.
void OnscreenKeyboard::initKeyboard() {
    for (QWidget* row : {upper_, lower_}) row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    for (KeyboardKey* key : keys()) {
        key->unlight();
        key->setPlayable(playable(key->position()));
        key->setDimmed(false);
    }
    // The loop has just undone the dimming, so in sampler mode it is applied again, whichever
    // change led here.
    if (state.midiMode == MidiMode::Sampler) disableInput();
}

// Does nothing while no keyboard exists.
void flashKeys(const QString& letter) {
    if (current) current->flash(letter);
}

}  // namespace norv
