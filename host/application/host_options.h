// How a host is set up: its language, where its preferences live and whether
// it writes them back.
#ifndef CONTORNEUM_HOST_APPLICATION_HOST_OPTIONS_H
#define CONTORNEUM_HOST_APPLICATION_HOST_OPTIONS_H

#include <cstdint>
#include <filesystem>

#include "application/plugin_resources.h"

namespace contorneum::host {

struct HostOptions {
  int32_t language = kLanguageEnglish;
  // The folder of the preferences file; empty: preferences live in memory only.
  std::filesystem::path preferencesDirectory;
  // False: the preferences file is read but never written (the command line).
  bool persistPreferences = false;

  // The user's settings: the language of the locale variables and the
  // preferences folder of PreferencesDirectory(); read-only.
  static HostOptions FromEnvironment();
};

// French (1036) when the first non-empty of LC_ALL, LC_MESSAGES and LANG starts
// with "fr", else English (1033).
int32_t LanguageFromEnvironment();

}  // namespace contorneum::host

#endif
