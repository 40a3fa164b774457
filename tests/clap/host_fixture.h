// The fixture of the tests that make instances of the plug-in: its library
// loaded, a test host, and no rule of the host broken when a test ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/clap/clap_library.h"
#include "hosts/clap/instance.h"
#include "hosts/clap/test_host.h"

namespace claptest {

struct HostFixture : ::testing::Test {
    ClapLibrary library{pluginPath()};
    TestHost host;
    void SetUp() override { ASSERT_TRUE(library.ok()) << library.error(); }
    void TearDown() override { EXPECT_EQ(host.violations(), std::vector<std::string>{}); }
};

}  // namespace claptest
