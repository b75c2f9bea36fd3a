#pragma once
// The one window, "main": header, tab bar, the active view and the footer
// keyboard, in four rows that always fill the window.
#include <QWidget>

#include "app/view_builders.h"

class QCloseEvent;
class QResizeEvent;
class QStackedWidget;

namespace norv {

class CreditsModal;

constexpr int kStartWidth = 1280;
constexpr int kStartHeight = 800;
constexpr int kMinWidth = 1024;
constexpr int kMinHeight = 640;

enum class View { Editor = 0, Sequencer = 1, MultiTempo = 2 };

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow();

    CreditsModal* credits() const { return credits_; }

    // Makes one tab and its view the active ones; redraws nothing.
    void showView(View view);
    View activeView() const;

protected:
    // Announces every change of size after the first.
    void resizeEvent(QResizeEvent* event) override;
    // Over unsaved changes, asks whether to discard them; then waits for work
    // under way (a save, an export) to end, and closes.
    void closeEvent(QCloseEvent* event) override;

private:
    TabBar tabs_;
    EditorView editor_;
    QStackedWidget* views_;
    QWidget* footer_;
    CreditsModal* credits_;
    bool closeWhenIdle_ = false;
    bool discardAgreed_ = false;  // the close went on over unsaved changes
};

}  // namespace norv
