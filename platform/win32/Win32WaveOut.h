#pragma once

// The wave-out device of Windows: a ring of prepared buffers written
// without waiting, polled for the ones the device has played. No
// callback: nothing runs on the device's thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/WaveOut.h"

namespace platform {

std::unique_ptr<WaveOut> openWin32WaveOut(std::uint32_t rate, std::string& error);

}  // namespace platform
