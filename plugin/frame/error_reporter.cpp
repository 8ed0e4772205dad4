#include "frame/error_reporter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/host_suites.h"
#include "frame/length_prefixed_text.h"
#include "frame/resource_ids.h"

namespace contorneum {

namespace {

constexpr int32_t kMessageItem = 2;
constexpr int32_t kCodeItem = 3;
constexpr int32_t kOkItem = 1;

// The dialog's user data: the message, then the code text.
struct ErrorTexts {
  char message[kTextBufferSize];
  char code[kTextBufferSize];
};

bool IsNumberText(const char* text) {
  return text[0] == '-' || (text[0] >= '0' && text[0] <= '9');
}

// A number of the table is cut toward zero and compared as a signed 16-bit
// value, so that the host's numbers match whatever width they travel in.
ErrorCode NumberTextValue(const char* text) {
  double value = 0;
  char buffer[kTextBufferSize];
  std::strncpy(buffer, text, sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
  const UserSuite* user = suites::User();
  if (user == nullptr || !CToLengthPrefixed(buffer) ||
      user->StringToValue(reinterpret_cast<const unsigned char*>(buffer), &value) != kNoError) {
    value = std::strtod(text, nullptr);
  }
  if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return 0;
  return static_cast<int16_t>(static_cast<int32_t>(value));
}

ErrorCode TableCodeValue(const char* text) {
  if (IsNumberText(text)) return NumberTextValue(text);
  // The buffer is zero-filled past the text, so short codes pack with zeros.
  return CONTORNEUM_FOUR_CHAR(text[0], text[1], text[2], text[3]);
}

// Finds the message for code: its own, or the table's last one (the fallback).
bool LoadMessage(PluginRef plugin, ErrorCode code, char* message) {
  const ToolkitBasicSuite* basic = suites::ToolkitBasic();
  int32_t index = 1;
  for (;; index += 2) {
    char codeText[kTextBufferSize] = {};
    if (basic->GetIndexString(plugin, kErrorTableList, index, codeText, kTextBufferSize - 1) != kNoError ||
        codeText[0] == '\0') {
      index -= 1;  // unfound: the message just before the end of the table
      break;
    }
    if (TableCodeValue(codeText) == code) {
      index += 1;
      break;
    }
  }
  if (index < 1) return false;
  return basic->GetIndexString(plugin, kErrorTableList, index, message, kTextBufferSize) == kNoError;
}

ErrorCode InitErrorDialog(DialogRef dialog) {
  const DialogSuite* dialogs = suites::Dialog();
  const ItemSuite* items = suites::Item();
  const auto* texts = static_cast<const ErrorTexts*>(dialogs->GetUserData(dialog));
  items->SetText(dialogs->GetItem(dialog, kMessageItem), texts->message);
  items->SetText(dialogs->GetItem(dialog, kCodeItem), texts->code);
  items->SetNotifyProc(dialogs->GetItem(dialog, kOkItem), nullptr);
  return kNoError;
}

}  // namespace

std::string ErrorCodeText(ErrorCode code) {
  if (code >= -65536 && code <= 65535) {
    const UserSuite* user = suites::User();
    unsigned char text[kTextBufferSize] = {};
    if (user != nullptr && user->ValueToString(code, 0, text) == kNoError) {
      return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    return std::to_string(code);
  }
  const auto bits = static_cast<uint32_t>(code);
  const char characters[4] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                              static_cast<char>(bits >> 8), static_cast<char>(bits)};
  return std::string(characters, 4);
}

void ReportError(PluginRef plugin, ErrorCode code) {
  if (code == kNoError || code == kUserCanceledError) return;
  if (suites::ToolkitBasic() == nullptr || suites::Dialog() == nullptr || suites::Item() == nullptr) return;

  ErrorTexts texts = {};
  if (!LoadMessage(plugin, code, texts.message)) return;
  const std::string codeText = ErrorCodeText(code);
  std::strncpy(texts.code, codeText.c_str(), sizeof texts.code - 1);

  (void)suites::Dialog()->Modal(plugin, "Error Dialog", kErrorDialogId, kDialogStyleModal, InitErrorDialog,
                                &texts, 0);
}

}  // namespace contorneum
