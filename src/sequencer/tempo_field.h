#pragma once
// The tempo field: a number field from 40 to 300 that keeps whatever the user
// typed. A whole number in range is taken at every keystroke and on commit;
// anything else stays in the field and is ignored, so the tempo keeps its
// last accepted value. Enter commits and gives the keyboard back to the
// window.
#include <QSpinBox>

#include <optional>

namespace norv {

class TempoField : public QSpinBox {
    Q_OBJECT
public:
    explicit TempoField(QWidget* parent = nullptr);

    // Shows `bpm` unless it is the tempo last taken from the field, which
    // keeps its text; with `replaceTyped` whatever the field holds.
    void showTempo(int bpm, bool replaceTyped);
    // While the sequencer follows a clock from outside: its tempo with one
    // decimal ("120.0"), not editable; none gives the field back to the user,
    // showing the sequencer's own tempo.
    void showFollowedTempo(std::optional<double> bpm);

signals:
    // The text was edited or committed (Enter, leaving the field, arrow steps).
    void tempoTyped(const QString& text);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Runs a step of the base class that would put the value back into the
    // text (leaving the field, Enter, hiding or showing the view), and then
    // restores what was typed.
    template <typename Step>
    void keepingTypedText(Step step);

    bool following_ = false;
};

}  // namespace norv
