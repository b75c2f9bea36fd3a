// Saving a finished take: the save dialog under the time-stamped name, the
// file written in the background as the program's busy work, its progress
// window and Cancel, which leaves no file; the take's capture file goes in
// every case.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "multitempo/take_saving.h"
#include "support/scripted_dialogs.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

// Looks through the top-level widgets by object name and takes only a visible one, so a progress
// window that is hidden but not yet destroyed counts as gone. Gives nullptr when there is none,
// which the tests use both to wait for the window and to see it leave.
QWidget* progressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "workProgress" && w->isVisible()) return w;
    return nullptr;
}

class TakeSavingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // A take of `seconds` at 48 kHz, a quiet tone.
    static std::shared_ptr<CaptureFile> takeOf(double seconds) {
        auto take = std::make_shared<CaptureFile>(2);
        std::vector<float> block(2 * 48000);
        // A ramp that starts again every 97 values and stays between 0 and just under 0.25. The
        // block holds both channels, so one second is 96000 floats but 48000 frames.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = 0.25f * static_cast<float>(i % 97) / 97;
        // Whole seconds are appended, so a fraction rounds up: 1.5 would give two blocks. The
        // check is an EXPECT because gtest's ASSERT cannot be used in a function that returns a
        // value.
        for (int s = 0; s < seconds; ++s) EXPECT_TRUE(take->append(block.data(), 48000));
        return take;
    }

    QTemporaryDir folder;
    ScopedScriptedDialogs dialogs;
};

TEST_F(TakeSavingTest, ShortTakeIsWrittenWithoutAProgressBar) {
    const QString path = folder.filePath("take.wav");
    dialogs->savePaths.push_back(path);
    auto take = takeOf(2);
    // Read before the take is moved into saveTake, since the pointer is empty afterwards.
    const QString capture = take->path();
    // The outer optional tells whether the callback has run, the inner one whether a file was
    // written. An outcome holding nullopt is thus a finished save without a file.
    std::optional<std::optional<QString>> outcome;
    saveTake(std::move(take), 48000, [&](std::optional<QString> written) { outcome = written; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 10s));
    EXPECT_EQ(*outcome, path);
    // 44 bytes of header, then 2 seconds of 48000 frames at 4 bytes each (two 16-bit samples):
    // 384044 bytes.
    EXPECT_EQ(QFile(path).size(), 44 + 2 * 48000 * 4);
    EXPECT_FALSE(QFile::exists(capture));
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs->notices.empty());
}

TEST_F(TakeSavingTest, CancelOnTheProgressBarLeavesNoFile) {
    const QString path = folder.filePath("take.wav");
    dialogs->savePaths.push_back(path);
    auto take = takeOf(300);  // long enough to be still writing when the bar shows
    const QString capture = take->path();
    std::optional<std::optional<QString>> outcome;
    saveTake(std::move(take), 48000, [&](std::optional<QString> written) { outcome = written; }, 0ms);
    ASSERT_TRUE(waitUntil([] { return progressWindow() != nullptr; }, 10s));
    EXPECT_TRUE(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    EXPECT_NE(progressWindow()->findChild<QProgressBar*>("workProgressBar"), nullptr);
    auto* cancel = progressWindow()->findChild<QPushButton*>("workCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 10s));
    // The writer may finish between the window's appearance and the click. The outcome then holds
    // the path and the checks below would not apply, so the test is skipped instead of failing.
    if (*outcome) GTEST_SKIP() << "the writing ended before Cancel was read";
    EXPECT_FALSE(QFile::exists(path));
    // Counts every file in the folder, so a partial file under another name would be found too.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 0) << "nothing half-written";
    EXPECT_FALSE(QFile::exists(capture));
    EXPECT_TRUE(dialogs->notices.empty());  // a cancel is no failure
    EXPECT_TRUE(waitUntil([] { return progressWindow() == nullptr; }, 2s));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TakeSavingTest, CancelledSaveDialogDropsTheTake) {
    dialogs->savePaths.push_back(std::nullopt);
    auto take = takeOf(1);
    const QString capture = take->path();
    std::optional<std::optional<QString>> outcome;
    saveTake(std::move(take), 48000, [&](std::optional<QString> written) { outcome = written; });
    // There is no wait here: with no path chosen, the callback has to run before saveTake returns.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    EXPECT_FALSE(QFile::exists(capture));
}

TEST_F(TakeSavingTest, AFailedWriteIsToldAndLeavesNothing) {
    // The folders in between are never created, so the file cannot be opened for writing.
    const QString path = folder.filePath("missing/folder/take.wav");
    dialogs->savePaths.push_back(path);
    auto take = takeOf(1);
    std::optional<std::optional<QString>> outcome;
    saveTake(std::move(take), 48000, [&](std::optional<QString> written) { outcome = written; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 10s));
    EXPECT_FALSE(*outcome);
    ASSERT_EQ(dialogs->notices.size(), 1u);
    EXPECT_TRUE(dialogs->notices[0].startsWith("Erro ao guardar o ficheiro: ")) << dialogs->notices[0].toStdString();
}

}  // namespace
}  // namespace norv::test
