#pragma once
// The computer keyboard: slice keys, Space, the scene digits and Escape (which
// silences every voice and the preview), for the whole window. What is typed
// into a text field is text: there only Escape is the window's. A focused
// selector does not also take the slice keys and the digits as the first
// letters of its entries. Runs on the user-interface thread.
#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QKeyEvent;
class QWidget;

namespace norv {

// What the shortcuts ask of the sequencer; tests may put their own in.
struct SequencerShortcuts {
    std::function<void()> stop;
    std::function<void(int)> queueScene;
    std::function<void()> start;
    std::function<bool(const QWidget* window)> viewShown;
};
SequencerShortcuts& sequencerShortcuts();

// The character a key event types, upper-cased ("a" is "A", "ç" is "Ç").
// A letter typed with Ctrl still counts as the letter.
QString typedCharacter(const QKeyEvent& event);

// Watches the key presses and releases of every widget of `window` (an
// application event filter) and the loss of keyboard focus: the keys held
// when the window loses it are released then, as their releases will not
// come.
class ComputerKeys : public QObject {
public:
    explicit ComputerKeys(QWidget* window);

    // Runs the release of every slice key still held.
    void releaseHeldKeys();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the press is taken from the focused control.
    bool keyPress(const QKeyEvent& event, bool inTextField);
    // Space: stops a playing sequencer; in the Sequencer view it also starts a
    // stopped one. True when it did either.
    bool transportKey();
    static bool selectorWouldTake(QWidget* focused, const QKeyEvent& event);
    void keyRelease(const QKeyEvent& event, bool inTextField);
    void releaseCharacter(const QString& character);
    // One event goes through the filter once for each widget it propagates to.
    bool seenBefore(const QKeyEvent& event);

    QWidget* window_;
    std::map<int, QString> heldKeys_;  // Qt key code -> character, for the slice keys
    struct Seen {
        const QEvent* event = nullptr;
        int type = 0;
        int key = 0;
        bool autoRepeat = false;
        bool consumed = false;
    } last_;
};

}  // namespace norv
