#pragma once
// The interface language: English or Japanese, taken from the desktop's locale
// settings at start-up. It chooses the string table and the system code page.

enum class UiLanguage { English, Japanese };

// The language the environment asks for: the first non-empty one of LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG; Japanese when that value starts with "ja".
// Read afresh on every call.
UiLanguage LanguageFromEnvironment();

// Japanese when the locale name starts with "ja", else English.
UiLanguage LanguageFromLocaleName(const char* name);

// The interface language in use: the environment's until SetInterfaceLanguage
// chooses one.
UiLanguage InterfaceLanguage();

// Start-up and tests. Also makes the system code page 932 for Japanese and
// 1252 for English.
void SetInterfaceLanguage(UiLanguage language);
