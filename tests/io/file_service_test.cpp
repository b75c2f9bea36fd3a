/*
 * Checks saving, opening and naming of files, with scripted dialogs answering in place of the
 * user. A test first queues the path or answer the dialog will give, then calls the service, and
 * afterwards compares the files on disk, the notices shown and the log. Saving and opening report
 * through callbacks, so the fixture's helpers wait for the answer before they return it.
 * Cancelling is told apart from failing throughout: both give no result, but a cancel brings no
 * notice or error text. The cancelled read and write tests skip the dialogs and call the
 * whole-file functions directly, and one test drives a real progress window.
 */
#include "io/file_service.h"

#include <QDir>
#include <QPointer>
#include <QTest>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "io/log.h"
#include "support/scripted_dialogs.h"
#include "support/wait_until.h"
#include "widgets/progress_window.h"

using namespace norv;
using norv::test::ScopedScriptedDialogs;
using norv::test::waitUntil;

namespace {

ByteBuffer bytesOf(const QByteArray& data) { return ByteBuffer(data.begin(), data.end()); }

// Uses EXPECT because ASSERT needs a function returning void; if the file can't be opened, the
// test is marked failed and goes on with empty bytes.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// WriteOnly empties an existing file first. The data is flushed and the file closed when `f` goes
// out of scope, so it is on disk before the service runs.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// A log that can't be opened counts as empty, so a search in it simply finds nothing.
QByteArray logContents() {
    QFile f(QString::fromStdString(logFilePath()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FileServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);  // keep the log out of the user's folder
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_TRUE(dir.isValid());
    }
    // The switch holds for the whole process, so it is turned back after each test.
    void TearDown() override { QStandardPaths::setTestModeEnabled(false); }

    // Saves through the service and returns what it reported once the write,
    // which runs off the window's thread, has ended.
    std::optional<bool> save(const ByteBuffer& blob, const QString& suggested = "out.bin",
                             std::vector<FileFilter> filters = {wavAudioFilter}) {
        // The callback writes to this local by reference, hence the wait before returning. If no
        // answer comes in time the result stays empty, which equals neither true nor false, so a
        // comparison with either fails.
        std::optional<bool> result;
        saveBlobToFile(blob, suggested, filters, [&](bool written) { result = written; });
        waitUntil([&] { return result.has_value(); });
        return result;
    }

    // Opens through the service; the outer optional says whether it answered.
    std::optional<std::optional<OpenedFile>> open(std::vector<FileFilter> filters = {audioFilter}) {
        // Outer empty means the callback has not run; outer set with inner empty means it ran
        // without a file, after a cancel or an error.
        std::optional<std::optional<OpenedFile>> result;
        openFileViaDialog(filters, kOpenWork,
                          [&](std::optional<OpenedFile> file, std::shared_ptr<BusyWork>) { result = std::move(file); });
        waitUntil([&] { return result.has_value(); });
        return result;
    }

    static inline const WorkDescription kOpenWork{WorkKind::Import, "Opening", true};

    // Hidden files are listed too, so that a temporary file with a leading dot would be noticed.
    // The list comes sorted by name, which the comparisons with fixed lists rely on.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    QTemporaryDir dir;
    ScopedScriptedDialogs dialogs;
};

// Lowers the largest file this process may write, so that a write fails part
// of the way through, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Ignored before the limit drops, because the default action of SIGXFSZ ends the process;
        // once ignored, the oversized write returns an error instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        // Lowers the soft limit and leaves the hard one alone, so that the destructor is allowed
        // to raise it again without privileges.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler, so there is no moment with a low limit and the
        // default signal action.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace

TEST_F(FileServiceTest, SaveWritesTheBytesAtTheChosenPath) {
    const QString path = dir.filePath("project.zip");
    dialogs->savePaths.push_back(path);
    // Zero bytes inside the content and 0xFF show that it is treated as binary, neither cut at a
    // zero nor converted as text.
    const ByteBuffer blob{0, 1, 2, 0xFF, 0, 'x'};
    EXPECT_EQ(save(blob, "slicer_project_1.zip", {projectFilter}), true);
    EXPECT_EQ(bytesOf(contentOf(path)), blob);
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(dialogs->saveRequests[0].suggestedName, "slicer_project_1.zip");
    EXPECT_EQ(dialogs->saveRequests[0].filters, std::vector<FileFilter>{projectFilter});
    EXPECT_TRUE(dialogs->notices.empty());
    // Checks the whole folder, so a temporary file left beside the target would fail the test.
    EXPECT_EQ(entries(), QStringList{"project.zip"});
}

TEST_F(FileServiceTest, ANameWithoutExtensionGetsTheFiltersOwn) {
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"song", "song.zip"}, {"song.zip", "song.zip"}, {"take.v2", "take.v2"}};
    // A name with no suffix gets .zip, while "take.v2" already has a suffix and keeps it, though
    // it isn't the filter's.
    for (const auto& c : cases) {
        dialogs->savePaths.push_back(dir.filePath(c.chosen));
        EXPECT_EQ(save({1, 2}, "x.zip", {projectFilter}), true) << c.chosen;
        EXPECT_TRUE(QFile::exists(dir.filePath(c.written))) << c.chosen;
    }
    // Three saves leave two files, since "song" and "song.zip" both end up as song.zip and the
    // second replaces the first.
    EXPECT_EQ(entries(), (QStringList{"song.zip", "take.v2"}));
}

TEST_F(FileServiceTest, CancelledSaveShowsNothingAndWritesNothing) {
    dialogs->savePaths.push_back(std::nullopt);
    // False is also what a failed write reports; the empty list of notices is what marks this as a
    // cancel.
    EXPECT_EQ(save({1, 2, 3}), false);
    EXPECT_TRUE(dialogs->notices.empty());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(FileServiceTest, ShorterContentReplacesALongerFileCompletely) {
    const QString path = dir.filePath("take.wav");
    // The old file is 4998 bytes longer than the new content, so writing over it in place without
    // cutting it would leave a tail of 'A'.
    writeFile(path, QByteArray(5000, 'A'));
    dialogs->savePaths.push_back(path);
    EXPECT_EQ(save({'B', 'B'}), true);
    EXPECT_EQ(contentOf(path), QByteArray("BB"));
    EXPECT_EQ(entries(), QStringList{"take.wav"});
}

TEST_F(FileServiceTest, ReplacedFileKeepsItsPermissions) {
    const QString path = dir.filePath("private.zip");
    writeFile(path, "old");
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    dialogs->savePaths.push_back(path);
    EXPECT_EQ(save({'n', 'e', 'w'}), true);
    // Masks out the user bits, which Qt reports for the current user in addition to the owner,
    // group and other bits. They are not part of `mode` and would spoil the comparison.
    const auto ownerGroupOther = QFileDevice::Permissions::fromInt(0x7077);
    EXPECT_EQ(QFile::permissions(path) & ownerGroupOther, mode);
}

TEST_F(FileServiceTest, EmptyContentLeavesAnEmptyFile) {
    const QString path = dir.filePath("empty.wav");
    // Starts with content, so that a save which skips the write for zero bytes would be caught.
    writeFile(path, "old content");
    dialogs->savePaths.push_back(path);
    EXPECT_EQ(save({}), true);
    EXPECT_TRUE(contentOf(path).isEmpty());
}

TEST_F(FileServiceTest, UnwritablePathShowsThePortugueseNoticeAndLogs) {
    writeFile(dir.filePath("notAFolder"), "x");
    // Three ways to fail: the parent is a plain file, the target is a folder, and the parent
    // folder doesn't exist.
    for (const QString& path : {dir.filePath("notAFolder/out.wav"), dir.path(), dir.filePath("missing/out.wav")}) {
        SCOPED_TRACE(path.toStdString());
        // Cleared on each pass so that the count of one below belongs to this path alone. The log
        // is not cleared; the path in its entry ties it to the pass.
        dialogs->notices.clear();
        dialogs->savePaths.push_back(path);
        EXPECT_EQ(save({1, 2, 3}), false);
        ASSERT_EQ(dialogs->notices.size(), 1u);
        const QString prefix = "Erro ao guardar o ficheiro: ";
        EXPECT_TRUE(dialogs->notices[0].startsWith(prefix)) << dialogs->notices[0].toStdString();
        EXPECT_GT(dialogs->notices[0].size(), prefix.size()) << "the error's description is missing";
        EXPECT_TRUE(logContents().contains("saveBlobToFile error: " + path.toUtf8()));
    }
    // The plain file that stood in for a folder must come through the failed save unchanged.
    EXPECT_EQ(contentOf(dir.filePath("notAFolder")), QByteArray("x"));
}

TEST_F(FileServiceTest, WriteFailingHalfwayLeavesThePreviousFileIntact) {
    const QString path = dir.filePath("loop.wav");
    const QByteArray previous(100, 'P');
    writeFile(path, previous);
    dialogs->savePaths.push_back(path);
    std::optional<bool> result;
    {
        // The blob is four times the limit, 256 KiB against 64 KiB, so the write can't complete.
        // The limit covers the whole process and therefore the thread that writes; the block ends
        // it before the checks, so their own output isn't held back.
        FileSizeLimit limit(64 * 1024);
        result = save(ByteBuffer(256 * 1024, 'N'));
    }
    EXPECT_EQ(result, false);
    ASSERT_EQ(dialogs->notices.size(), 1u);
    EXPECT_TRUE(dialogs->notices[0].startsWith("Erro ao guardar o ficheiro: "));
    // The 100 old bytes survive only if the new content is not written straight over the target.
    EXPECT_EQ(contentOf(path), previous);
    EXPECT_EQ(entries(), QStringList{"loop.wav"}) << "no temporary file may be left behind";
}

TEST_F(FileServiceTest, OpenReadsTheWholeFileAndNamesIt) {
    // Several megabytes plus 7 bytes, so that reading in round-sized pieces would end with a short
    // one.
    QByteArray data(3 * 1024 * 1024 + 7, '\0');
    // Varies the bytes so that a lost or misplaced stretch shows: i = 1 gives 7919 >> 3 = 989,
    // stored as its low byte 0xDD.
    for (qsizetype i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919) >> 3);
    const QString path = dir.filePath("drums.flac");
    writeFile(path, data);
    dialogs->openPaths.push_back(path);
    auto result = open({audioFilter});
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->name, "drums.flac");
    EXPECT_EQ((*result)->arrayBuffer, bytesOf(data));
    EXPECT_EQ(dialogs->openRequests, std::vector<std::vector<FileFilter>>{{audioFilter}});
    EXPECT_TRUE(dialogs->notices.empty());
}

TEST_F(FileServiceTest, CancelledOpenShowsNothing) {
    dialogs->openPaths.push_back(std::nullopt);
    auto result = open();
    ASSERT_TRUE(result.has_value());
    // The callback did run, as the outer optional shows, but brought no file.
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(dialogs->notices.empty());
}

TEST_F(FileServiceTest, UnreadablePathShowsThePortugueseNoticeAndLogs) {
    // A folder and a missing file: neither can be read, and both must report in the same way.
    for (const QString& path : {dir.path(), dir.filePath("missing.wav")}) {
        SCOPED_TRACE(path.toStdString());
        dialogs->notices.clear();
        dialogs->openPaths.push_back(path);
        auto result = open();
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->has_value());
        ASSERT_EQ(dialogs->notices.size(), 1u);
        const QString prefix = "Erro ao abrir o ficheiro: ";
        EXPECT_TRUE(dialogs->notices[0].startsWith(prefix)) << dialogs->notices[0].toStdString();
        EXPECT_GT(dialogs->notices[0].size(), prefix.size());
        EXPECT_TRUE(logContents().contains("openFileViaDialog error: " + path.toUtf8()));
    }
}

TEST_F(FileServiceTest, DownloadWavSavesWithTheWavFilterAndReportsWhenDone) {
    const QString path = dir.filePath("drums_slice_3.wav");
    dialogs->savePaths.push_back(path);
    bool finished = false;
    // The file is read inside the callback, at the very moment the service says it is done;
    // checking after the wait would miss a report that came too early.
    downloadWAV({'R', 'I', 'F', 'F'}, "drums_slice_3.wav", [&] {
        finished = true;
        EXPECT_EQ(contentOf(path), QByteArray("RIFF")) << "done before the file was written";
    });
    EXPECT_TRUE(waitUntil([&] { return finished; }));
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(dialogs->saveRequests[0].suggestedName, "drums_slice_3.wav");
    EXPECT_EQ(dialogs->saveRequests[0].filters, std::vector<FileFilter>{wavAudioFilter});

    dialogs->savePaths.push_back(std::nullopt);
    finished = false;
    // The callback runs even though nothing is saved, and does so before downloadWAV returns, so
    // no wait is needed here.
    downloadWAV({1}, "x.wav", [&] { finished = true; });
    EXPECT_TRUE(finished);  // cancelled: at once
}

TEST_F(FileServiceTest, ChosenDestinationGetsTheFirstFiltersExtension) {
    const QString bare = dir.filePath("take");
    // Answers are used up in order: the first call gets the bare path, the second a cancel.
    dialogs->savePaths = {bare, std::nullopt};
    std::vector<std::optional<QString>> chosen;
    for (int i = 0; i < 2; ++i)
        chooseSaveDestination("norv_multitempo_20250131_094502.wav", {wavAudioFilter},
                              [&](std::optional<QString> path) { chosen.push_back(path); });
    // Checked without waiting, so both callbacks must have run before chooseSaveDestination
    // returned, the cancelled one included.
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0], bare + ".wav");
    EXPECT_FALSE(chosen[1]);  // cancelled
    EXPECT_EQ(dialogs->saveRequests[0].suggestedName, "norv_multitempo_20250131_094502.wav");
    EXPECT_EQ(dialogs->saveRequests[0].filters, std::vector<FileFilter>{wavAudioFilter});
    EXPECT_FALSE(QFile::exists(bare + ".wav"));  // the caller writes it
}

TEST(MultiTempoRecordingName, StampIsYearMonthDayUnderscoreTwentyFourHourTime) {
    // Single digits are padded to two, 9:45:02 becoming 094502; without that the stamps would vary
    // in length and not sort by time.
    EXPECT_EQ(multiTempoRecordingName(QDateTime(QDate(2025, 1, 31), QTime(9, 45, 2))),
              "norv_multitempo_20250131_094502.wav");
    // The year is padded to four digits, 987 to 0987, and hour 23 tells a 24-hour clock from a
    // 12-hour one.
    EXPECT_EQ(multiTempoRecordingName(QDateTime(QDate(987, 12, 5), QTime(23, 0, 59))),
              "norv_multitempo_09871205_230059.wav");
}

// Both separators count whatever the platform, and the later one decides: "/home/me\odd/last.flac"
// gives "last.flac". A path with neither comes back whole.
TEST(FileNameFromPath, TakesTheTextAfterTheLastSeparatorOfEitherKind) {
    const std::pair<QString, QString> cases[] = {
        {"/home/me/drums.wav", "drums.wav"},
        {"C:\\Users\\me\\drums.wav", "drums.wav"},
        {"C:\\Users/me\\mixed.zip", "mixed.zip"},
        {"/home/me\\odd/last.flac", "last.flac"},
        {"bare.wav", "bare.wav"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(fileNameFromPath(path), name) << path.toStdString();
}

TEST(MessageBoxes, ConfirmAndYesNoDeliverTheirAnswersAndAlertReturnsAtOnce) {
    ScopedScriptedDialogs dialogs;
    // The two kinds of question draw on separate queues. The calls below alternate between them,
    // and the opposite orders, true then false against false then true, would expose a question
    // that took its answer from the wrong queue.
    dialogs->answers = {true, false};
    dialogs->yesNoAnswers = {false, true};
    EXPECT_TRUE(confirm("Clear all slices?"));
    EXPECT_FALSE(askYesNo("Discard unsaved changes?"));
    EXPECT_FALSE(confirm("Delete sample? This will clear all slices."));
    EXPECT_TRUE(askYesNo("Replace 3 existing files?"));
    EXPECT_EQ(dialogs->questions,
              (std::vector<QString>{"Clear all slices?", "Delete sample? This will clear all slices."}));
    EXPECT_EQ(dialogs->yesNoQuestions,
              (std::vector<QString>{"Discard unsaved changes?", "Replace 3 existing files?"}));
    alert("one");
    alert("two");
    // Plain alerts land in the same list as the service's error notices, in the order shown.
    EXPECT_EQ(dialogs->notices, (std::vector<QString>{"one", "two"}));
}

TEST(FileFilters, TheFiltersAndTheirDialogText) {
    EXPECT_EQ(nameFilterText(wavAudioFilter), "WAV Audio (*.wav)");
    EXPECT_EQ(nameFilterText(projectFilter), "Norv Project (*.zip)");
    // Patterns are separated by spaces inside the parentheses, the form Qt's file dialogs take a
    // name filter in.
    EXPECT_EQ(nameFilterText(audioFilter), "Audio (*.wav *.mp3 *.ogg *.oga *.opus *.flac *.m4a *.aac *.webm)");
    EXPECT_EQ(nameFilterText(allFilesFilter), "All files (*)");
}

TEST_F(FileServiceTest, ACancelledWriteLeavesThePreviousFileAndNothingElse) {
    const QString path = dir.filePath("take.wav");
    writeFile(path, "previous");
    WorkProgress progress;
    // Requested before the write starts, so the outcome doesn't depend on how fast 10 MiB reach
    // the disk.
    progress.requestCancel();
    const WriteOutcome outcome = writeWholeFile(path, ByteBuffer(10 << 20, 'N'), &progress);
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.error.isEmpty()) << "a cancel is no failure";
    EXPECT_EQ(contentOf(path), QByteArray("previous"));
    EXPECT_EQ(entries(), QStringList{"take.wav"});
}

TEST_F(FileServiceTest, ACancelledReadGivesNothingAndNoError) {
    const QString path = dir.filePath("big.wav");
    writeFile(path, QByteArray(5 << 20, 'x'));
    WorkProgress progress;
    // Set ahead of the read, as in the write test, so that even a fast disk can't finish the 5 MiB
    // first.
    progress.requestCancel();
    QString error;
    EXPECT_FALSE(readWholeFile(path, error, &progress).has_value());
    EXPECT_TRUE(error.isEmpty());
}

// Escape is the dialog's way out; the work's window stays, and only its
// Cancel button stops the work.
TEST(ProgressWindowKeys, EscapeNeitherHidesTheWindowNorCancels) {
    for (const bool cancellable : {true, false}) {
        auto progress = std::make_shared<WorkProgress>();
        // QPointer turns null when the window is deleted, which lets the test notice a window that
        // destroyed itself on Escape.
        QPointer<ProgressWindow> window = new ProgressWindow("Saving project", cancellable, progress, nullptr);
        window->show();
        // The key press is sent once the window is really on screen; otherwise the visibility
        // check below would prove little.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::keyClick(window, Qt::Key_Escape);
        // Lets events posted by the key press take effect before the window is examined.
        QCoreApplication::processEvents();
        // Has to be fatal, since the next line would otherwise go through a null pointer.
        ASSERT_FALSE(window.isNull()) << "cancellable: " << cancellable;
        EXPECT_TRUE(window->isVisible()) << "cancellable: " << cancellable;
        EXPECT_FALSE(progress->cancelRequested());
        // Made with new in this pass, so it is deleted here before the next one opens its own.
        delete window;
    }
}
