#pragma once

// What TShockwaveFlash plays movies with: by default the SWF engine's
// player (engine::Player). Tests may put a scripted stand-in in its place
// through TFlashEngine::Factory, for the few situations a real movie
// cannot produce.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TFlashEngine {
public:
    virtual ~TFlashEngine() = default;

    // Loads a movie; a file that cannot be read or played becomes an empty
    // movie that is fully loaded and not playing (LoadError says why).
    virtual void LoadMovie(const std::string& Path) = 0;
    virtual std::string LoadError() const = 0;

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Forward() = 0;
    virtual void Rewind() = 0;
    virtual int CurrentFrame() const = 0;
    virtual int TotalFrames() const = 0;
    virtual int ReadyState() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual void SetLoop(bool Value) = 0;
    virtual void SetBackgroundColor(int Value) = 0;
    virtual void SetBGColor(const std::string& Value) = 0;
    // The colour behind the movie, 0xRRGGBB.
    virtual std::uint32_t BackgroundColor() const = 0;

    // The frame clock: runs the frames due after so many milliseconds;
    // returns how many ran.
    virtual int Advance(int Milliseconds) = 0;
    virtual double FrameRate() const = 0;
    // The stage in pixels; 0 x 0 before a movie is loaded or for an
    // empty one.
    virtual int StageWidth() const = 0;
    virtual int StageHeight() const = 0;

    // Draws the current frame at Width x Height pixels, the stage fitted
    // into them; the pixels (0x00RRGGBB, rows top-down, Width to a row)
    // stay valid until the next call. Null when the engine cannot draw,
    // and the host shows the background colour instead.
    virtual const std::uint32_t* Render(int Width, int Height) { return nullptr; }
    // Brings the picture of Render up to date at that size; true when its
    // pixels changed (always, for an engine that cannot tell).
    virtual bool Redraw(int Width, int Height) { return true; }

    // What the movie uses that the engine cannot play, in the order first
    // met: "video VideoFrame (120 times)". The list only grows while a
    // movie plays, so an entry keeps its index.
    virtual std::size_t UnsupportedCount() const { return 0; }
    virtual std::string Unsupported(std::size_t Index) const { return {}; }

    // The movie's sound, 44.1 kHz 16-bit stereo: MixAudio writes Frames
    // frames and moves the sounds on by as much. AudioIdle: nothing sounds.
    static constexpr int kAudioRate = 44100;
    virtual void MixAudio(std::int16_t* Out, std::size_t Frames) { std::fill(Out, Out + Frames * 2, std::int16_t(0)); }
    virtual bool AudioIdle() const { return true; }

    // Reads a movie file for the engine; none when it cannot be read. When
    // not set, the engine reads the file system itself. The headless
    // backend's programs set it to their simulated files.
    using TFileReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& Path)>;
    static TFileReader FileReader;

    // Makes the engine of each new player; when not set, the SWF engine's.
    using TFactory = std::function<std::unique_ptr<TFlashEngine>()>;
    static TFactory Factory;
    static std::unique_ptr<TFlashEngine> Make();
};

// The SWF engine's player behind the interface.
std::unique_ptr<TFlashEngine> MakeSwfEngine();
