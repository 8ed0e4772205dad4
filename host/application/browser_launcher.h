// Showing a web page in the user's browser without a shell between: the
// command is split into words and the address is one more argument.
#ifndef CONTORNEUM_HOST_APPLICATION_BROWSER_LAUNCHER_H
#define CONTORNEUM_HOST_APPLICATION_BROWSER_LAUNCHER_H

#include <string>
#include <vector>

#include "contorneum/error_codes.h"

namespace contorneum::host {

// The argument vector for command and url: the first of the colon-separated
// alternatives of command (as in $BROWSER), split at blanks; a word "%s" is
// replaced by url, otherwise url is appended. Empty when command has no word.
std::vector<std::string> BrowserArguments(const std::string& command, const std::string& url);

// Starts the browser detached (fork and execvp, never a shell) and returns
// without waiting for it; kBadParameterError when nothing can be started.
[[nodiscard]] ErrorCode LaunchBrowser(const std::string& command, const std::string& url);

}  // namespace contorneum::host

#endif
