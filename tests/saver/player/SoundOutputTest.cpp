// The movie's sound reaches the machine's sound device, a little ahead of
// what plays; a machine without one plays the movie silent and says so
// once; a silent movie never opens the device.

#include <gtest/gtest.h>

#include <cmath>

#include "saver/player/ShockwaveFlash.h"
#include "tests/engine/support/SwfWriter.h"
#include "tests/saver/SaverTestSupport.h"

namespace saver_test {
namespace {

using engine::test::SwfWriter;

// A movie that starts a 440 Hz tone of `seconds` (uncompressed, 44.1 kHz
// mono) in its first frame and stops there.
std::string toneMovie(double seconds) {
    SwfWriter swf;
    swf.frameRate(12);
    const std::uint32_t frames = std::uint32_t(seconds * 44100);
    std::vector<std::uint8_t> sound = {1, 0, 0x3E};  // id 1: uncompressed, 44 kHz, 16-bit, mono
    for (int i = 0; i < 4; ++i) sound.push_back(std::uint8_t(frames >> (8 * i)));
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto s = std::int16_t(std::lround(12000 * std::sin(2 * M_PI * 440 * i / 44100.0)));
        sound.push_back(std::uint8_t(s & 0xFF));
        sound.push_back(std::uint8_t((s >> 8) & 0xFF));
    }
    swf.defineRaw(14, sound);
    swf.root().tag(15, {1, 0, 0}).stop().showFrame();
    const auto bytes = swf.bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::string silentMovie() {
    SwfWriter swf;
    swf.root().place(1, swf.defineRectangle(20, 20, 0xFF0000)).showFrame().showFrame();
    const auto bytes = swf.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// The share of a frequency's power in the left channel of a stretch.
double share(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t to, double hz) {
    const double k = 2 * std::cos(2 * M_PI * hz / 44100);
    double s1 = 0, s2 = 0, energy = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double x = stereo[2 * i];
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += x * x;
    }
    return energy > 0 ? (s1 * s1 + s2 * s2 - k * s1 * s2) / (energy * double(to - from) / 2) : 0;
}

class SoundOutput : public SaverTest {
protected:
    SoundOutput() {
        TShockwaveFlash::SoundObserver = [this](TShockwaveFlash* sender, const std::string& note) {
            notes.push_back(sender->Name() + " " + note);
        };
    }
    ~SoundOutput() override { TShockwaveFlash::SoundObserver = nullptr; }

    void play(const std::string& file) {
        writeIni("[config]\r\nskip=0\r\nplayfile=C:\\movies\\" + file + "\r\n");
        start("/s");
        show();
        pump();
    }

    std::vector<std::string> notes;
};

TEST_F(SoundOutput, TheMovieIsHeardAheadOfTimeAndInTune) {
    sys().addFile("C:\\movies\\tone.swf", toneMovie(3));
    play("tone.swf");
    runFor(1000);
    const auto& sound = sys().sound();
    EXPECT_TRUE(sound.open);
    EXPECT_EQ(sound.rate, 44100u);
    // What played, plus a lead of a tenth of a second and a tick or so.
    EXPECT_GE(sound.written, 44100u * 1000 / 1000);
    EXPECT_LE(sound.written, 44100u * 1300 / 1000);
    EXPECT_GT(share(sound.recorded, 4410, 40000, 440), 0.9);
    EXPECT_TRUE(notes.empty());
    // The tone ends: the device is no longer fed, and it stays quiet.
    runFor(4000);
    const std::size_t after = sys().sound().written;
    EXPECT_LE(after, 44100u * 3 + 44100u / 2);
    runFor(2000);
    EXPECT_EQ(sys().sound().written, after);
}

TEST_F(SoundOutput, WithoutADeviceTheMoviePlaysSilentAndSaysSoOnce) {
    sys().setSoundDevice(false);
    sys().addFile("C:\\movies\\tone.swf", toneMovie(1));
    play("tone.swf");
    runFor(2000);
    EXPECT_EQ(notes, std::vector<std::string>{"Flash1 no sound: no sound device"});
    EXPECT_GT(form().Flash1->FramesPainted(), 0);
    EXPECT_EQ(sys().sound().written, 0u);
}

TEST_F(SoundOutput, ASilentMovieNeverOpensTheDeviceAndANewMovieCutsTheOld) {
    sys().addFile("C:\\movies\\quiet.swf", silentMovie());
    sys().addFile("C:\\movies\\tone.swf", toneMovie(3));
    play("quiet.swf");
    runFor(1000);
    EXPECT_EQ(sys().sound().rate, 0u);
    form().Flash1->SetMovie("C:\\movies\\tone.swf");
    runFor(500);
    EXPECT_TRUE(sys().sound().open);
    EXPECT_EQ(sys().sound().resets, 0);
    form().Flash1->SetMovie("C:\\movies\\quiet.swf");
    EXPECT_EQ(sys().sound().resets, 1);
}

}  // namespace
}  // namespace saver_test
