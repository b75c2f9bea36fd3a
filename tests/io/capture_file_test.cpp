// A recording's capture file: what is appended reads back in order, silence
// keeps a lost stretch's length, the file goes with the object, and the two
// WAV files made from it hold exactly the captured samples.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "audio/engine/decoding/decoder.h"
#include "io/capture_file.h"
#include "io/capture_wav.h"
#include "io/wav_encoder.h"

namespace norv::test {
namespace {

// The two sides differ in shape, a sine peaking at 1.2 and a ramp rising 0.0001 a frame, so
// swapped or shifted channels show up. With 1000 frames the ramp ends at -0.2001; with 150000 it
// climbs to about 14.7, far past full scale.
struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(int frames) {
        for (int i = 0; i < frames; ++i) {
            left.push_back(static_cast<float>(std::sin(0.01 * i) * 1.2));  // some beyond full scale
            right.push_back(static_cast<float>(-0.3 + 1e-4 * i));
        }
    }
    // Takes the half-open range from `from` up to but without `to`, two floats a frame. Indexes
    // are unchecked, so `to` must not pass the frame count given to the constructor.
    std::vector<float> interleaved(int from, int to) const {
        std::vector<float> out;
        for (int i = from; i < to; ++i) out.insert(out.end(), {left[i], right[i]});
        return out;
    }
};

// Appended in three pieces of different sizes, 500 frames of silence after the second.
void fill(CaptureFile& file, const Stereo& sound) {
    // Pieces of 300, 1 and 699 frames that join without overlap, the silence falling between
    // frames 300 and 301 of the sound.
    for (auto [from, to] : {std::pair{0, 300}, {300, 301}, {301, 1000}}) {
        const std::vector<float> piece = sound.interleaved(from, to);
        // The length is in frames, not floats: the first piece is 600 floats but counts as 300. A
        // failed ASSERT returns from this helper and not from the test that called it.
        ASSERT_TRUE(file.append(piece.data(), static_cast<std::size_t>(to - from)));
        if (to == 301) ASSERT_TRUE(file.appendSilence(500));
    }
}

// What the frames are once the silence is in place.
float expectedAt(const std::vector<float>& side, std::size_t frame) {
    // Frame 300 is the last one before the silence, 301 to 800 are zero, and 801 maps back to
    // side[301]. The highest valid frame for a 1000-frame sound is 1499, which gives side[999].
    if (frame < 301) return side[frame];
    if (frame < 801) return 0.0f;
    return side[frame - 500];
}

TEST(CaptureFile, ReadsBackWhatWasAppendedWithTheSilenceInPlace) {
    const Stereo sound(1000);
    CaptureFile file(2);
    fill(file, sound);
    EXPECT_EQ(file.frames(), 1500);
    std::vector<float> back;
    // Frames 250 to 949 cross both edges of the silence: 51 frames of sound, 500 of zeros, then
    // 149 from side[301] on.
    ASSERT_TRUE(file.read(250, 700, back));
    ASSERT_EQ(back.size(), 1400u);
    for (std::size_t i = 0; i < 700; ++i) {
        ASSERT_EQ(back[2 * i], expectedAt(sound.left, 250 + i)) << i;
        ASSERT_EQ(back[2 * i + 1], expectedAt(sound.right, 250 + i)) << i;
    }
    // Just 100 frames remain from 1400, so a read past the end succeeds with less, and `back` must
    // shrink from its earlier 1400 floats.
    ASSERT_TRUE(file.read(1400, 700, back));
    EXPECT_EQ(back.size(), 200u);  // what is left
}

TEST(CaptureFile, LivesInTheCacheFolderAndGoesWithTheObject) {
    // Declared outside the inner block because the path is needed after the object is gone.
    QString path;
    {
        CaptureFile file(1);
        path = file.path();
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(path));
}

// What a crashed run left behind goes; a recording under way (written a
// moment ago) and other files stay.
TEST(CaptureFile, LeftOverRecordingFilesAreSweptAndFreshOnesKept) {
    // Supplies both the recording under way and the folder in which the two older files are
    // planted.
    CaptureFile fresh(1);
    const QString folder = QFileInfo(fresh.path()).absolutePath();
    const QString left = folder + "/recording-old123.f32";
    const QString other = folder + "/keep-me.f32";
    for (const QString& path : {left, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abcd");
        file.flush();  // a write on close would touch the file again
        // Both planted files get the same age of one hour, so it is the name that spares
        // keep-me.f32 and the age that spares `fresh`.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(removeLeftOverCaptureFiles(), 1);
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(fresh.path()));
    EXPECT_TRUE(QFile::exists(other));
    // This file lies in the cache folder and not in a QTemporaryDir, so the test has to clear it
    // away itself.
    QFile::remove(other);
}

TEST(CaptureFile, FloatWavDecodesToTheCapturedSamplesExactly) {
    const Stereo sound(1000);
    CaptureFile file(2);
    fill(file, sound);
    std::string error;
    const auto wav = floatWavFromCapture(file, 44100, error);
    ASSERT_TRUE(wav) << error;
    // A 44-byte header plus 1500 frames of two 4-byte floats, 12044 bytes in all.
    ASSERT_EQ(wav->size(), 44u + 1500 * 2 * 4);
    const auto decoded = engine::decodeAudio(wav->data(), wav->size(), 44100);
    ASSERT_EQ(decoded->numberOfChannels(), 2u);
    ASSERT_EQ(decoded->length(), 1500u);
    for (std::size_t i = 0; i < 1500; ++i) {
        // Compared for exact equality, so samples beyond 1.0, such as the sine's peak near frame
        // 157, must come through unclipped.
        ASSERT_EQ(decoded->getChannelData(0)[i], expectedAt(sound.left, i)) << i;
        ASSERT_EQ(decoded->getChannelData(1)[i], expectedAt(sound.right, i)) << i;
    }
}

TEST(CaptureFile, Pcm16WavIsTheHeaderThenEachFrameLeftThenRight) {
    QTemporaryDir folder;
    const Stereo sound(150000);  // more than one piece of the writer
    CaptureFile file(2);
    const std::vector<float> all = sound.interleaved(0, 150000);
    ASSERT_TRUE(file.append(all.data(), 150000));
    const QString path = folder.filePath("take.wav");
    QString error;
    std::vector<double> progress;
    // The comma expression records the fraction and then yields true, which lets the writing go
    // on.
    ASSERT_TRUE(writePcm16WavFile(file, 48000, path, [&](double f) { return progress.push_back(f), true; }, error))
        << error.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    ByteBuffer expected = pcm16WavHeader(150000, 2, 48000);
    for (const float x : all) {
        // Going through an unsigned type keeps the two's complement bits for the split into low
        // byte first, then high: -2 becomes 0xFFFE and is stored as FE FF.
        const auto v = static_cast<std::uint16_t>(pcm16FromSample(x));
        expected.insert(expected.end(), {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)});
    }
    // Must come before std::equal, which reads as many bytes from the file as `expected` holds.
    ASSERT_EQ(static_cast<std::size_t>(bytes.size()), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const unsigned char*>(bytes.data())));
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LT(progress.back(), 1.0);
}

TEST(CaptureFile, StoppedWritingLeavesTheEarlierFileAsItWas) {
    QTemporaryDir folder;
    const QString path = folder.filePath("take.wav");
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    CaptureFile file(2);
    // Long enough for the callback to be asked twice; it agrees the first time and stops the
    // writer the second.
    ASSERT_TRUE(file.appendSilence(200000));
    int asked = 0;
    QString error;
    EXPECT_FALSE(writePcm16WavFile(file, 48000, path, [&](double) { return ++asked < 2; }, error));
    // A stop asked for by the caller returns false like a failure, but leaves the error text
    // empty.
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);  // no half-written file left beside it
}

TEST(CaptureFile, GapNoticeGivesTheSecondsWithTwoDecimals) {
    EXPECT_EQ(recordingGapNotice(0.42), "The recording lost 0.42 s while the program was busy");
    EXPECT_EQ(recordingGapNotice(12.3456), "The recording lost 12.35 s while the program was busy");
    // Rounding to two decimals would give 0.00 here, so a tiny gap is shown as 0.01 instead.
    EXPECT_EQ(recordingGapNotice(0.0027), "The recording lost 0.01 s while the program was busy");
}

}  // namespace
}  // namespace norv::test
