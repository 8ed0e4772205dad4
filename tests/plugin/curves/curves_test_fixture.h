// A host with the plug-in attached and the suites held, for calling the
// fitting code directly; every test must give back every handle and block.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "curves/binomial_table.h"
#include "plugin_host_fixture.h"

namespace contorneum {

class CurvesTest : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    Start();
    suites_ = std::make_unique<AcquiredSuites>(host().basicSuite());
    ASSERT_EQ(suites_->error(), kNoError);
    baseHandles_ = host().memory().LiveHandleCount();
    baseBlocks_ = host().memory().LiveBlockCount();
    ASSERT_EQ(binomial_.Build(), kNoError);
  }

  void TearDown() override {
    binomial_.Reset();
    EXPECT_EQ(host().memory().LiveHandleCount(), baseHandles_) << "every handle the test made is released";
    EXPECT_EQ(host().memory().LiveBlockCount(), baseBlocks_) << "every block the test took is freed";
    suites_.reset();
    PluginHostTest::TearDown();
  }

  const BinomialTable& binomial() const { return binomial_; }

 private:
  std::unique_ptr<AcquiredSuites> suites_;
  BinomialTable binomial_;
  size_t baseHandles_ = 0;
  size_t baseBlocks_ = 0;
};

}  // namespace contorneum
