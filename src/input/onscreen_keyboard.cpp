#include "input/onscreen_keyboard.h"

#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QLabel>

#include "model/state.h"
#include "widgets/theme.h"
#include "app/ui.h"
#include "app/views.h"
#include "audio/voices.h"
#include "input/key_layout.h"
#include "input/note_names.h"

namespace norv {

namespace {

constexpr int kKeyWidth = 70;
constexpr int kKeyHeight = 50;
constexpr int kSpacerWidth = 35;
constexpr double kDimmedOpacity = 0.3;
const QColor kGlowColor(0, 255, 136, 153);  // rgba(0, 255, 136, 0.6)
constexpr int kGlowRadius = 20;

QString rgba(QColor c, double opacity) {
    return QString("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF() * opacity);
}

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

void addCells(QWidget* row, const std::vector<KeyCell>& cells, bool upperRow) {
    auto* layout = static_cast<QBoxLayout*>(row->layout());
    for (const KeyCell& cell : cells) {
        if (cell.position)
            layout->addWidget(new KeyboardKey(*cell.position, upperRow, row));
        else
            layout->addWidget(emptyCell(kKeyWidth, row));
    }
}

// The rows' cells never change: they are built once per window, and later
// rebuilds only relabel the keys.
void ensureRows(Ui& ui) {
    if (!ui.keyboardBlack->findChildren<KeyboardKey*>().isEmpty()) return;
    addCells(ui.keyboardBlack, upperRowCells(), true);
    static_cast<QBoxLayout*>(ui.keyboardWhite->layout())->addWidget(emptyCell(kSpacerWidth, ui.keyboardWhite));
    addCells(ui.keyboardWhite, lowerRowCells(), false);
}

}  // namespace

KeyboardKey::KeyboardKey(int position, bool upperRow, QWidget* parent)
    : QPushButton(parent), position_(position), upperRow_(upperRow), noteLabel_(new QLabel(this)) {
    setObjectName("key_" + bindingCharacter(position));
    setMinimumSize(kKeyWidth, kKeyHeight);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(0);
    auto* letterLabel = new QLabel(bindingCharacter(position), this);
    for (QLabel* label : {letterLabel, noteLabel_}) {
        label->setAlignment(Qt::AlignCenter);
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
    connect(this, &QPushButton::clicked, this, [this] {
        if (!playable(position_)) return;
        flash();
        playSlice(position_);
    });
    restyle();
}

QString KeyboardKey::letter() const { return bindingCharacter(position_); }

void KeyboardKey::setPlayable(bool isPlayable) {
    playable_ = isPlayable;
    noteLabel_->setText(isPlayable ? QString::fromStdString(getNoteName(State::noteOffset + position_)) : "-");
    setAccessibleName(letter() + " " + noteLabel_->text());
    setAttribute(Qt::WA_TransparentForMouseEvents, !isPlayable);
    restyle();
}

void KeyboardKey::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    setCursor(dimmed ? Qt::ForbiddenCursor : Qt::ArrowCursor);
    restyle();
}

void KeyboardKey::flash() {
    litForClick_ = true;
    flashTimer_.start();
    restyle();
}

void KeyboardKey::setHeldLit(bool lit) {
    heldLit_ = lit;
    restyle();
}

void KeyboardKey::unlight() {
    flashTimer_.stop();
    litForClick_ = heldLit_ = false;
    restyle();
}

void KeyboardKey::restyle() {
    const double opacity = dimmed_ || !playable_ ? kDimmedOpacity : 1.0;
    const QColor background = upperRow_ ? QColor(40, 40, 40, 230) : QColor(80, 80, 80, 204);
    const QColor text = upperRow_ ? QColor("#ccc") : QColor("#ddd");
    const QColor border = themeColor(isLit() ? Token::Brand : Token::Stroke1);
    const QString sheet =
        QString("QPushButton { background: %1; border: 2px solid %2; border-radius: 6px; padding: 0; }"
                "QLabel#keyLetter { color: %3; font-weight: bold; background: transparent; }"
                "QLabel#keyNote { color: %4; font-size: 10px; background: transparent; }")
            .arg(rgba(background, opacity), rgba(border, opacity), rgba(text, opacity),
                 rgba(QColor(136, 136, 136), opacity));
    // Setting a style sheet re-polishes the key and its labels: only on a change.
    if (styleSheet() != sheet) setStyleSheet(sheet);
    if (isLit()) {
        if (!graphicsEffect()) {
            auto* glow = new QGraphicsDropShadowEffect(this);
            glow->setColor(kGlowColor);
            glow->setBlurRadius(kGlowRadius);
            glow->setOffset(0, 0);
            setGraphicsEffect(glow);
        }
    } else if (graphicsEffect()) {
        setGraphicsEffect(nullptr);
    }
}

QList<KeyboardKey*> keyboardKeys() {
    Ui& u = ui();
    if (!u.keyboardBlack) return {};
    return u.keyboardBlack->findChildren<KeyboardKey*>() + u.keyboardWhite->findChildren<KeyboardKey*>();
}

void flashKeys(const QString& letter) {
    for (KeyboardKey* key : keyboardKeys())
        if (key->letter().startsWith(letter)) key->flash();
}

void setKeysHeldLit(const QString& letter, bool lit) {
    for (KeyboardKey* key : keyboardKeys())
        if (key->letter().startsWith(letter)) key->setHeldLit(lit);
}

void disableKeyboardInput() {
    Ui& u = ui();
    if (!u.keyboardBlack) return;
    for (QWidget* row : {u.keyboardBlack, u.keyboardWhite}) row->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (KeyboardKey* key : keyboardKeys()) key->setDimmed(true);
}

void initKeyboard() {
    Ui& u = ui();
    if (!u.keyboardBlack) return;
    ensureRows(u);
    for (QWidget* row : {u.keyboardBlack, u.keyboardWhite}) row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    for (KeyboardKey* key : keyboardKeys()) {
        key->unlight();
        key->setPlayable(playable(key->position()));
        key->setDimmed(false);
    }
    if (state.midiMode == MidiMode::Sampler) disableKeyboardInput();
}

}  // namespace norv
