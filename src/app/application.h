#pragma once
// The application object. Once the last-resort handler is installed, an
// exception that escapes any event handler or timer is logged as
// "Global error:" with its description and the program goes on; the user
// sees nothing.
#include <QApplication>

namespace norv {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    void installLastResortHandler() { lastResortInstalled_ = true; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool lastResortInstalled_ = false;
};

}  // namespace norv
