#pragma once
// The one window, "main": header, tab bar, the active view and the footer
// keyboard, in four rows that always fill the window.
#include "app/ui.h"

#include <QWidget>

#include <functional>

class QResizeEvent;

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
    ~MainWindow() override;

    const Ui& controls() const { return controls_; }
    CreditsModal* credits() const { return credits_; }

    // Makes one tab and its view the active ones; redraws nothing.
    void showView(View view);
    View activeView() const;

    // Called after each change of the window's size, once start-up wires it.
    void setResizeHandler(std::function<void()> handler) { onResize_ = std::move(handler); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Ui controls_;
    CreditsModal* credits_;
    std::function<void()> onResize_;
};

}  // namespace norv
