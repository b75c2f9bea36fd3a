#pragma once
#include <QStringList>

#include <memory>

namespace norv {

class Application;
class MainWindow;

// Brings the application to life in its fixed order and returns the window,
// built but not yet shown; the first of `files` (given on the command line)
// is then opened.
std::unique_ptr<MainWindow> startNorv(Application* app, const QStringList& files = {});

}  // namespace norv
