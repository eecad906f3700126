// Sound output: a device queues what is written and drops it on reset;
// a machine without one says why.

#include <cstdint>
#include <vector>

#include "tests/platform/contract/ContractTest.h"

namespace platform::contract {
namespace {

using SoundContract = ContractTest;

TEST_F(SoundContract, ADeviceQueuesWhatIsWrittenOrThereIsNoneWithAReason) {
    std::string error;
    auto out = sys().openWaveOut(44100, error);
    if (!out) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(out->pendingFrames(), 0u);
    const std::vector<std::int16_t> silence(2 * 4410);
    EXPECT_TRUE(out->write(silence.data(), 4410));
    EXPECT_LE(out->pendingFrames(), 4410u);
    out->reset();
    EXPECT_EQ(out->pendingFrames(), 0u);
}

}  // namespace
}  // namespace platform::contract
