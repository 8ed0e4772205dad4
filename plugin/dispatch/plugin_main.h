// The module's entry point: every host message passes through it.
#pragma once

#include "contorneum/message.h"

extern "C" {
// Routes one host message and returns its result; any failure except the
// user's cancel is shown once by the error reporter before the suites are
// released. The message belongs to the host.
__attribute__((visibility("default"))) ErrorCode PluginMain(const char* caller, const char* selector,
                                                            void* message);
}
