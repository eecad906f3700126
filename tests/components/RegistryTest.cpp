/*
 * Checks TRegistry against the fake registry behind the fixture's sys(): opening keys by absolute,
 * relative or root-anchored paths, reading a four-byte integer and refusing values of another type
 * or size, and closing the native handle when the object is destroyed. Every test starts from one
 * DWORD of 1 written under HKEY_CURRENT_USER by the fixture constructor, so any key or value not
 * written there is absent.
 */
#include <gtest/gtest.h>

#include "Fixture.h"

namespace components_test {
namespace {

using namespace platform::win;

class RegistryTest : public ComponentsTest {
protected:
    // The only value the fixture writes; nothing is written under HKEY_LOCAL_MACHINE, which the
    // missing-key test relies on.
    RegistryTest() { sys().setRegistryDword(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveUsePassword", 1); }
};

TEST_F(RegistryTest, OpensAnExistingKeyAndReadsAFourByteInteger) {
    TRegistry reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("Control Panel\\Desktop", false));
    EXPECT_EQ(reg.CurrentPath(), "Control Panel\\Desktop");
    EXPECT_TRUE(reg.ValueExists("ScreenSaveUsePassword"));
    EXPECT_FALSE(reg.ValueExists("Missing"));
    EXPECT_EQ(reg.ReadInteger("ScreenSaveUsePassword"), 1);
    EXPECT_TRUE(reg.ReadBool("ScreenSaveUsePassword"));
    reg.CloseKey();
    // After CloseKey there is no current key, so even the seeded value is not found.
    EXPECT_FALSE(reg.ValueExists("ScreenSaveUsePassword"));
}

TEST_F(RegistryTest, MissingKeysAreNotMade) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("Control Panel\\Nowhere", false));
    // Passing true still opens nothing and makes no key, as the KeyExists check below confirms.
    EXPECT_FALSE(reg.OpenKey("Control Panel\\Nowhere", true));
    EXPECT_FALSE(reg.KeyExists("Control Panel\\Nowhere"));
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKey("Control Panel\\Desktop"));
    // Relative to the key open, or from the root with a leading "\".
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("Control Panel"));
    ASSERT_TRUE(reg.OpenKey("Desktop"));
    EXPECT_EQ(reg.CurrentPath(), "Control Panel\\Desktop");
    ASSERT_TRUE(reg.OpenKey("\\Control Panel"));
    EXPECT_EQ(reg.CurrentPath(), "Control Panel");
}

TEST_F(RegistryTest, ReadIntegerRaisesForAValueOfAnotherKindOrSize) {
    const char* key = "Control Panel\\Desktop";
    sys().setRegistryString(HKEY_CURRENT_USER, key, "Text", "1");
    sys().setRegistryValue(HKEY_CURRENT_USER, key, "Wide", {REG_BINARY, {1, 0, 0, 0, 0, 0, 0, 0}});
    // Four bytes of REG_BINARY still raise, so ReadInteger checks the type as well as the size;
    // the five-byte REG_DWORD raises for its size alone.
    sys().setRegistryValue(HKEY_CURRENT_USER, key, "Bytes", {REG_BINARY, {1, 0, 0, 0}});
    sys().setRegistryValue(HKEY_CURRENT_USER, key, "Long", {REG_DWORD, {1, 0, 0, 0, 0}});
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key));
    for (const char* name : {"Text", "Wide", "Bytes", "Long", "Missing"}) {
        EXPECT_THROW(reg.ReadInteger(name), ERegistryException) << name;
    }
    try {
        reg.ReadInteger("Bytes");
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'Bytes'");
    }
    // The string value that ReadInteger refused can still be read as text.
    EXPECT_EQ(reg.ReadString("Text"), "1");
}

TEST_F(RegistryTest, KeysAreClosedWhenTheObjectGoes) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Control Panel\\Desktop"));
        // The fake registry counts open native handles; leaving the block must bring the count
        // back to zero.
        EXPECT_EQ(sys().registry().openHandles(), 1u);
    }
    EXPECT_EQ(sys().registry().openHandles(), 0u);
}

}  // namespace
}  // namespace components_test
