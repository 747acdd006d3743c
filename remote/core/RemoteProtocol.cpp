/*
 * Builds the request and settings lines and parses reply lines into InstrumentSettings. Outgoing
 * settings lines are the group digit plus key=value pairs, each followed by a comma; an incoming
 * line is stripped, checked for its group, split by splitPairs() and applied key by key, with the
 * on/off settings forced to "0" or "1". applyReplies() cuts a text at each LF and passes every
 * piece to applyReplyLine(). The key lists and settingByKey() name the same settings for callers
 * that walk them by key.
 */
#include "RemoteProtocol.h"

#include <algorithm>

namespace remote {

namespace {

std::string flag(std::string_view value)
{
    // Anything but exactly "1" becomes "0", so "true", " 1" or an empty value all read as off.
    return value == "1" ? "1" : "0";
}

// Control bytes (zero, CR, LF, ...) never belong to a setting; a value holding one would end or
// cut the settings line it is sent back in.
bool holdsControlByte(std::string_view value)
{
    return std::any_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL count as control bytes; bytes from 0x80 up do not, so non-ASCII
        // values pass.
        return byte < 0x20 || byte == 0x7F;
    });
}

void appendPair(std::string& line, const char* key, const std::string& value)
{
    line += key;
    line += '=';
    line += value;
    // Every pair, the last included, ends with a comma; the parser drops the empty field after it.
    line += ',';
}

} // namespace

std::string requestLine(int group)
{
    return "get" + std::to_string(group);
}

std::string systemSettingsLine(const InstrumentSettings& s)
{
    std::string line = "1";
    appendPair(line, "Language", s.Language);
    appendPair(line, "AutoPowerOff", s.AutoPowerOff);
    appendPair(line, "LightLevel", s.LightLevel);
    appendPair(line, "DateTime", s.DateTime);
    appendPair(line, "TouchSreeenStatus", s.TouchSreeenStatus);
    return line;
}

std::string testSettingsLine(const InstrumentSettings& s)
{
    std::string line = "2";
    appendPair(line, "TestWave", s.TestWave);
    appendPair(line, "TestTime", s.TestTime);
    appendPair(line, "TestMode", s.TestMode);
    appendPair(line, "TestRange", s.TestRange);
    appendPair(line, "TestUnit", s.TestUnit);
    appendPair(line, "PluseWidth", s.PluseWidth);
    appendPair(line, "Resolution", s.Resolution);
    appendPair(line, "AutoSave", s.AutoSave);
    return line;
}

std::string_view stripLineEnd(std::string_view line)
{
    // A whole run of trailing LF, CR and zero bytes is removed, not just one: "x\r\n\0" becomes
    // "x".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == '\0'))
        line.remove_suffix(1);
    return line;
}

std::vector<KeyValue> splitPairs(std::string_view body)
{
    std::vector<KeyValue> pairs;
    body = stripLineEnd(body);
    std::size_t start = 0;
    // The <= visits the field after the last comma too. For "a=1," the loop sees "a=1" and then an
    // empty field, which has no "=" and is dropped; an empty body gives one empty field and no
    // pairs.
    while (start <= body.size()) {
        std::size_t comma = body.find(',', start);
        if (comma == std::string_view::npos)
            comma = body.size();
        const std::string_view field = body.substr(start, comma - start);
        const std::size_t eq = field.find('=');
        if (eq != std::string_view::npos) {
            // The value is the second "="-separated part, as the instrument has always sent it.
            std::string_view value = field.substr(eq + 1);
            // For "k=1=2" the value is "1"; for "k=" it is empty and the pair is still kept.
            value = value.substr(0, value.find('='));
            pairs.push_back({std::string(field.substr(0, eq)), std::string(value)});
        }
        start = comma + 1;
    }
    return pairs;
}

int applyReplyLine(std::string_view line, InstrumentSettings& s)
{
    line = stripLineEnd(line);
    // "1a=b" is the shortest line that can set anything; "get1" passes this length check but fails
    // the group check below.
    if (line.size() < 4)
        return 0;
    const char group = line.front();
    if (group != '1' && group != '2')
        return 0;
    // Pairs apply in order, so a key repeated in one line keeps its last value. A line whose keys
    // are all unknown still returns its group.
    for (const KeyValue& kv : splitPairs(line.substr(1))) {
        const std::string& k = kv.key;
        const std::string& v = kv.value;
        if (holdsControlByte(v))
            continue;
        // Of group 1, only these four keys are taken from a reply; DateTime, which
        // systemSettingsLine() sends, is left as it is.
        if (group == '1') {
            if (k == "Language")
                s.Language = flag(v);
            else if (k == "TouchSreeenStatus")
                s.TouchSreeenStatus = flag(v);
            else if (k == "AutoPowerOff")
                s.AutoPowerOff = v;
            else if (k == "LightLevel")
                s.LightLevel = v;
        } else {
            // Of group 2, TestMode, AutoSave and Resolution are on/off values and go through
            // flag(); the others are stored as received.
            if (k == "TestWave")
                s.TestWave = v;
            else if (k == "TestTime")
                s.TestTime = v;
            else if (k == "TestRange")
                s.TestRange = v;
            else if (k == "TestUnit")
                s.TestUnit = v;
            else if (k == "PluseWidth")
                s.PluseWidth = v;
            else if (k == "TestMode")
                s.TestMode = flag(v);
            else if (k == "AutoSave")
                s.AutoSave = flag(v);
            else if (k == "Resolution")
                s.Resolution = flag(v);
        }
    }
    // '1' or '2' minus '0' gives 1 or 2.
    return group - '0';
}

std::vector<int> applyReplies(std::string_view text, InstrumentSettings& s)
{
    std::vector<int> groups;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The end index includes the LF, so each piece keeps its line end for applyReplyLine() to
        // strip; a last piece without LF is applied as well.
        end = end == std::string_view::npos ? text.size() : end + 1;
        if (const int g = applyReplyLine(text.substr(start, end - start), s))
            groups.push_back(g);
        start = end;
    }
    return groups;
}

const std::vector<std::string>& systemKeys()
{
    // Same order as systemSettingsLine(); testKeys() below follows testSettingsLine().
    static const std::vector<std::string> keys{"Language", "AutoPowerOff", "LightLevel", "DateTime",
                                               "TouchSreeenStatus"};
    return keys;
}

const std::vector<std::string>& testKeys()
{
    static const std::vector<std::string> keys{"TestWave",  "TestTime",   "TestMode",   "TestRange",
                                               "TestUnit",  "PluseWidth", "Resolution", "AutoSave"};
    return keys;
}

std::string* settingByKey(InstrumentSettings& s, std::string_view key)
{
    if (key == "Language") return &s.Language;
    if (key == "LightLevel") return &s.LightLevel;
    if (key == "AutoPowerOff") return &s.AutoPowerOff;
    if (key == "DateTime") return &s.DateTime;
    if (key == "TouchSreeenStatus") return &s.TouchSreeenStatus;
    if (key == "TestWave") return &s.TestWave;
    if (key == "TestTime") return &s.TestTime;
    if (key == "TestMode") return &s.TestMode;
    if (key == "TestRange") return &s.TestRange;
    if (key == "TestUnit") return &s.TestUnit;
    if (key == "PluseWidth") return &s.PluseWidth;
    if (key == "Resolution") return &s.Resolution;
    if (key == "AutoSave") return &s.AutoSave;
    return nullptr;
}

const std::string* settingByKey(const InstrumentSettings& s, std::string_view key)
{
    // The const overload reuses the other one; the pointer it gets back is returned as const, so
    // no setting changes through it.
    return settingByKey(const_cast<InstrumentSettings&>(s), key);
}

} // namespace remote
