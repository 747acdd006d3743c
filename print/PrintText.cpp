/*
 * Builds the texts that printouts show: values and captions from the store, event table cells,
 * marker readouts, axis labels and wrapped lines. Most functions are pure and return std::string,
 * with numbers formatted by formatFixed and formatInt. Distances arrive in metres, become
 * kilometres, and then pass through kmToUnit into the display unit, whose name unitName gives.
 * loadPrintValues gathers everything for one trace slot, loadPrintCaptions the captions of one
 * language.
 */
#include "PrintText.h"

#include "ConfigStore.h"
#include "PlotGeometry.h"
#include "Settings.h"
#include "Texts.h"
#include "TraceTable.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace printout {

namespace {

std::string fixed(double v, int decimals)
{
    return formatFixed(v, decimals);
}

// Length in bytes of the UTF-8 character starting at text[i].
std::size_t utf8Length(std::string_view text, std::size_t i)
{
    // The lead byte decides the length: from 0xF0 four bytes, from 0xE0 three, from 0xC0 two,
    // anything else, a stray continuation byte included, one.
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    // Clamped so a sequence cut off at the end never reads past the text; a three-byte lead as the
    // last byte counts as one.
    return std::min(n, text.size() - i);
}

} // namespace

std::string formatTimeStamp(long long secondsSince1970)
{
    // Converted to local time; when conversion or formatting fails the result is an empty string,
    // not an error.
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char buffer[64];
    if (std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return {};
    return buffer;
}

std::array<std::string, 9> traceMeasurementValues(const TraceRecord& r, int indexDecimals)
{
    // Each value's meaning is its position: wavelength, pulse width and range as integers, the
    // three thresholds and backscatter with three decimals, group index with indexDecimals,
    // average count with none.
    return {formatInt(r.wavelengthNm),
            formatInt(r.pulseWidthNs),
            formatInt(r.rangeMetres),
            fixed(r.lossThreshold, 3),
            fixed(r.reflectanceThreshold, 3),
            fixed(r.endThreshold, 3),
            fixed(r.backscatterCoeff, 3),
            fixed(r.groupIndex, indexDecimals),
            fixed(r.averageCount, 0)};
}

PrintValues loadPrintValues(const ConfigStore& store, const TraceTable& table, int slot)
{
    PrintValues v;
    for (std::size_t i = 0; i < kContentKeys.size(); ++i)
        v.show[i] = store.readNonzeroFlag(kSection, kContentKeys[i]);
    for (std::size_t i = 0; i < kJobKeys.size(); ++i)
        v.job[i] = store.read(kSection, kJobKeys[i]);
    for (std::size_t i = 0; i < kLinkKeys.size(); ++i)
        v.link[i] = store.read(kSection, kLinkKeys[i]);
    // File name and test time need only a valid slot; measurement values also need a loaded trace.
    const bool validSlot = TraceTable::validSlot(slot);
    // Unlike loadConfigValues, this reads the self-define mode straight from the store.
    if (store.readNonzeroFlag(kSection, "SelfDefine")) {
        for (std::size_t i = 0; i < kMeasurementKeys.size(); ++i)
            v.measurement[i] = store.read(kSection, kMeasurementKeys[i]);
    } else if (table.loadedCount > 0 && validSlot) {
        v.measurement = traceMeasurementValues(table.record(slot), 3);
    }
    if (validSlot) {
        v.fileName = table.traceSlots[static_cast<std::size_t>(slot)].fileName;
        v.testTime = formatTimeStamp(table.record(slot).timeStamp);
    }
    v.comment = store.read(kSection, "Comment");
    return v;
}

PrintCaptions loadPrintCaptions(const ConfigStore& store, int language)
{
    // Every caption comes from the language's own section, so a missing key gives an empty
    // caption.
    const std::string s = reportCaptionSection(language);
    PrintCaptions c;
    // Each caption is read from the key of the same name through a member pointer; a new caption
    // needs one row here.
    const std::pair<const char*, std::string PrintCaptions::*> keys[] = {
        {"JobTitle", &PrintCaptions::JobTitle},
        {"JobID", &PrintCaptions::JobID},
        {"JobContractor", &PrintCaptions::JobContractor},
        {"JobCustomer", &PrintCaptions::JobCustomer},
        {"JobFile", &PrintCaptions::JobFile},
        {"JobDate", &PrintCaptions::JobDate},
        {"JobOperator", &PrintCaptions::JobOperator},
        {"JobComment", &PrintCaptions::JobComment},
        {"EventTitle", &PrintCaptions::EventTitle},
        {"ConfigTitle", &PrintCaptions::ConfigTitle},
        {"ConfigOrigin", &PrintCaptions::ConfigOrigin},
        {"ConfigOriginLocation", &PrintCaptions::ConfigOriginLocation},
        {"ConfigOriginCable", &PrintCaptions::ConfigOriginCable},
        {"ConfigOriginFiber", &PrintCaptions::ConfigOriginFiber},
        {"ConfigOriginColor", &PrintCaptions::ConfigOriginColor},
        {"ConfigEnd", &PrintCaptions::ConfigEnd},
        {"ConfigEndLocation", &PrintCaptions::ConfigEndLocation},
        {"ConfigEndCable", &PrintCaptions::ConfigEndCable},
        {"ConfigEndFiber", &PrintCaptions::ConfigEndFiber},
        {"ConfigEndColor", &PrintCaptions::ConfigEndColor},
        {"ConfigWave", &PrintCaptions::ConfigWave},
        {"ConfigIndex", &PrintCaptions::ConfigIndex},
        {"ConfigPulse", &PrintCaptions::ConfigPulse},
        {"ConfigRange", &PrintCaptions::ConfigRange},
        {"ConfigAverage", &PrintCaptions::ConfigAverage},
        {"ConfigRBS", &PrintCaptions::ConfigRBS},
        {"ConfigLossTH", &PrintCaptions::ConfigLossTH},
        {"ConfigReflectionTH", &PrintCaptions::ConfigReflectionTH},
        {"ConfigEndFiberTH", &PrintCaptions::ConfigEndFiberTH},
        {"TraceTitle", &PrintCaptions::TraceTitle},
    };
    for (const auto& [key, member] : keys)
        c.*member = store.read(s, key);
    return c;
}

std::string printTitle(const ConfigStore& store, int language)
{
    // A heading held in the report settings wins; the stored heading is read only when it is
    // empty.
    const std::string& inMemory = reportSettings().Heading;
    if (!inMemory.empty())
        return inMemory;
    return store.read(reportSection("RepLayListTitle", language), "Heading");
}

double kmToUnit(double km, std::string_view unit)
{
    // Only "mi" and "ft" convert; any other unit, the empty one included, stays in kilometres.
    // Example: 2 km in "ft" gives 6.562, labelled kft by unitName.
    if (unit == "mi")
        return km * 0.621388181;
    if (unit == "ft")
        return km * 3.281;
    return km;
}

const char* unitName(std::string_view unit)
{
    // These names label the values kmToUnit returns for the same unit string.
    if (unit == "mi")
        return "miles";
    if (unit == "ft")
        return "kft";
    return "km";
}

std::vector<std::array<std::string, 7>> eventCells(const std::vector<EventItem>& events,
                                                    std::string_view unit, int language)
{
    std::vector<std::array<std::string, 7>> rows;
    rows.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const EventItem& e = events[i];
        std::array<std::string, 7> cells;
        // Events are numbered from 1, and a type label is added only for types 0 and 1 in Chinese
        // or English. Example: the second event, type 1, code 'E', in English reads "2
        // Reflect(E)".
        std::string number = formatInt(static_cast<int>(i + 1));
        if (language == kLanguageChinese) {
            if (e.eventType == 0)
                number += " 非反射";
            else if (e.eventType == 1)
                number += " 反射";
        } else if (language == kLanguageEnglish) {
            if (e.eventType == 0)
                number += " NoReflect";
            else if (e.eventType == 1)
                number += " Reflect";
        }
        switch (e.codeLetter) {
        case 'S': number += "(S)"; break;
        case 'E': number += "(E)"; break;
        case 'A': number += "(A)"; break;
        case 'F': number += "(F)"; break;
        case 'O': number += "(O)"; break;
        default: break;
        }
        cells[0] = number;
        // The first event shows 0.000 for distance and section whatever its distance. Example:
        // events at 1000 m and 3500 m in km give the second row "3.500" and "2.500".
        if (i == 0) {
            cells[1] = fixed(0, 3);
            cells[2] = fixed(0, 3);
        } else {
            cells[1] = fixed(kmToUnit(e.distance / 1000.0, unit), 3);
            cells[2] = fixed(kmToUnit((e.distance - events[i - 1].distance) / 1000.0, unit), 3);
        }
        // A loss of exactly zero is shown as "--".
        cells[3] = e.eventLoss == 0 ? "--" : fixed(e.eventLoss, 3);
        cells[4] = e.totalLoss == 0 ? "--" : fixed(e.totalLoss, 3);
        // Attenuation is shown, sign kept, only when its size is above 0 and at most 0.5; -0.2
        // gives "-0.200", 0.8 gives "--".
        const double att = std::fabs(e.attenuation);
        cells[5] = att > 0 && att <= 0.5 ? fixed(e.attenuation, 3) : "--";
        // Otherwise the reflectance cell stays empty.
        if (e.eventType != 0 && e.reflectance != 0)
            cells[6] = fixed(e.reflectance, 3);
        rows.push_back(std::move(cells));
    }
    return rows;
}

double leadingNumber(std::string_view text)
{
    // Copied to get a nul-terminated string for strtod. Text without a leading number, or an
    // infinite or NaN value, gives 0; " 12.5km" gives 12.5.
    const std::string s(text);
    const char* begin = s.c_str();
    while (*begin == ' ')
        ++begin;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    return end == begin || !std::isfinite(v) ? 0.0 : v;
}

MarkerReadout markerReadout(const MarkerSnapshot& m)
{
    MarkerReadout r;
    r.aDistance = m.aDistanceText;
    r.aLevel = m.aLevelText;
    r.bDistance = m.bDistanceText;
    r.bLevel = m.bLevelText;
    // The distance keeps its sign as A minus B; the level difference is always positive.
    const double distance = leadingNumber(m.aDistanceText) - leadingNumber(m.bDistanceText);
    const double level = std::fabs(leadingNumber(m.aLevelText) - leadingNumber(m.bLevelText));
    r.abDistance = fixed(distance, 3);
    r.abLevel = fixed(level, 2);

    // The distance texts carry the display unit; the slope is per kilometre in every unit.
    std::string unit = "km";
    double kmPerUnit = 1.0;
    const std::string_view text = m.aDistanceText;
    // The unit is taken from A's text only; an ending other than "miles" or "kft" counts as
    // kilometres.
    if (text.ends_with("miles")) {
        unit = "miles";
        kmPerUnit = 1.0 / 0.621388181;
    } else if (text.ends_with("kft")) {
        unit = "kft";
        kmPerUnit = 1.0 / 3.281;
    }
    r.abUnit = unit;
    // The slope from the distance as printed, so that the three numbers agree.
    const double shownDistance = leadingNumber(r.abDistance);
    // Example: a shown distance of 2.000 miles and a level of 1.00 give 1 / (2 × 1.6093) =
    // "0.311". A shown distance of zero gives 0 instead of a division.
    r.slope = fixed(shownDistance == 0 ? 0.0 : level / (shownDistance * kmPerUnit), 3);
    return r;
}

std::array<std::string, 10> distanceAxisLabels(double lengthMetres)
{
    std::array<std::string, 10> labels;
    for (int k = 0; k < 10; ++k)
        labels[static_cast<std::size_t>(k)] = fixed(k * lengthMetres / 1000.0 / 10.0, 1);
    return labels;
}

std::array<std::string, 8> levelAxisLabels()
{
    std::array<std::string, 8> labels;
    // Fixed labels from 0.0 to 52.5 in steps of 7.5, whatever the trace.
    for (int i = 0; i < 8; ++i)
        labels[static_cast<std::size_t>(i)] = fixed(i * 7.5, 1);
    return labels;
}

std::string eventLossText(const EventItem& e)
{
    return fixed(e.eventLoss, 3) + "dB";
}

std::string eventDistanceText(const EventItem& e, std::string_view unit)
{
    return fixed(kmToUnit(e.distance / 1000.0, unit), 3) + unitName(unit);
}

std::string eventAttenuationText(const EventItem& e)
{
    // Zero attenuation yields no text rather than "0.000dB/km".
    if (e.attenuation == 0)
        return {};
    return fixed(e.attenuation, 3) + "dB/km";
}

std::vector<std::string> wrapText(std::string_view text, int maxWidth,
                                  const std::function<int(std::string_view)>& width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        // A break closes the current line even when it is empty, so blank lines are kept.
        if (text[i] == '\r' || text[i] == '\n') {
            // "\r\n" counts as one line break.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++i;
            lines.push_back(std::move(line));
            line.clear();
            continue;
        }
        // Whole UTF-8 characters are added, so a multibyte character is never split across lines.
        const std::size_t n = utf8Length(text, i);
        line.append(text.substr(i, n));
        i += n;
        // Wrapping is by character, not by word; the character that reaches or passes maxWidth
        // stays on the line it closes.
        if (width(line) >= maxWidth) {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    // Text after the last break is kept; a trailing break adds no empty line at the end.
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

} // namespace printout
