// The module frame, tested through LoadLibrary as the host loads a module.
#include <gtest/gtest.h>
#include "gauge.h"

TEST(Frame, ExportsLinkageAndImportTable)
{
    HMODULE module = LoadLibraryA("fixture_forwarding.gau");
    ASSERT_NE(module, nullptr);
    auto *linkage = reinterpret_cast<MODULE_LINKAGE *>(GetProcAddress(module, "Linkage"));
    ASSERT_NE(linkage, nullptr);
    EXPECT_EQ(linkage->module_id, MODULE_ID);
    EXPECT_STREQ(linkage->gauge_table[0]->gauge_name, "fixture_forwarding");
    EXPECT_EQ(linkage->gauge_table[1], nullptr);
    FreeLibrary(module);
}
