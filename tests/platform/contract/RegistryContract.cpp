// Registry reads: opening without creating, missing keys and values, and
// the bytes of DWORD and string values.

#include <cctype>
#include <string>

#include "tests/platform/contract/ContractTest.h"

namespace platform::contract {
namespace {

class RegistryContract : public ContractTest {
protected:
    // The base SetUp runs first so that the harness exists before its registry key is requested.
    void SetUp() override {
        ContractTest::SetUp();
        m_key = harness().registrySandbox();
    }
    const std::string& key() const { return m_key; }

private:
    std::string m_key;
};

// The key is opened twice. The second failure shows that the first open did not create the key as
// a side effect.
TEST_F(RegistryContract, MissingKeyDoesNotOpenAndIsNotCreated) {
    EXPECT_FALSE(sys().openKey(win::HKEY_CURRENT_USER, key() + "\\Missing"));
    EXPECT_FALSE(sys().openKey(win::HKEY_CURRENT_USER, key() + "\\Missing")) << "the first open created nothing";
}

TEST_F(RegistryContract, MissingValueOfAnExistingKey) {
    const auto handle = sys().openKey(win::HKEY_CURRENT_USER, key());
    ASSERT_TRUE(handle);
    // A missing value gives an empty optional, while the key itself opens.
    EXPECT_FALSE(sys().queryValue(*handle, "ScreenSaveUsePassword"));
    sys().closeKey(*handle);
}

TEST_F(RegistryContract, DwordAndStringValuesWithNamesInAnyCase) {
    // Values are set through the harness and read back through the System as their raw bytes,
    // unchanged.
    harness().setRegistryValue(key(), "ScreenSaveUsePassword", {win::REG_DWORD, {0x78, 0x56, 0x34, 0x12}});
    harness().setRegistryValue(key(), "Title", {win::REG_SZ, {'h', 'i', 0}});

    const auto handle = sys().openKey(win::HKEY_CURRENT_USER, key());
    ASSERT_TRUE(handle);
    const auto dword = sys().queryValue(*handle, "screensaveusepassword");
    ASSERT_TRUE(dword);
    EXPECT_EQ(dword->type, win::REG_DWORD);
    EXPECT_EQ(dword->data, (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12}));

    const auto text = sys().queryValue(*handle, "TITLE");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, win::REG_SZ);
    EXPECT_EQ(text->data, (std::vector<std::uint8_t>{'h', 'i', 0})) << "stored with its terminating zero";
    sys().closeKey(*handle);

    std::string upper = key();
    // The character is cast to unsigned char because toupper on a negative char value is
    // undefined.
    for (char& c : upper) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    const auto again = sys().openKey(win::HKEY_CURRENT_USER, upper);
    ASSERT_TRUE(again) << "key paths ignore case";
    sys().closeKey(*again);
}

}  // namespace
}  // namespace platform::contract
