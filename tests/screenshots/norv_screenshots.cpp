// Saves pictures of the window: both themes, all three views, the credits
// dialog and the narrow layout. Usage: norv_screenshots OUTPUT_DIR
// Settings go to Qt's test location, so the user's theme is left alone.
#include "app/application.h"
#include "app/credits_modal.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/theme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <cstdio>

using namespace norv;

namespace {

void settle(int ms = 50) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool save(QWidget* w, const QString& dir, const QString& name) {
    QString path = dir + "/" + name + ".png";
    bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    Application app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    bool ok = true;
    const std::pair<View, const char*> views[] = {
        {View::Editor, "editor"}, {View::Sequencer, "sequencer"}, {View::MultiTempo, "multitempo"}};
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        saveTheme(theme);
        auto window = startNorv(&app);
        window->show();
        settle(200);
        QString prefix = themeName(theme) + "-";
        for (auto [view, name] : views) {
            window->showView(view);
            settle();
            ok &= save(window.get(), dir, prefix + name);
        }
        window->showView(View::Editor);
        window->credits()->open();
        settle(400);
        ok &= save(window.get(), dir, prefix + "credits");
        window->credits()->close();
        window->resize(kMinWidth, kMinHeight);
        settle(200);
        ok &= save(window.get(), dir, prefix + "editor-1024");
    }
    return ok ? 0 : 1;
}
