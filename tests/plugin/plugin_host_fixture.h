// A host with the plug-in attached in process, for tests that drive the
// plug-in through its messages and the real host suites.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "application/host.h"
#include "application/host_test_controls.h"
#include "dispatch/plugin_main.h"
#include "frame/suite_table.h"

namespace contorneum {

class PluginHostTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateHost({}); }

  void TearDown() override {
    if (started_) (void)host_->Shutdown();
    controls_.reset();
    host_.reset();
  }

  void CreateHost(host::HostOptions options) {
    controls_.reset();
    host_.reset();
    host_ = std::make_unique<host::Host>(std::move(options));
    controls_ = std::make_unique<host::HostTestControls>(*host_);
    const host::Status attached = host_->AttachInProcess(PluginMain, CONTORNEUM_PLUGIN_MODULE_PATH);
    ASSERT_TRUE(attached.ok()) << attached.message();
  }

  void Start() {
    ASSERT_EQ(host_->Startup(), kNoError);
    started_ = true;
  }

  ErrorCode Stop() {
    started_ = false;
    return host_->Shutdown();
  }

  host::Host& host() { return *host_; }
  // Faults, the user's answers and recorders of host().
  host::HostTestControls& controls() { return *controls_; }

  // The last dialog's one-line form, or "" when none was shown.
  std::string LastDialogLine() {
    const auto& dialogs = host_->recordedDialogs().dialogs();
    return dialogs.empty() ? std::string() : dialogs.back().line;
  }

 private:
  std::unique_ptr<host::Host> host_;
  std::unique_ptr<host::HostTestControls> controls_;
  bool started_ = false;
};

// Holds the suites for code called directly rather than through a message.
class AcquiredSuites {
 public:
  explicit AcquiredSuites(const BasicSuite* basic) : basic_(basic), error_(AcquireSuites(basic)) {}
  ~AcquiredSuites() { (void)ReleaseSuites(basic_); }
  AcquiredSuites(const AcquiredSuites&) = delete;
  AcquiredSuites& operator=(const AcquiredSuites&) = delete;

  ErrorCode error() const { return error_; }

 private:
  const BasicSuite* basic_;
  ErrorCode error_;
};

}  // namespace contorneum
