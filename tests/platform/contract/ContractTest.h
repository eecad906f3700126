#pragma once

// The fixture of the contract cases: a new harness, and its sandbox folder,
// for every test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/contract/ContractHarness.h"

namespace platform::contract {

class ContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_harness = makeContractHarness();
        m_sandbox = m_harness->sandbox();
    }
    void TearDown() override { m_harness.reset(); }

    ContractHarness& harness() { return *m_harness; }
    System& sys() { return m_harness->system(); }
    // A path inside this test's sandbox folder.
    std::string at(const std::string& name) const { return m_sandbox + "\\" + name; }
    const std::string& sandbox() const { return m_sandbox; }

private:
    std::unique_ptr<ContractHarness> m_harness;
    std::string m_sandbox;
};

// The lines of a profile file by meaning: blank lines dropped, blanks around
// the line and around the "=" of an entry removed. Wine writes files in
// this normal form; Windows keeps the bytes it did not change.
std::vector<std::string> meaningfulLines(const std::string& text);

}  // namespace platform::contract
