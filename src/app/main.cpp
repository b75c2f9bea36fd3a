#include "app/application.h"
#include "app/main_window.h"
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    int code = 0;
    {
        norv::Application app(argc, argv);
        auto window = norv::startNorv(&app);
        window->show();
        code = app.exec();
    }
    // Everything of ours is closed and written by now. When a JACK server went
    // away while we were its client, the JACK library can leave a C-library
    // lock taken by a thread it cancelled, and the exit-time clean-up of other
    // libraries would wait for it forever: leave without that clean-up.
    std::fflush(nullptr);
    std::_Exit(code);
}
