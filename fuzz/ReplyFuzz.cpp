// The instrument's replies: any received text applied to the settings, as the connection dialog
// does. Checks: only groups 1 and 2 are reported, one per accepted line; the flags stay "0" or
// "1"; the text applied as a whole and line by line gives the same settings; the settings lines
// built from the result are single lines that read back as the same settings; the settings pages
// show and take back any value.
#include "FuzzSupport.h"
#include "RemotePages.h"
#include "RemoteProtocol.h"

#include <algorithm>
#include <string_view>

namespace {

remote::InstrumentSettings defaults()
{
    remote::InstrumentSettings s;
    s.Language = "1";
    s.LightLevel = "60";
    s.AutoPowerOff = "0";
    s.DateTime = "2026-01-05 09:00:00";
    s.TouchSreeenStatus = "1";
    s.TestWave = "1310";
    s.TestTime = "15";
    s.TestMode = "0";
    s.TestRange = "500000";
    s.TestUnit = "0";
    s.PluseWidth = "100";
    s.Resolution = "0";
    s.AutoSave = "1";
    return s;
}

bool sameSettings(const remote::InstrumentSettings& a, const remote::InstrumentSettings& b)
{
    for (const auto* keys : {&remote::systemKeys(), &remote::testKeys()})
        for (const std::string& key : *keys)
            if (*remote::settingByKey(a, key) != *remote::settingByKey(b, key))
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    remote::InstrumentSettings s = defaults();
    const std::vector<int> groups = remote::applyReplies(text, s);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    fuzz::check(groups.size() <= lines, "more groups than lines");
    for (int g : groups)
        fuzz::check(g == remote::kGroupSystem || g == remote::kGroupTest, "a group other than 1 or 2");
    for (const std::string* flag : {&s.Language, &s.TouchSreeenStatus, &s.TestMode, &s.AutoSave, &s.Resolution})
        fuzz::check(*flag == "0" || *flag == "1", "a flag setting is neither 0 nor 1");

    // Line by line, as the dialog takes them out of the socket's queue.
    remote::InstrumentSettings byLine = defaults();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        remote::applyReplyLine(text.substr(start, end - start), byLine);
        start = end;
    }
    fuzz::check(sameSettings(byLine, s), "the text as a whole and line by line give different settings");

    // What the settings pages send reads back as the same settings and is one line each.
    const std::string system = remote::systemSettingsLine(s);
    const std::string test = remote::testSettingsLine(s);
    fuzz::check(system.find('\n') == std::string::npos && test.find('\n') == std::string::npos,
        "a settings line holds a line break");
    remote::InstrumentSettings back = defaults();
    back.DateTime = s.DateTime;
    fuzz::check(remote::applyReplyLine(system, back) == remote::kGroupSystem, "the system line is not read");
    fuzz::check(remote::applyReplyLine(test, back) == remote::kGroupTest, "the test line is not read");
    fuzz::check(sameSettings(back, s), "the settings lines read back as other settings");

    // The pages show any value and take it back.
    remote::InstrumentSettings shown = s;
    remote::systemPageToSettings(remote::systemPageFromSettings(s), shown);
    remote::testPageToSettings(remote::testPageFromSettings(s), shown);
    const int slider = remote::sliderFromLightLevel(s.LightLevel);
    fuzz::check(slider >= remote::kBrightnessMin && slider <= remote::kBrightnessMax, "the brightness slider is out of range");
    for (const auto* keys : {&remote::systemKeys(), &remote::testKeys()})
        for (const std::string& key : *keys)
            (void)remote::pageValue(key, *remote::settingByKey(s, key));
    return 0;
}
