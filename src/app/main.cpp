#include "app/application.h"
#include "app/main_window.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    norv::Application app(argc, argv);
    auto window = norv::startNorv(&app);
    window->show();
    return app.exec();
}
