#pragma once

// The set-up every test of the class library runs in: the headless backend
// installed and an application object made, both gone at the end.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/Components.h"
#include "platform/Backend.h"
#include "platform/headless/HeadlessBackend.h"

namespace components_test {

class ComponentsTest : public ::testing::Test {
protected:
    ComponentsTest() : m_use(m_backend) { m_application = std::make_unique<TApplication>(); }
    ~ComponentsTest() override { m_application.reset(); }

    platform::HeadlessWindows& ws() { return m_backend.windows(); }
    platform::HeadlessSystem& sys() { return m_backend.system(); }
    platform::CallLog& log() { return m_backend.log(); }
    platform::VirtualClock& clock() { return m_backend.clock(); }

    // Handles what is queued through the application's loop.
    void Pump() { Application->ProcessMessages(); }
    // Moves the virtual clock on, handling messages as timers come due.
    void RunFor(std::uint64_t ms) {
        ws().runFor(ms, [] { Application->ProcessMessages(); });
    }

private:
    platform::HeadlessBackend m_backend;
    platform::ScopedBackend m_use;
    std::unique_ptr<TApplication> m_application;
};

}  // namespace components_test
