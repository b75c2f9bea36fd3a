#pragma once
// The on-screen keyboard in the footer: the keys of slice positions 0 to 15 in
// two rows laid out like a piano. Pressing a key plays its slice when it has
// an enabled one; releasing it does nothing. Sampler mode dims both rows and
// lets no click through.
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
    // Draws the key again in the current theme's colours.
    void restyle();

    static constexpr int kFlashMs = 100;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int position_;
    bool upperRow_;
    bool playable_ = false;
    bool dimmed_ = false;
    bool litForClick_ = false;
    bool heldLit_ = false;
    int shownLook_ = -1;  // faded and lit, as last styled
    QTimer flashTimer_;
    QLabel* noteLabel_;
};

// The two rows of keys, laid out like a piano (`keyboard-black` above,
// `keyboard-white` below). It rebuilds itself when the slices change (while
// there are any), when trigger mode is chosen and when the window is resized;
// sampler mode dims both rows and lets no click through; keys of notes held
// in sampler mode stay lit. The key borders follow a theme switch.
class OnscreenKeyboard : public QWidget {
    Q_OBJECT
public:
    OnscreenKeyboard();

    // The keys, upper row first.
    QList<KeyboardKey*> keys() const;
    // Every key whose label begins with `letter` is lit for 100 ms.
    void flash(const QString& letter);

private:
    void initKeyboard();
    void disableInput();
    void lightHeldNotes();

    QWidget* upper_;
    QWidget* lower_;
};

// Lights the keys of `letter` on the keyboard of the window that exists now.
void flashKeys(const QString& letter);

}  // namespace norv
