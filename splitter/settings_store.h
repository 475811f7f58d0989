// The settings store: the eighteen stored fields of PackageSettings as named
// values of one registry key under HKEY_LOCAL_MACHINE (Windows only). The
// program passes no key path; tests pass a key of their own.
#pragma once

#include "package/host.h"
#include "splitter/package_settings.h"
#include "splitter/settings_model.h"

namespace morvanta {

// Fills every stored field from the store, in load order; a value that is
// missing or cannot be read takes its default, which is written back at once.
// Needs settings->programFolder. A store that cannot be opened or written ends
// the program through host's fatal operation (caption "Morvanta").
void load_settings(PackageSettings *settings, const Host *host, const char *key_path = kSettingsKeyPath);

// Writes the eighteen stored fields in save order; a failure ends the program
// through host's fatal operation.
void save_settings(const PackageSettings &settings, const Host *host,
                   const char *key_path = kSettingsKeyPath);

// Deletes the eighteen values, then the key itself when nothing else is left
// in it. Reports nothing.
void remove_settings(const char *key_path = kSettingsKeyPath);

}  // namespace morvanta
