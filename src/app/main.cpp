#include "app/application.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/startup.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> argumentsAfterProgram(const QStringList& arguments) {
    std::vector<std::string> words;
    for (qsizetype i = 1; i < arguments.size(); ++i) words.push_back(arguments[i].toStdString());
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version need no display: answered before the toolkit starts.
    const norv::CommandLine early = norv::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (early.action == norv::CommandLine::Action::Help || early.action == norv::CommandLine::Action::Version) {
        const bool help = early.action == norv::CommandLine::Action::Help;
        std::fputs((help ? norv::helpText() : norv::versionText()).c_str(), stdout);
        return 0;
    }
    int code = 0;
    {
        norv::Application app(argc, argv);
        // The toolkit has taken its own options (-platform, -display, ...) by now.
        const norv::CommandLine line = norv::parseCommandLine(argumentsAfterProgram(app.arguments()));
        if (line.action == norv::CommandLine::Action::Error) {
            std::fprintf(stderr, "norv: %s\n%s", line.error.c_str(), norv::helpText().c_str());
            std::fflush(nullptr);
            std::_Exit(2);
        }
        QStringList files;
        for (const std::string& file : line.files) files << QString::fromStdString(file);
        auto window = norv::startNorv(&app, files);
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
