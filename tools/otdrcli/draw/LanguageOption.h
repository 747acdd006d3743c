#pragma once

// The --language option of the drawing commands: "ch" (or "zh"), "en" or "pt".

#include "Texts.h"

#include <string>

// Sets `language` from the option's value; returns an error text, empty when the value is good.
inline std::string parseLanguageOption(const std::string& value, int& language)
{
    if (value == "ch" || value == "zh")
        language = kLanguageChinese;
    else if (value == "en")
        language = kLanguageEnglish;
    else if (value == "pt")
        language = kLanguagePortuguese;
    else
        return "unknown language '" + value + "' (ch, en or pt)";
    return {};
}
