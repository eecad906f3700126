// The contract cases run against the simulated System.

#include <memory>

#include "platform/headless/CallLog.h"
#include "platform/headless/HeadlessSystem.h"
#include "platform/headless/VirtualClock.h"
#include "tests/platform/contract/ContractHarness.h"

namespace platform::contract {
namespace {

// Each harness owns its own simulated System. The sandbox folder and registry key vanish with it,
// so fixed names cannot clash between tests.
class HeadlessContractHarness : public ContractHarness {
public:
    System& system() override { return m_system; }

    // This always returns "C:\\sandbox". The path is free because each test gets a new harness,
    // and therefore a new simulated System.
    std::string sandbox() override {
        m_system.addFolder("C:\\sandbox");
        return "C:\\sandbox";
    }
    void makeFile(const std::string& path, const std::string& bytes, std::uint32_t attributes,
                  FileTime lastWriteTime) override {
        m_system.addFile(path, bytes, attributes, lastWriteTime);
    }
    void makeFolder(const std::string& path) override { m_system.addFolder(path); }
    std::optional<std::string> readFile(const std::string& path) override { return m_system.readFile(path); }
    // The headless System stands for Windows, so marking a folder read-only really refuses writes
    // there. This is why refusesWritesToFolders() reports true.
    void makeFolderUnwritable(const std::string& path) override { m_system.setFolderReadOnly(path); }

    std::string registrySandbox() override {
        m_system.registry().addKey(win::HKEY_CURRENT_USER, "Software\\Contract");
        return "Software\\Contract";
    }
    void setRegistryValue(const std::string& key, const std::string& name, const RegistryValue& value) override {
        m_system.setRegistryValue(win::HKEY_CURRENT_USER, key, name, value);
    }

    // The headless System is checked against Windows behaviour, never against Wine's.
    bool underWine() const override { return false; }
    bool refusesWritesToFolders() const override { return true; }

private:
    // The clock and log are declared before m_system, so they are built before it receives
    // references to them. Moving them below it would hand it unconstructed objects.
    VirtualClock m_clock;
    CallLog m_log;
    HeadlessSystem m_system{m_clock, m_log};
};

}  // namespace

// This is the one definition the contract cases link against in the headless test program.
std::unique_ptr<ContractHarness> makeContractHarness() { return std::make_unique<HeadlessContractHarness>(); }

}  // namespace platform::contract
