// The registry store: values under HKEY_LOCAL_MACHINE in an INI-format file of the program folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/win/Registry.h"
#include "tests/support/TempDir.h"

using namespace platform::win;

// Stores values through the registry calls, reads one back and compares the raw bytes of the
// store: the key path becomes a section name with HKEY_LOCAL_MACHINE in front. The first read
// comes before any write and has to find nothing.
TEST(Registry, StoresValuesUnderTheKeyPath) {
    testsupport::TempDir dir;
    std::string store = dir.Path() + "/registry.ini";
    EXPECT_FALSE(RegistryReadString("SOFTWARE\\VIDO_r_O", "RZSubServer", store));
    ASSERT_TRUE(RegistryWriteString("SOFTWARE\\VIDO_r_O", "RZSubServer", "http://10.1.1.1:7001", store));
    ASSERT_TRUE(RegistryWriteString("SOFTWARE\\VIDO_r_O", "YSSubServer", "http://10.1.1.2", store));
    // Differs from the first name only in case, so it replaces that value and keeps its spelling.
    ASSERT_TRUE(RegistryWriteString("SOFTWARE\\VIDO_r_O", "rzsubserver", "http://10.1.1.3", store));
    EXPECT_EQ(RegistryReadString("software\\vido_r_o", "RZSubServer", store).value_or(""), "http://10.1.1.3");
    std::ifstream in(store, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(),
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VIDO_r_O]\r\nRZSubServer=http://10.1.1.3\r\nYSSubServer=http://10.1.1.2\r\n");
}
