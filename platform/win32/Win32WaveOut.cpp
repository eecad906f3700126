/*
 * Plays 16-bit stereo PCM through the wave mapper: openWin32WaveOut opens the device and wraps it
 * in Win32WaveOut, which keeps sixteen prepared buffers. write() copies frames into the buffers
 * whose WHDR_DONE flag is set and queues them. The device sets the flag again once a buffer has
 * played, and pendingFrames() adds up the buffers still queued.
 */
#include "platform/win32/Win32WaveOut.h"

#include "platform/win32/WindowsApi.h"

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Sixteen buffers of 1,024 frames: about 370 ms of queue at 44.1 kHz,
// handed to the device in slices of 23 ms.
constexpr std::size_t kBuffers = 16;
constexpr std::size_t kBufferFrames = 1024;

class Win32WaveOut final : public WaveOut {
public:
    // Each header is prepared once for the object's whole life; setting WHDR_DONE makes write()
    // and pendingFrames() treat the fresh buffer as free.
    explicit Win32WaveOut(HWAVEOUT device) : m_device(device) {
        for (auto& buffer : m_buffers) {
            buffer.samples.resize(kBufferFrames * 2);
            buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.samples.data());
            buffer.header.dwBufferLength = DWORD(kBufferFrames * 4);
            waveOutPrepareHeader(m_device, &buffer.header, sizeof buffer.header);
            buffer.header.dwFlags |= WHDR_DONE;  // free to fill
        }
    }

    // Reset comes first: it hands every queued buffer back as done, after which the headers can be
    // unprepared and the device closed.
    ~Win32WaveOut() override {
        waveOutReset(m_device);
        for (auto& buffer : m_buffers) {
            waveOutUnprepareHeader(m_device, &buffer.header, sizeof buffer.header);
        }
        waveOutClose(m_device);
    }

    std::size_t pendingFrames() override {
        std::size_t pending = 0;
        for (const auto& buffer : m_buffers) {
            if (!(buffer.header.dwFlags & WHDR_DONE)) {
                pending += buffer.header.dwBufferLength / 4;
            }
        }
        return pending;
    }

    // A frame is two samples, four bytes. 2,500 frames go out as slices of 1,024, 1,024 and 452,
    // each in its own buffer. With no free buffer it returns false, and the slices already queued
    // stay queued.
    bool write(const std::int16_t* samples, std::size_t frames) override {
        while (frames > 0) {
            Buffer* free = nullptr;
            for (std::size_t i = 0; i < kBuffers && !free; ++i) {
                Buffer& candidate = m_buffers[(m_next + i) % kBuffers];
                if (candidate.header.dwFlags & WHDR_DONE) {
                    free = &candidate;
                    // The next search starts after the chosen buffer, so buffers are queued in
                    // turn.
                    m_next = (m_next + i + 1) % kBuffers;
                }
            }
            if (!free) {
                return false;
            }
            const std::size_t slice = std::min(frames, kBufferFrames);
            std::memcpy(free->samples.data(), samples, slice * 4);
            free->header.dwBufferLength = DWORD(slice * 4);
            free->header.dwFlags &= ~DWORD(WHDR_DONE);
            if (waveOutWrite(m_device, &free->header, sizeof free->header) != MMSYSERR_NOERROR) {
                // Marked free again, so the buffer is reused and not counted by pendingFrames().
                free->header.dwFlags |= WHDR_DONE;
                return false;
            }
            samples += slice * 2;
            frames -= slice;
        }
        return true;
    }

    void reset() override { waveOutReset(m_device); }

private:
    struct Buffer {
        WAVEHDR header{};
        std::vector<std::int16_t> samples;
    };
    HWAVEOUT m_device;
    std::array<Buffer, kBuffers> m_buffers;
    std::size_t m_next = 0;
};

}  // namespace

std::unique_ptr<WaveOut> openWin32WaveOut(std::uint32_t rate, std::string& error) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    // Four bytes per frame: 44,100 Hz gives 176,400 bytes a second.
    format.nAvgBytesPerSec = rate * 4;
    HWAVEOUT device = nullptr;
    const MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
        error = "waveOutOpen failed with " + std::to_string(result) +
                (result == MMSYSERR_NODRIVER || result == MMSYSERR_BADDEVICEID ? " (no sound device)" : "");
        return nullptr;
    }
    return std::make_unique<Win32WaveOut>(device);
}

}  // namespace platform
