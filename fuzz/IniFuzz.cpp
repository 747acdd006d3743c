// The INI store on any text, followed by a script of updates. Checks: a text without carriage
// returns is written back unchanged; every key read before the updates reads the same after them
// unless it was set, a set key reads its value (without surrounding blanks), also after the text
// is written and parsed again; comments, blank lines and section headers stay, in order; the
// readers' conversions of any value are sound.
#include "ConfigStore.h"
#include "FuzzSupport.h"
#include "IniFile.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kScriptSize = 96;

// The lines of a text after its byte order mark, without their line feeds.
std::vector<std::string> splitLines(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string_view trimBlanks(std::string_view s, std::string_view blanks)
{
    while (!s.empty() && blanks.find(s.front()) != std::string_view::npos)
        s.remove_prefix(1);
    while (!s.empty() && blanks.find(s.back()) != std::string_view::npos)
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Section and key names the settings use look like these: no blanks around them, no line
// break, no '=' in a key, no ']' in a section, not starting like a comment or a header.
bool usableName(std::string_view name, bool section)
{
    if (name.empty() || name != trimBlanks(name, " \t\r\v\f") || name.front() == ';' || name.front() == '#'
        || name.front() == '[')
        return false;
    for (char c : name)
        if (c == '\n' || c == '\r' || c == '\0' || (section && c == ']') || (!section && c == '='))
            return false;
    return true;
}

// Names met in the text (sections and keys), so that updates hit existing entries.
struct Names {
    std::vector<std::string> sections;
    std::vector<std::string> keys;
};

Names namesIn(const std::vector<std::string>& lines)
{
    Names n;
    for (const std::string& line : lines) {
        const std::string_view t = trimBlanks(line, " \t\r\v\f");
        if (!t.empty() && t.front() == '[') {
            const std::string_view name = trimBlanks(t.substr(1, t.find(']') - 1), " \t\r\v\f");
            if (usableName(name, true))
                n.sections.emplace_back(name);
        } else if (const std::size_t eq = t.find('='); eq != std::string_view::npos) {
            const std::string_view name = trimBlanks(t.substr(0, eq), " \t\r\v\f");
            if (usableName(name, false))
                n.keys.emplace_back(name);
        }
    }
    return n;
}

std::string pickName(FuzzedDataProvider& in, const std::vector<std::string>& known, bool section)
{
    std::string name;
    if (!known.empty() && in.ConsumeIntegralInRange<int>(0, 3) != 0) {
        name = known[in.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
        // The same name in another case.
        if (in.ConsumeBool())
            for (char& c : name)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
    } else {
        name = in.ConsumeRandomLengthString(12);
    }
    return usableName(name, section) ? name : (section ? "Fuzz" : "Key");
}

using Entry = std::pair<std::string, std::string>;  // section, key (lower case)

void checkModel(const IniDocument& doc, const std::map<Entry, std::optional<std::string>>& model,
                const std::map<Entry, Entry>& spelling, const char* when)
{
    for (const auto& [entry, expected] : model) {
        const Entry& asSet = spelling.at(entry);
        const std::optional<std::string> value = doc.get(asSet.first, asSet.second);
        if (value != expected)
            fuzz::fail(std::string(when) + ": [" + asSet.first + "] " + asSet.second + " reads \""
                       + value.value_or("(missing)") + "\", expected \"" + expected.value_or("(missing)") + "\"");
    }
}

void checkConversions(const std::string& value, int number)
{
    const std::string cut = cutToChars(value);
    fuzz::check(value.compare(0, cut.size(), cut) == 0, "a cut value is not a prefix of the value");
    fuzz::check(cut.size() == value.size() || cut.size() >= kMaxConfigValueChars, "a value was cut too short");
    (void)configTextToInt(value);
    (void)configTextToColour(value);
    (void)configTextToFloat(value);
    fuzz::check(configTextToInt(formatInt(number)) == number, "an integer does not read back");
    fuzz::check(configTextToColour(formatUInt(static_cast<std::uint32_t>(number))) == static_cast<std::uint32_t>(number),
        "a colour does not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const fuzz::ScriptedInput input = fuzz::splitScript(bytes, size, kScriptSize);
    FuzzedDataProvider script(input.script.data(), input.script.size());
    const std::string text(reinterpret_cast<const char*>(input.data.data()), input.data.size());

    IniDocument doc = IniDocument::parse(text);
    const bool plain = text.find('\r') == std::string::npos;
    if (plain && doc.serialize() != text)
        fuzz::fail("a text read and written unchanged differs");

    const IniDocument original = doc;
    const std::vector<std::string> lines = splitLines(text);
    for (const std::string& line : lines)
        checkConversions(line, static_cast<int>(line.size()));
    const Names names = namesIn(lines);
    std::map<Entry, std::optional<std::string>> model;
    std::map<Entry, Entry> spelling;
    const int updates = script.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < updates; ++i) {
        const std::string section = pickName(script, names.sections, true);
        const std::string key = pickName(script, names.keys, false);
        const Entry entry{lower(section), lower(key)};
        if (!model.count(entry)) {
            model[entry] = original.get(section, key);
            spelling[entry] = {section, key};
        }
        if (script.ConsumeBool()) {
            const std::string value = script.ConsumeRandomLengthString(40);
            doc.set(section, key, value);
            // Values come back without the blanks around them; line breaks survive.
            model[entry] = std::string(trimBlanks(value, " \t\v\f"));
            checkConversions(value, script.ConsumeIntegral<int>());
        }
    }
    checkModel(doc, model, spelling, "after the updates");
    const std::string written = doc.serialize();
    const IniDocument reread = IniDocument::parse(written);
    checkModel(reread, model, spelling, "written and read again");
    fuzz::check(reread.serialize() == written || !plain, "a written text does not read back the same");

    // Comments, blank lines and section headers of the text stay, in order.
    if (plain) {
        const std::vector<std::string> out = splitLines(written);
        std::size_t j = 0;
        for (const std::string& line : lines) {
            const std::string_view t = trimBlanks(line, " \t\v\f");
            const bool keyLine = !t.empty() && t.front() != ';' && t.front() != '#' && t.front() != '['
                && t.find('=') != std::string_view::npos;
            if (keyLine)
                continue;
            while (j < out.size() && out[j] != line)
                ++j;
            if (j == out.size())
                fuzz::fail("a line that is not a key was lost: \"" + line + "\"");
            ++j;
        }
    }
    return 0;
}
