#include "window_fixture.h"

#include "widgets/theme_style.h"

#include "audio/engine/audio_buffer.h"
#include "input/midi/midi_status_display.h"
#include "model/changes.h"
#include "model/state.h"
#include "recording/record_button_look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSettings>
#include <QTest>

using namespace norv;
using norv::test::WindowTest;

namespace {

QString storedTheme() {
    return QSettings(kSettingsOrganisation, kSettingsApplication).value(kThemeKey).toString();
}

// The colour the window paints in the middle of the waveform caption row,
// an area of plain --f-bg1.
QColor editorBackground(MainWindow& w) {
    QWidget* centre = norv::test::WindowControls(&w).centreColumn;
    QImage image = centre->grab().toImage();
    return image.pixelColor(centre->width() - 4, 4);
}

}  // namespace

using ThemeTest = WindowTest;

TEST_F(ThemeTest, WithoutSettingTheFirstFrameIsDarkWithMoon) {
    MainWindow& w = start();
    EXPECT_EQ(currentTheme(), Theme::Dark);
    EXPECT_EQ(norv::test::WindowControls(&w).themeToggle->text(), QString("🌙"));
    EXPECT_EQ(editorBackground(w), QColor("#141414"));
    EXPECT_TRUE(storedTheme().isEmpty()) << "starting stores nothing";
}

TEST_F(ThemeTest, SwitchStoresLightAndSurvivesRestart) {
    start();
    QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
    EXPECT_EQ(storedTheme(), "light");
    EXPECT_EQ(controls().themeToggle->text(), QString("☀️"));

    MainWindow& again = restart();
    EXPECT_EQ(currentTheme(), Theme::Light);
    EXPECT_EQ(norv::test::WindowControls(&again).themeToggle->text(), QString("☀️"));
    EXPECT_EQ(editorBackground(again), QColor("#ffffff"));
}

TEST_F(ThemeTest, SecondSwitchGoesBackToDarkAndStoresIt) {
    start();
    QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
    QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
    EXPECT_EQ(storedTheme(), "dark");
    EXPECT_EQ(controls().themeToggle->text(), QString("🌙"));
    EXPECT_EQ(editorBackground(*window), QColor("#141414"));
}

// Colours read back from the screen: the MIDI status and the on-screen key
// borders take the new theme's colours at once.
TEST_F(ThemeTest, ThemedPartsFollowASwitchAtOnce) {
    start();
    state.audioBuffer = engine::AudioBuffer::create(1, 1000, 1000);
    state.slices.push_back(std::make_shared<Slice>());
    announce(Change::SlicesReplaced);
    // After the start-up's own MIDI answer, whatever it was: no devices.
    (void)QTest::qWaitFor([&] { return controls().midiStatusText->text() != "MIDI: Disconnected"; }, 2000);
    showMidiStatus(midiStatusView(MidiAccess::Granted, {}));
    QWidget* keyA = window->findChild<QWidget*>("key_A");
    ASSERT_NE(keyA, nullptr);

    for (Theme theme : {Theme::Light, Theme::Dark}) {
        SCOPED_TRACE(themeName(theme).toStdString());
        QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
        ASSERT_EQ(currentTheme(), theme);
        QApplication::processEvents();
        const QColor warning = tokenColor(theme, Token::Warning);
        QLabel* text = controls().midiStatusText;
        EXPECT_EQ(text->palette().color(text->foregroundRole()), warning);
        QWidget* dot = controls().midiStatusDot;
        EXPECT_EQ(dot->grab().toImage().pixelColor(4, 4), warning);
        const QImage key = keyA->grab().toImage();
        EXPECT_EQ(key.pixelColor(0, key.height() / 2), tokenColor(theme, Token::Stroke1));
    }
}

// Windows apart from the main one, shown for the first time after a switch
// or hidden during it, show the theme in force.
TEST_F(ThemeTest, OtherWindowsShowTheThemeInForce) {
    start();
    auto boxColour = [](QWidget& box) {
        box.resize(40, 40);
        box.show();
        QApplication::processEvents();
        return box.grab().toImage().pixelColor(20, 20);
    };
    QWidget seenBefore;
    seenBefore.setProperty("role", "box");
    seenBefore.setAttribute(Qt::WA_StyledBackground);
    EXPECT_EQ(boxColour(seenBefore), tokenColor(Theme::Dark, Token::Bg3));
    seenBefore.hide();

    QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
    QWidget seenAfter;
    seenAfter.setProperty("role", "box");
    seenAfter.setAttribute(Qt::WA_StyledBackground);
    EXPECT_EQ(boxColour(seenAfter), tokenColor(Theme::Light, Token::Bg3));
    EXPECT_EQ(boxColour(seenBefore), tokenColor(Theme::Light, Token::Bg3));

    QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
    EXPECT_EQ(boxColour(seenAfter), tokenColor(Theme::Dark, Token::Bg3)) << "on screen during the switch";
    EXPECT_EQ(editorBackground(*window), QColor("#141414"));

    // A dialog of the main window, as a question to the user is.
    QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
    QDialog dialog(window.get());
    QWidget box(&dialog);
    box.setProperty("role", "box");
    box.setAttribute(Qt::WA_StyledBackground);
    EXPECT_EQ(boxColour(dialog), tokenColor(Theme::Light, Token::Bg3)) << "a dialog of the window";
    dialog.hide();
    QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
    EXPECT_EQ(boxColour(dialog), tokenColor(Theme::Dark, Token::Bg3)) << "the dialog shown again";
}

// A window sized before it first shows, as a message box or a tooltip is,
// takes the sheet's paddings then, as it has them once shown.
TEST_F(ThemeTest, AWindowSizedBeforeItFirstShowsIsSizedInTheSheet) {
    start();
    QWidget sized;
    auto* column = new QVBoxLayout(&sized);
    column->addWidget(new QPushButton("Hello"));
    sized.adjustSize();
    const QSize beforeShown = sized.size();
    sized.show();
    QApplication::processEvents();
    sized.adjustSize();
    EXPECT_EQ(sized.size(), beforeShown);
}

// A drop-down's list, opened after a switch, is drawn in the new theme:
// the one in a styled column and the reverb pedal's, whose rack keeps its
// own colours and takes no sheet on a switch.
TEST_F(ThemeTest, DropDownListsOpenedAfterASwitchShowTheNewTheme) {
    start();
    for (const char* name : {"detectorSelect", "reverbMode"}) {
        SCOPED_TRACE(name);
        auto* selector = window->findChild<QComboBox*>(name);
        ASSERT_NE(selector, nullptr);
        for (Theme theme : {Theme::Light, Theme::Dark}) {
            SCOPED_TRACE(themeName(theme).toStdString());
            QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
            QApplication::processEvents();
            QTest::mouseClick(selector, Qt::LeftButton);
            QAbstractItemView* list = selector->view();
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
            const QImage shown = list->grab().toImage();
            EXPECT_EQ(shown.pixelColor(0, shown.height() / 2), tokenColor(theme, Token::Stroke1)) << "border";
            selector->hidePopup();
        }
    }
}

// The reverb pedal's drop-down, which takes no theme sheet, is lettered as
// the styled ones are.
TEST_F(ThemeTest, ReverbModeIsLetteredAsTheOtherDropDowns) {
    start();
    const QFont styled = window->findChild<QComboBox*>("detectorSelect")->font();
    const QFont reverb = window->findChild<QComboBox*>("reverbMode")->font();
    EXPECT_EQ(reverb.pixelSize(), styled.pixelSize());
    EXPECT_EQ(reverb.family(), styled.family());
}

TEST_F(ThemeTest, UnknownStoredValueReadsAsDark) {
    QSettings(kSettingsOrganisation, kSettingsApplication).setValue(kThemeKey, "sepia");
    start();
    EXPECT_EQ(currentTheme(), Theme::Dark);
}

TEST(ThemeTokens, EveryTokenHasAValidColourInBothThemes) {
    for (const TokenEntry& e : themeTokenTable()) {
        for (Theme t : {Theme::Dark, Theme::Light})
            EXPECT_TRUE(tokenColor(t, e.token).isValid()) << e.name << " " << themeName(t).toStdString();
    }
    QColor brandBg = tokenColor(Theme::Dark, Token::BrandBg);
    EXPECT_EQ(brandBg.rgb(), QColor(99, 102, 241).rgb());
    EXPECT_NEAR(brandBg.alphaF(), 0.14, 0.005);
}

TEST(ThemeTokens, StyleSheetHasNoUnresolvedReference) {
    for (Theme t : {Theme::Dark, Theme::Light}) {
        QString sheet = buildStyleSheet(t);
        EXPECT_FALSE(sheet.contains("var(")) << themeName(t).toStdString();
        EXPECT_TRUE(sheet.contains(tokenColor(t, Token::Bg1).name()));
    }
}

TEST_F(ThemeTest, TheRecordButtonIsRedWhenIdleAndFilledWithTheDangerColourWhileRecording) {
    start();
    QPushButton* rec = controls().recBtn;
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        SCOPED_TRACE(themeName(theme).toStdString());
        QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
        ASSERT_EQ(currentTheme(), theme);
        showRecordingLook(rec);
        QApplication::processEvents();
        QImage look = rec->grab().toImage();
        EXPECT_EQ(look.pixelColor(look.width() / 2, 3), tokenColor(theme, Token::Danger));
        EXPECT_EQ(rec->text(), "⏹ STOP");
        showIdleLook(rec);
        QApplication::processEvents();
        look = rec->grab().toImage();
        EXPECT_EQ(look.pixelColor(look.width() / 2, 0), QColor("#ff3366"));
        EXPECT_EQ(look.pixelColor(look.width() / 2, 3), tokenColor(theme, Token::Bg2));
    }
}

namespace {

// Every view of the window as the screen shows it, the credits open last,
// once the microphones listed at start-up have arrived.
std::vector<QImage> everyView(MainWindow& w) {
    QComboBox* mics = norv::test::WindowControls(&w).micSelect;
    EXPECT_TRUE(QTest::qWaitFor([&] { return mics->findText("🎙 Default Microphone") < 0; }, 5000));
    std::vector<QImage> shots;
    for (View view : {View::Sequencer, View::MultiTempo, View::Editor}) {
        w.showView(view);
        QApplication::processEvents();
        shots.push_back(w.grab().toImage());
    }
    QTest::mouseClick(norv::test::WindowControls(&w).appTitle, Qt::LeftButton);
    QApplication::processEvents();
    shots.push_back(w.grab().toImage());
    return shots;
}

}  // namespace

// A switch restyles only what is on screen and the rest as it shows: every
// view then looks, to the pixel, as in a window started in that theme.
TEST_F(ThemeTest, SwitchedWindowLooksAsOneStartedInThatTheme) {
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        SCOPED_TRACE(themeName(theme).toStdString());
        restart();  // in the other theme
        QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
        ASSERT_EQ(currentTheme(), theme);
        const std::vector<QImage> switched = everyView(*window);
        const std::vector<QImage> started = everyView(restart());
        ASSERT_EQ(switched.size(), started.size());
        for (std::size_t i = 0; i < switched.size(); ++i) EXPECT_TRUE(switched[i] == started[i]) << "shot " << i;
    }
}
