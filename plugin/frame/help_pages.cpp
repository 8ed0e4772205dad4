/*
 * Builds a help address from the plug-in's string list and has the host open it. The address is
 * the base text, followed by the page's own text unless the page is 0.
 */
#include "frame/help_pages.h"

#include "frame/host_suites.h"
#include "frame/length_prefixed_text.h"
#include "frame/plugin_globals.h"
#include "frame/resource_ids.h"

namespace contorneum {

namespace {
constexpr int32_t kHelpBaseAddress = 1;
// Entry 1 of the list is the base address, so tool 0 gives page 2 and tool 6 gives page 8.
constexpr int32_t kFirstToolPage = 2;
}  // namespace

int32_t HelpPageForTool(int32_t tool) {
  return tool == kNoTool ? 0 : tool + kFirstToolPage;
}

ErrorCode OpenHelp(PluginRef plugin, int32_t page) {
  const ToolkitBasicSuite* basic = suites::ToolkitBasic();
  char base[kTextBufferSize] = {};
  char pageAddress[kTextBufferSize] = {};
  // Texts are loaded before the browser check, so an unreadable one is an error even without a
  // browser.
  if (ErrorCode error =
          basic->GetIndexString(plugin, kHelpAddressesList, kHelpBaseAddress, base, sizeof base)) {
    return error;
  }
  if (page != 0) {
    if (ErrorCode error =
            basic->GetIndexString(plugin, kHelpAddressesList, page, pageAddress, sizeof pageAddress)) {
      return error;
    }
  }
  const UrlSuite* url = suites::Url();
  if (url == nullptr || !url->IsBrowserAvailable()) return kNoError;

  char address[2 * kTextBufferSize];
  if (page != 0) {
    suites::Lib()->FormatString(address, sizeof address, "%s%s", base, pageAddress);
  } else {
    suites::Lib()->FormatString(address, sizeof address, "%s", base);
  }
  // A browser that was said to be there but would not open is worth telling.
  return url->OpenUrl(address);
}

}  // namespace contorneum
