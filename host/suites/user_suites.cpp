// "AI User Suite" 4 (progress, cancel, numbers as text, the colour picker), "AI URL Suite" 1 and
// "AI Undo Suite" 3.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "suites/length_prefixed_text.h"
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

// More decimals than a double carries only prints noise.
constexpr int16_t kMaximumDecimals = 17;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

extern "C" {

static bool UserCancelled() {
  return SuiteQuery(false, [](Host& host) { return host.Cancelled(); });
}

static void UserSetProgressText(const char* text) {
  SuiteQuery(0, [&](Host& host) {
    host.progress().open = true;
    host.progress().text = text != nullptr ? text : "";
    host.NotifyProgress();
    return 0;
  });
}

static void UserUpdateProgress(int32_t current, int32_t maximum) {
  SuiteQuery(0, [&](Host& host) {
    ProgressState& progress = host.progress();
    progress.open = true;
    progress.current = current;
    progress.maximum = maximum;
    ++progress.updateCount;
    host.NotifyProgress();
    return 0;
  });
}

static void UserCloseProgress() {
  SuiteQuery(0, [](Host& host) {
    host.progress().open = false;
    ++host.progress().closeCount;
    host.NotifyProgress();
    return 0;
  });
}

// Accepts an optional sign, digits with one decimal point (or comma, as the
// French write it) and an optional exponent, with blanks around; nothing else.
static ErrorCode UserStringToValue(const unsigned char* text, double* value) {
  if (text == nullptr || value == nullptr) return kBadParameterError;
  // 255 characters at most, so the copy lives on the stack and cannot throw.
  char characters[kLengthPrefixedCapacity];
  std::memcpy(characters, text + 1, text[0]);
  std::string_view number(characters, text[0]);
  size_t begin = 0;
  size_t end = number.size();
  while (begin < end && IsBlank(number[begin])) ++begin;
  while (end > begin && IsBlank(number[end - 1])) --end;
  number = number.substr(begin, end - begin);
  if (const size_t comma = number.find(','); comma != std::string_view::npos) characters[begin + comma] = '.';
  const char* first = number.data();
  const char* last = number.data() + number.size();
  if (first != last && *first == '+') ++first;
  double parsed = 0;
  const auto [stop, error] = std::from_chars(first, last, parsed);
  if (error != std::errc() || stop != last || !std::isfinite(parsed)) return kBadParameterError;
  *value = parsed;
  return kNoError;
}

static ErrorCode UserValueToString(double value, int16_t decimals, unsigned char* text) {
  if (text == nullptr || !std::isfinite(value) || decimals < 0) return kBadParameterError;
  const int precision = std::min(decimals, kMaximumDecimals);
  char buffer[kLengthPrefixedCapacity];
  int length = std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) return kBadParameterError;
  // A value that rounds to zero is shown as 0, not -0.
  std::string_view shown(buffer, length);
  if (shown.starts_with('-') && shown.find_first_not_of("-0.") == std::string_view::npos)
    shown.remove_prefix(1);
  return ToLengthPrefixed(shown, text) ? kNoError : kBadParameterError;
}

// The picker is the host's stand-in for the user (Host::PickColor).
static ErrorCode UserPickColor(const PixelColor* initial, PixelColor* chosen, bool* confirmed) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (initial == nullptr || chosen == nullptr || confirmed == nullptr) return kBadParameterError;
    *confirmed = host.PickColor(*initial, chosen);
    return kNoError;
  });
}

static bool UrlIsBrowserAvailable() {
  return SuiteQuery(false, [](Host& host) { return host.IsBrowserAvailable(); });
}

static ErrorCode UrlOpen(const char* url) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (url == nullptr || *url == '\0') return kBadParameterError;
    return host.OpenUrl(url);
  });
}

static ErrorCode UndoSetText(const char* undoText, const char* redoText) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    if (undoText == nullptr || redoText == nullptr) return kBadParameterError;
    return host.SetUndoTexts(undoText, redoText);
  });
}

static ErrorCode UndoChanges() {
  return SuiteCall([](Host& host) -> ErrorCode { return host.UndoChanges(); });
}

}  // extern "C"

constexpr UserSuite kUserSuite{kUserSuiteVersion, UserCancelled,     UserSetProgressText, UserUpdateProgress,
                               UserCloseProgress, UserStringToValue, UserValueToString,   UserPickColor};
constexpr UrlSuite kUrlSuite{kUrlSuiteVersion, UrlIsBrowserAvailable, UrlOpen};
constexpr UndoSuite kUndoSuite{kUndoSuiteVersion, UndoSetText, UndoChanges};

}  // namespace

const UserSuite* UserSuiteTable() {
  return &kUserSuite;
}
const UrlSuite* UrlSuiteTable() {
  return &kUrlSuite;
}
const UndoSuite* UndoSuiteTable() {
  return &kUndoSuite;
}

}  // namespace contorneum::host
