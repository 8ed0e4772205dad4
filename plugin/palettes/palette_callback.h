// What a palette procedure does around its work when the toolkit calls it,
// possibly outside any message: take the suites (the palette already holds
// them, so this only moves the nesting count) and the application context,
// and give both back when it returns.
#pragma once

#include "frame/host_suites.h"
#include "frame/plugin_globals.h"
#include "frame/suite_table.h"

namespace contorneum {

class PaletteCallbackScope {
 public:
  PaletteCallbackScope() {
    if (gGlobals == nullptr || gGlobals->basicServices == nullptr) return;
    basic_ = gGlobals->basicServices;
    error_ = AcquireSuites(basic_);
    if (error_ == kNoError && suites::Context() != nullptr) {
      if (suites::Context()->PushAppContext(gPluginRef, &context_) != kNoError) context_ = nullptr;
    }
  }
  ~PaletteCallbackScope() {
    if (basic_ == nullptr) return;
    if (context_ != nullptr) (void)suites::Context()->PopAppContext(context_);
    (void)ReleaseSuites(basic_);
  }
  PaletteCallbackScope(const PaletteCallbackScope&) = delete;
  PaletteCallbackScope& operator=(const PaletteCallbackScope&) = delete;

  // Whether the procedure may call the host: the plug-in is started and every
  // suite is held.
  bool ok() const { return basic_ != nullptr && error_ == kNoError; }

 private:
  const BasicSuite* basic_ = nullptr;
  ErrorCode error_ = kNoError;
  AppContextRef context_ = nullptr;
};

}  // namespace contorneum
