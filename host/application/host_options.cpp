/*
 * Builds a host's start-up options from the process environment, choosing the language from the
 * locale variables.
 */
#include "application/host_options.h"

#include <cstdlib>
#include <string_view>

#include "formats/preferences_file.h"

namespace contorneum::host {

HostOptions HostOptions::FromEnvironment() {
  HostOptions options;
  options.language = LanguageFromEnvironment();
  options.preferencesDirectory = PreferencesDirectory();
  options.persistPreferences = false;
  return options;
}

int32_t LanguageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    // The first non-empty variable settles it: LC_ALL=de_DE with LANG=fr_FR gives English, because
    // LANG is never looked at.
    return std::string_view(value).starts_with("fr") ? kLanguageFrench : kLanguageEnglish;
  }
  return kLanguageEnglish;
}

}  // namespace contorneum::host
