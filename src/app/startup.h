#pragma once
#include <memory>

namespace norv {

class Application;
class MainWindow;

// Brings the application to life in its fixed order and returns the window,
// built but not yet shown.
std::unique_ptr<MainWindow> startNorv(Application* app);

}  // namespace norv
