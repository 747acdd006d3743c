/*
 * Maps keys to localised texts read from section "String" of a per-language ini file, and keeps
 * one process-wide table for the current language. Keys are stored upper-cased, so lookups ignore
 * ASCII case. setLanguage and reloadTexts only clear the loaded flag. loadText reloads the table
 * on its next call and fills keys that a per-user file lacks from the shipped file.
 */
#include "Texts.h"

#include "ConfigKeys.h"
#include "ConfigStore.h"
#include "IniFile.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kStringSection = "String";

// Only a–z change, so the bytes of multi-byte characters pass through unchanged; "ids_ok" becomes
// "IDS_OK", the form in which every key is stored and looked up.
std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

} // namespace

const char* languageFileName(int language)
{
    switch (language) {
    case kLanguageChinese: return "Multi_ch.ini";
    case kLanguageEnglish: return "Multi_eng.ini";
    case kLanguagePortuguese: return "Multi_port.ini";
    default: return "";
    }
}

TextTable TextTable::fromText(std::string_view iniText)
{
    TextTable table;
    // emplace never overwrites, so when a key repeats under any case spelling, the first entry
    // seen is kept.
    for (auto& [key, value] : IniDocument::parse(iniText).sectionEntries(kStringSection))
        table.texts_.emplace(upperAscii(key), cutToChars(value));
    return table;
}

TextTable TextTable::fromFile(const std::string& path)
{
    TextTable table;
    // The empty path is what languageFilePath gives for an unknown language; it yields an empty
    // table without touching the disk.
    if (path.empty())
        return table;
    for (auto& [key, value] : IniDocument::load(path).sectionEntries(kStringSection))
        table.texts_.emplace(upperAscii(key), cutToChars(value));
    return table;
}

std::string TextTable::text(std::string_view key) const
{
    auto it = texts_.find(upperAscii(key));
    return it == texts_.end() ? std::string{} : it->second;
}

bool TextTable::contains(std::string_view key) const { return texts_.count(upperAscii(key)) != 0; }

void TextTable::addMissing(const TextTable& other)
{
    // emplace skips keys already present, so this table's own texts win and only absent keys are
    // copied.
    for (const auto& [key, text] : other.texts_)
        texts_.emplace(key, text);
}

std::string languageFilePath(int language, const std::string& configDir, const std::string& fallbackDir)
{
    const std::string name = languageFileName(language);
    if (name.empty())
        return {};
    std::error_code ec;
    const fs::path primary = fs::path(configDir) / name;
    if (fs::exists(primary, ec) || fallbackDir.empty())
        return primary.string();
    const fs::path fallback = fs::path(fallbackDir) / name;
    if (fs::exists(fallback, ec))
        return fallback.string();
    return primary.string();
}

// ---- The process-wide language ---------------------------------------------------------------

namespace {

struct LanguageState {
    int language = kLanguageChinese;
    bool loaded = false;
    TextTable table;
};

LanguageState& state()
{
    // Built on first use and starts in Chinese with nothing loaded, so the first loadText reads
    // the Chinese file.
    static LanguageState s;
    return s;
}

void loadCurrentTable()
{
    LanguageState& s = state();
    const std::string path = languageFilePath(s.language, configStore().configDir(), shippedConfigDir());
    s.table = TextTable::fromFile(path);
    // A per-user copy of the file, made by an earlier version of the program, lacks the texts
    // added since; those come from the shipped file.
    const std::string shipped = languageFilePath(s.language, shippedConfigDir());
    // Skipped when the language has no file, or when the table already came from the shipped file
    // itself.
    if (!path.empty() && shipped != path)
        s.table.addMissing(TextTable::fromFile(shipped));
    s.loaded = true;
}

} // namespace

int currentLanguage() { return state().language; }

void setLanguage(int language)
{
    // The file is read at the first lookup in the new language.
    state().language = language;
    state().loaded = false;
}

void reloadTexts()
{
    // Loaded lazily on the next lookup, so a folder change before any lookup costs nothing.
    state().loaded = false;
}

std::string loadText(std::string_view key)
{
    if (!state().loaded)
        loadCurrentTable();
    return state().table.text(key);
}

bool loadLanguageOption()
{
    const std::string option = readConfig(cfg::kLanguage, cfg::kLanguageOpt);
    // Digits have no case; the three valid texts are exactly "0", "1" and "2".
    if (option == "0" || option == "1" || option == "2") {
        // '2' - '0' gives language 2; setLanguage also clears loaded, so the file is read again
        // even when the language is unchanged.
        setLanguage(option[0] - '0');
        return true;
    }
    return false;
}

void saveLanguageOption() { writeConfigInt(cfg::kLanguage, cfg::kLanguageOpt, currentLanguage()); }
