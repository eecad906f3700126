#pragma once

// TShockwaveFlash: the Flash player control of the saver's form, a child
// window that plays a movie through TFlashEngine (the SWF engine).
//
// The control keeps the surface the form was written against: Movie,
// Loop, BackgroundColor, BGColor, TotalFrames, ReadyState, Play, Forward,
// Rewind, CurrentFrame, IsPlaying, and the host verb OLEIVERB_SHOW. Its
// stored design (scale, quality, window mode, menu, start playing) is kept
// as given.
//
// The frame clock is a timer of the control's own window at the movie's
// frame rate; each tick advances the engine by the milliseconds that
// really passed and repaints. The picture is the engine's frame, the stage
// scaled to fit the control whole ("ShowAll") and centred, the rest left in
// the colour of the panel behind it.
//
// What a movie uses that the engine cannot play is told to
// UnsupportedObserver (the debug log), each entry once per movie: those
// met in the first seconds once the movie has played that long, later
// ones as they come, and the rest when the movie is left for the next.
//
// The movie's sound goes to the machine's sound device, fed from the
// frame clock a little ahead of what plays; it stops when the movie is
// replaced or the control's window goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/Controls.h"
#include "platform/WaveOut.h"
#include "saver/player/FlashEngine.h"

constexpr int OLEIVERB_SHOW = -1;

class TShockwaveFlash : public TCustomControl {
public:
    explicit TShockwaveFlash(TComponent* AOwner);
    ~TShockwaveFlash() override;

    // Setting the path loads the movie (UTF-8 here; the control's own
    // interface takes UTF-16).
    const std::string& Movie() const { return FMovie; }
    void SetMovie(const std::string& Value);
    bool Loop() const { return FLoop; }
    void SetLoop(bool Value);
    int BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(int Value);
    const std::string& BGColor() const { return FBGColor; }
    void SetBGColor(const std::string& Value);
    int TotalFrames() const;
    int ReadyState() const;

    void Play();
    void Stop();
    void Forward();
    void Rewind();
    int CurrentFrame() const;
    bool IsPlaying() const;

    // The host's verb: OLEIVERB_SHOW shows the player at its current bounds.
    void DoObjectVerb(int Verb);

    // Stored design.
    const std::string& ScaleMode() const { return FScaleMode; }
    void SetScaleMode(const std::string& Value) { FScaleMode = Value; }
    const std::string& Quality() const { return FQuality; }
    void SetQuality(const std::string& Value) { FQuality = Value; }
    const std::string& WMode() const { return FWMode; }
    void SetWMode(const std::string& Value) { FWMode = Value; }
    bool Menu() const { return FMenu; }
    void SetMenu(bool Value) { FMenu = Value; }
    // Start playing once a movie is loaded.
    bool Playing() const { return FPlaying; }
    void SetPlaying(bool Value) { FPlaying = Value; }

    // What the control shows: the stage rectangle in its client area
    // (empty without a movie) and how many frames it has painted.
    TRect StageRect();
    int FramesPainted() const { return FFramesPainted; }
    TFlashEngine& Engine() { return *FEngine; }
    void Paint() override;

    // Told of every call the form makes on a player, as "Name" or
    // "Name=value" (for tests and the debug log).
    using TCallObserver = std::function<void(TShockwaveFlash* Sender, const std::string& Call)>;
    static TCallObserver CallObserver;
    // Told of each entry of what the movie cannot play ("video VideoFrame
    // (120 times)"), once per movie, while Movie() is still that movie.
    using TUnsupportedObserver = std::function<void(TShockwaveFlash* Sender, const std::string& Entry)>;
    static TUnsupportedObserver UnsupportedObserver;
    // Told once per control when the movie makes a sound and the machine
    // has no sound device ("no sound: ..."); the movie plays on silent.
    using TSoundObserver = std::function<void(TShockwaveFlash* Sender, const std::string& Note)>;
    static TSoundObserver SoundObserver;
    // Played time after which the entries met so far are told.
    static constexpr std::uint32_t kUnsupportedAfterMs = 3000;

    static constexpr std::uintptr_t kFrameTimer = 1;

protected:
    void WndProc(TMessage& Message) override;
    void InitializeWnd() override;
    void DestroyingWnd() override;

private:
    void Note(const std::string& Call);
    void StartClock();
    void StopClock();
    void Tick();
    void TellUnsupported();
    // Keeps the sound device about a tenth of a second ahead of the next
    // tick with the movie's mix; never waits for the device.
    void FeedSound();

    std::unique_ptr<TFlashEngine> FEngine;
    std::string FMovie;
    bool FLoaded = false;
    bool FLoop = true;
    int FBackgroundColor = -1;
    std::string FBGColor;
    std::string FScaleMode = "ShowAll";
    std::string FQuality = "High";
    std::string FWMode = "Window";
    bool FMenu = true;
    bool FPlaying = true;
    bool FClockRunning = false;
    std::uint32_t FLastTick = 0;
    int FFramesPainted = 0;
    std::uint32_t FPlayedMs = 0;
    std::size_t FUnsupportedTold = 0;
    int FTickMs = 0;
    std::unique_ptr<platform::WaveOut> FWaveOut;
    bool FSoundTried = false;
    std::vector<std::int16_t> FSoundBuffer;
};
