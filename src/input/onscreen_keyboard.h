#pragma once
// The on-screen keyboard in the footer: the keys of slice positions 0 to 15 in
// two rows laid out like a piano. A click plays the key's slice when it has an
// enabled one. Sampler mode dims both rows and lets no click through.
#include <QPushButton>
#include <QTimer>

class QLabel;

namespace norv {

// One key of the on-screen keyboard.
class KeyboardKey : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(bool lit READ isLit)
public:
    KeyboardKey(int position, bool upperRow, QWidget* parent);

    int position() const { return position_; }
    QString letter() const;
    bool isLit() const { return litForClick_ || heldLit_; }

    // Shows the note name of the position when `playable`, else "-", drawn
    // at 30 % opacity and taking no clicks.
    void setPlayable(bool playable);
    // Drawn at 30 % opacity with a "not allowed" pointer (sampler mode).
    void setDimmed(bool dimmed);
    // Lit for 100 ms (a timer restarted by each call).
    void flash();
    // Lit until told otherwise (a held sampler note).
    void setHeldLit(bool lit);
    // Back to unlit, both ways.
    void unlight();

    static constexpr int kFlashMs = 100;

private:
    void restyle();

    int position_;
    bool upperRow_;
    bool playable_ = false;
    bool dimmed_ = false;
    bool litForClick_ = false;
    bool heldLit_ = false;
    QTimer flashTimer_;
    QLabel* noteLabel_;
};

// Every on-screen key whose label begins with `letter` is lit for 100 ms.
void flashKeys(const QString& letter);
// ... or lit while `lit` holds.
void setKeysHeldLit(const QString& letter, bool lit);

// Dims both rows and lets no pointer input through them (sampler mode).
void disableKeyboardInput();

// The keys now in the footer, upper row first.
QList<KeyboardKey*> keyboardKeys();

}  // namespace norv
