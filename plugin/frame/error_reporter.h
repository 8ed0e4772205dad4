// Shows a failure to the user: the message of the plug-in's error table for
// the code, and the code itself, in one modal dialog per host message.
#pragma once

#include <string>

#include "contorneum/types.h"

namespace contorneum {

// Shows the error dialog for code, or nothing for 0, for the user's cancel, or
// when the toolkit's basic or dialog suite is unavailable. Reports nothing
// itself: a string or dialog that cannot be loaded leaves the screen as it was.
void ReportError(PluginRef plugin, ErrorCode code);

// The code as the dialog shows it: decimal for host numbers (-65536 to 65535),
// else its four characters, most significant first.
std::string ErrorCodeText(ErrorCode code);

}  // namespace contorneum
