#pragma once

// The localised texts of the widgets: the text of a key of the language files in the current
// interface language, as the QString a widget shows.

#include <QString>

#include <string_view>

// The text of key in the current language; empty when the language files have none.
QString uiText(std::string_view key);
// The text of key, or fallback when the language files have none (the template's own caption).
QString uiTextOr(std::string_view key, const QString& fallback);
// The same with a UTF-8 fallback.
QString uiTextOr(std::string_view key, const char* fallback);
