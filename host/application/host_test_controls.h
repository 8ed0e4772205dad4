// What a test controls and observes of a host beyond the services the
// plug-in and the users see: fault injection, the user's answers (the colour
// picker, the cancel button) and recorders (the picker's openings, cancel
// polls). The controls attach to a host when they are made
// and detach when they go; a host without them behaves as the command line's
// and the studio's do (the picker cancels, no fault, nothing recorded).
//
//   host::Host host;
//   host::HostTestControls controls(host);
//   controls.MakeSuiteMissing(kUndoSuiteName);
//   controls.SetColorPickerAnswer(PixelColor{0, 65535, 0, 0});
//
// The controls must not outlive their host.
#ifndef CONTORNEUM_HOST_APPLICATION_HOST_TEST_CONTROLS_H
#define CONTORNEUM_HOST_APPLICATION_HOST_TEST_CONTROLS_H

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "contorneum/colour_types.h"

namespace contorneum::host {

class Host;

class HostTestControls {
 public:
  // Attaches to host; std::logic_error when it has controls already.
  explicit HostTestControls(Host& host);
  HostTestControls(const HostTestControls&) = delete;
  HostTestControls& operator=(const HostTestControls&) = delete;
  ~HostTestControls();

  Host& host() const { return host_; }

  // --- Fault injection -------------------------------------------------------
  // AcquireSuite of name fails with kSuiteNotFoundError until restored.
  void MakeSuiteMissing(std::string_view name);
  void RestoreSuite(std::string_view name);
  // The nth allocation from now (blocks and handles) fails with
  // kOutOfMemoryError; with everyFromThen, every later one too.
  void FailAllocation(int64_t nth, bool everyFromThen = false);
  void ClearAllocationFault();
  // Puts of this key (under any prefix) are refused with kBadParameterError.
  void RefusePreferencePut(std::string key) { refusedPreferenceKeys_.insert(std::move(key)); }
  void ClearPreferenceRefusals() { refusedPreferenceKeys_.clear(); }
  bool PreferencePutRefused(std::string_view key) const { return refusedPreferenceKeys_.contains(key); }
  // AddMenuGroup succeeds but gives back a null group.
  void SetMenuGroupsRefused(bool refused) { menuGroupsRefused_ = refused; }
  bool menuGroupsRefused() const { return menuGroupsRefused_; }

  // --- The user's answers -----------------------------------------------------
  // The colour picker answers this colour, or cancels when there is none.
  void SetColorPickerAnswer(std::optional<PixelColor> answer) { colorPickerAnswer_ = answer; }
  const std::optional<PixelColor>& colorPickerAnswer() const { return colorPickerAnswer_; }
  // The cancel button: every later cancel poll answers cancel until cleared.
  void RequestCancel(bool cancel = true) { cancelRequested_ = cancel; }
  bool cancelRequested() const { return cancelRequested_; }

  // --- Recorders (the host writes them) ---------------------------------------
  // The colour the picker was last opened on, and how often it was opened.
  void RecordColorPickerOpened(const PixelColor& initial) {
    colorPickerInitial_ = initial;
    ++colorPickerOpenCount_;
  }
  const std::optional<PixelColor>& colorPickerInitial() const { return colorPickerInitial_; }
  int32_t colorPickerOpenCount() const { return colorPickerOpenCount_; }
  // Cancel polls while attached (Host::Cancelled).
  void RecordCancelPoll() { ++cancelPollCount_; }
  int32_t cancelPollCount() const { return cancelPollCount_; }

 private:
  Host& host_;
  std::set<std::string, std::less<>> refusedPreferenceKeys_;
  bool menuGroupsRefused_ = false;
  std::optional<PixelColor> colorPickerAnswer_;
  bool cancelRequested_ = false;
  std::optional<PixelColor> colorPickerInitial_;
  int32_t colorPickerOpenCount_ = 0;
  int32_t cancelPollCount_ = 0;
};

}  // namespace contorneum::host

#endif
