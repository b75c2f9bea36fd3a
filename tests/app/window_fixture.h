#pragma once
// A started application window with the settings in Qt's test location,
// emptied before each test.
#include "app/main_window.h"
#include "app/startup.h"
#include "support/window_controls.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace norv::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        // Never touch the user's own settings.
        QSettings settings(kSettingsOrganisation, kSettingsApplication);
        ASSERT_TRUE(settings.fileName().contains("/.qttest/")) << settings.fileName().toStdString();
        settings.clear();
    }

    void TearDown() override {
        window.reset();
        QSettings(kSettingsOrganisation, kSettingsApplication).clear();
    }

    // Start-up as the program runs it (without the application's error
    // handler), window shown.
    MainWindow& start() {
        window = startNorv(nullptr);
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // Closes the window and starts again, as a restart of the program does.
    MainWindow& restart() {
        window.reset();
        return start();
    }

    WindowControls controls() const { return WindowControls(window.get()); }

    std::unique_ptr<MainWindow> window;
};

}  // namespace norv::test
