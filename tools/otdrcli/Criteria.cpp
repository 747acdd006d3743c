/*
 * Builds Limits from criteria files and judges a trace's events against them. kNumberKeys maps
 * each numeric key to a pointer-to-member of Limits, so parseCriteria and overlaidWith handle the
 * six numeric limits alike; the tolerance is handled apart. parseCriteria takes the entries from
 * IniDocument, but it takes section names from its own scan of the raw text, so each unknown
 * section is reported in file order. judgeEvents finds the link's start and end, then walks each
 * event once to set its verdict and collect breaches. It finally adds the link-loss and length
 * breaches.
 */
#include "Criteria.h"

#include "CliArgs.h"
#include "IniFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

template <typename T>
void overlay(std::optional<T>& base, const std::optional<T>& over)
{
    if (over)
        base = over;
}

struct Key {
    const char* name;
    std::optional<double> Limits::*member;
};

// A key added here is both read from files and overlaid. LengthTolerance is not a double, so it is
// handled by name.
constexpr Key kNumberKeys[] = {
    {"MaxSpliceLoss", &Limits::maxSpliceLossDb},
    {"MaxConnectorLoss", &Limits::maxConnectorLossDb},
    {"MaxReflectance", &Limits::maxReflectanceDb},
    {"MaxLinkLoss", &Limits::maxLinkLossDb},
    {"MaxAttenuation", &Limits::maxAttenuationDbKm},
    {"ExpectedLength", &Limits::expectedLengthM},
};
constexpr const char* kToleranceKey = "LengthTolerance";
constexpr const char* kAllSection = "All";

// The section names of an INI text, in order.
std::vector<std::string> sectionNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Leading spaces, tabs, carriage returns and the listed high bytes are skipped before
        // looking for '['.
        const std::size_t first = line.find_first_not_of(" \t\r\xEF\xBB\xBF");
        if (first == std::string::npos || line[first] != '[')
            continue;
        const std::size_t close = line.find(']', first);
        // A line such as "[1310" with no closing bracket is not taken as a section.
        if (close != std::string::npos)
            names.push_back(line.substr(first + 1, close - first - 1));
    }
    return names;
}

std::optional<int> wavelengthSection(const std::string& name)
{
    const auto n = parseCliNumber(name);
    // Only whole numbers from 1 to 100000 qualify. "1310" and "1.31e3" give 1310, "+1550" gives
    // 1550, and "1310.5" and "0" are refused.
    if (!n || *n < 1 || *n > 100000 || *n != std::floor(*n))
        return std::nullopt;
    return static_cast<int>(*n);
}

} // namespace

bool Limits::any() const
{
    return maxSpliceLossDb || maxConnectorLossDb || maxReflectanceDb || maxLinkLossDb || maxAttenuationDbKm ||
        expectedLengthM;
}

Limits Limits::overlaidWith(const Limits& over) const
{
    Limits out = *this;
    for (const Key& k : kNumberKeys)
        overlay(out.*k.member, over.*k.member);
    overlay(out.lengthTolerance, over.lengthTolerance);
    return out;
}

Limits Criteria::forWavelength(int wavelengthNm) const
{
    const auto it = byWavelength.find(wavelengthNm);
    // With no section for the wavelength, the [All] limits apply unchanged.
    return it == byWavelength.end() ? all : all.overlaidWith(it->second);
}

bool Criteria::any() const
{
    return all.any() || std::any_of(byWavelength.begin(), byWavelength.end(), [](const auto& s) { return s.second.any(); });
}

std::optional<LengthTolerance> parseLengthTolerance(const std::string& text)
{
    LengthTolerance t;
    std::string number = text;
    // "2%" gives value 2 as a percentage and "50" gives 50 metres. A negative number or a lone "%"
    // fails.
    if (!number.empty() && number.back() == '%') {
        t.percent = true;
        number.pop_back();
    }
    const auto v = parseCliNumber(number);
    if (!v || *v < 0)
        return std::nullopt;
    t.value = *v;
    return t;
}

std::string parseCriteria(const std::string& text, const std::string& name, Criteria& criteria)
{
    const IniDocument ini = IniDocument::parse(text);
    for (const std::string& section : sectionNames(text)) {
        Limits* limits = nullptr;
        // The first section that is neither [All] nor a wavelength stops parsing with an error.
        // Limits already set from earlier sections stay in `criteria`.
        if (iniNameEquals(section, kAllSection))
            limits = &criteria.all;
        else if (const auto nm = wavelengthSection(section))
            limits = &criteria.byWavelength[*nm];
        else
            return name + ": unknown section [" + section + "] (All or a wavelength in nm)";
        for (const auto& [key, value] : ini.sectionEntries(section)) {
            // An empty value leaves the limit unset, so a wavelength section with an empty key
            // keeps the [All] value.
            if (value.empty())
                continue;
            const Key* found = nullptr;
            for (const Key& k : kNumberKeys)
                if (iniNameEquals(key, k.name))
                    found = &k;
            if (found) {
                const auto v = parseCliNumber(value);
                if (!v)
                    return name + ": [" + section + "] " + key + " is not a number: '" + value + "'";
                limits->*found->member = *v;
            } else if (iniNameEquals(key, kToleranceKey)) {
                // On failure the tolerance is left as nullopt before the error is returned.
                limits->lengthTolerance = parseLengthTolerance(value);
                if (!limits->lengthTolerance)
                    return name + ": [" + section + "] " + key + " is neither metres nor a percentage: '" + value + "'";
            } else {
                return name + ": [" + section + "] unknown key " + key;
            }
        }
    }
    return {};
}

std::string loadCriteria(const std::string& path, Criteria& criteria)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return path + ": cannot be read";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() separates a read failure from the normal end of file.
    if (in.bad())
        return path + ": cannot be read";
    return parseCriteria(text, path, criteria);
}

Verdict judgeEvents(const std::vector<CheckedEvent>& events, const Limits& limits, double fibreStartM,
                    double linkLossDb)
{
    Verdict v;
    // Events keep Outside unless the walk below reaches them inside the link.
    v.events.assign(events.size(), EventVerdict::Outside);
    const std::size_t none = events.size();

    std::size_t start = none;
    for (std::size_t i = 0; i < events.size() && start == none; ++i)
        if (events[i].start)
            start = i;
    const double startM = start == none ? fibreStartM : events[start].distanceM;
    std::size_t end = none;
    for (std::size_t i = start == none ? 0 : start + 1; i < events.size() && end == none; ++i)
        if (events[i].end)
            end = i;
    // Without an end mark the last event ends the link, unless it is the start event itself; then
    // the length is 0. For a start at 0 m and an unmarked event at 1200 m, the length is 1200 m.
    if (end == none && !events.empty() && events.size() - 1 != start)
        end = events.size() - 1;
    const double endM = end == none ? startM : events[end].distanceM;
    v.lengthM = endM - startM;

    auto breach = [&](const char* limit, double value, double allowed, std::size_t i) {
        // Breaches number events from 1, and Fail overwrites the Pass set earlier in the walk.
        v.breaches.push_back({limit, value, allowed, static_cast<int>(i + 1), events[i].distanceM});
        v.events[i] = EventVerdict::Fail;
    };
    double summedLoss = 0;
    double previousM = startM;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const CheckedEvent& e = events[i];
        if (i == start) {
            v.events[i] = EventVerdict::Start;
            continue;
        }
        // The start test uses distance and the end test uses the index.
        if (e.distanceM < startM || (end != none && i > end))
            continue;   // outside the link
        const bool isEnd = i == end;
        v.events[i] = isEnd ? EventVerdict::End : EventVerdict::Pass;
        // The end event gets no loss or reflectance check, and its own loss is not summed. The
        // section before it is still checked for attenuation.
        if (!isEnd) {
            const std::optional<double>& lossLimit = e.reflective ? limits.maxConnectorLossDb : limits.maxSpliceLossDb;
            if (lossLimit && e.lossDb > *lossLimit)
                breach(e.reflective ? "max_connector_loss_db" : "max_splice_loss_db", e.lossDb, *lossLimit, i);
            if (e.reflective && e.reflectanceDb && limits.maxReflectanceDb && *e.reflectanceDb > *limits.maxReflectanceDb)
                breach("max_reflectance_db", *e.reflectanceDb, *limits.maxReflectanceDb, i);
            summedLoss += e.lossDb;
        }
        if (limits.maxAttenuationDbKm && e.attenuationDbKm > *limits.maxAttenuationDbKm)
            breach("max_attenuation_db_km", e.attenuationDbKm, *limits.maxAttenuationDbKm, i);
        // A section's loss is attenuation times its length in km, with negative spacing counted as
        // 0. For the previous event at 1000 m, this one at 3000 m and 0.35 dB/km, that adds 0.7
        // dB.
        summedLoss += e.attenuationDbKm * std::max(0.0, e.distanceM - previousM) / 1000.0;
        previousM = e.distanceM;
    }

    if (linkLossDb > 0)
        v.linkLossDb = linkLossDb;
    else if (end != none && events[end].totalLossDb > 0)
        v.linkLossDb = events[end].totalLossDb;
    else
        v.linkLossDb = summedLoss;

    if (limits.maxLinkLossDb && v.linkLossDb > *limits.maxLinkLossDb)
        v.breaches.push_back({"max_link_loss_db", v.linkLossDb, *limits.maxLinkLossDb, 0, endM});
    if (limits.expectedLengthM) {
        // With no tolerance given the default is 0 metres, so any deviation breaches. With an
        // expected 10000 m and "2%", 200 m are allowed, so a measured 10250 m breaches.
        const LengthTolerance t = limits.lengthTolerance.value_or(LengthTolerance{});
        const double allowed = t.percent ? *limits.expectedLengthM * t.value / 100.0 : t.value;
        if (std::fabs(v.lengthM - *limits.expectedLengthM) > allowed)
            v.breaches.push_back({"length_m", v.lengthM, allowed, 0, endM});
    }
    return v;
}

std::string limitLabel(const std::string& limit)
{
    if (limit == "max_splice_loss_db")
        return "splice loss";
    if (limit == "max_connector_loss_db")
        return "connector loss";
    if (limit == "max_reflectance_db")
        return "reflectance";
    if (limit == "max_attenuation_db_km")
        return "attenuation";
    if (limit == "max_link_loss_db")
        return "link loss";
    if (limit == "length_m")
        return "length";
    // Any other name is returned unchanged.
    return limit;
}
