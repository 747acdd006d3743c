/*
 * Parses key=value description text into a Description, and turns a generated Trace plus that
 * Description into the SOR component's SORDATA record. applyDescription splits the text into
 * lines, drops '#' comments and blank lines, and passes each key and value to applySetting.
 * applySetting picks a parser by key: a real, a bounded whole number, a distance, free text or an
 * event. It writes the result into the TraceSpec or the SorInfo part. toSorData runs after
 * generation: it copies the samples into one data set, fills the measurement parameters and turns
 * each true event into a key event, using nominalBackscatterDb when no backscatter was set and
 * reflectanceOf for reflective events.
 */
#include "TraceDescription.h"

#include "SorFile.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace tracegen {

namespace {

// Strips spaces, tabs and carriage returns at both ends, so Windows line ends and padding around
// '=' do not reach the parsers. An all-blank input gives an empty view.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Fails unless the whole trimmed text is one number. The '+' is removed first because from_chars
// does not accept it. Trailing text such as "10 miles" leaves end short of the text's end, and inf
// or nan are refused by the isfinite check. Empty text fails in from_chars.
bool number(std::string_view text, double& out) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Unlike number, no leading '+' is removed. A value outside lo..hi fails even when it parses,
// which is how "version=3" or "wavelength=0" are refused.
bool integer(std::string_view text, long long& out, long long lo, long long hi) {
  text = trim(text);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= lo && out <= hi;
}

// Metres, or kilometres with a "km" suffix; a plain "m" suffix is accepted too.
bool distance(std::string_view text, double& metres) {
  // "km" is checked before "m" because "km" also ends in "m". For example, "2.5km" becomes 2.5 ×
  // 1000 = 2500 and "350m" becomes 350. The suffix is removed before number, which trims again, so
  // "40 km" is read as 40000.
  text = trim(text);
  double scale = 1.0;
  if (text.ends_with("km")) {
    scale = 1000.0;
    text.remove_suffix(2);
  } else if (text.ends_with("m")) {
    text.remove_suffix(1);
  }
  if (!number(text, metres)) return false;
  metres *= scale;
  return true;
}

std::string bad(std::string_view key, std::string_view value, std::string_view expected) {
  return "bad value \"" + std::string(value) + "\" for " + std::string(key) + ": expected " + std::string(expected);
}

}  // namespace

// Both key and value are trimmed, so "wavelength = 1550" matches. Each lambda returns an empty
// string on success or the message from bad(), and that return is passed straight back to the
// caller.
std::string applySetting(Description& d, std::string_view key, std::string_view value) {
  key = trim(key);
  value = trim(value);
  TraceSpec& t = d.trace;
  SorInfo& s = d.sor;
  long long n = 0;
  const auto real = [&](double& field) { return number(value, field) ? std::string() : bad(key, value, "a number"); };
  const auto metres = [&](double& field) {
    return distance(value, field) ? std::string() : bad(key, value, "a distance (metres, or km with the suffix km)");
  };
  const auto text = [&](std::string& field) {
    field = value;
    return std::string();
  };
  // The range is checked on a long long before the cast, so each cast fits the field's own type.
  // Seed, for example, is limited to the unsigned maximum and timestamp to the int32_t maximum.
  const auto whole = [&](auto& field, long long lo, long long hi) {
    if (!integer(value, n, lo, hi)) return bad(key, value, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    field = static_cast<std::remove_reference_t<decltype(field)>>(n);
    return std::string();
  };

  if (key == "wavelength") return whole(t.wavelengthNm, 1, 65535);
  if (key == "pulse") return whole(t.pulseWidthNs, 1, 65535);
  if (key == "rate") return real(t.sampleRateMHz);
  if (key == "index") return real(t.refractiveIndex);
  if (key == "attenuation") return real(t.attenuationDbKm);
  if (key == "length") return metres(t.fibreLengthM);
  if (key == "launch-level") return real(t.launchLevelDb);
  if (key == "launch-reflection") return real(t.launchReflectionDb);
  if (key == "dead-zone") return metres(t.launchDeadZoneM);
  if (key == "end-reflection") return real(t.endReflectionDb);
  if (key == "noise-floor") return real(t.noiseFloorDb);
  if (key == "noise") return real(t.noiseRmsDb);
  if (key == "samples") return whole(t.sampleCount, 0, 16 * 1024 * 1024);
  if (key == "seed") return whole(t.seed, 0, std::numeric_limits<unsigned>::max());
  if (key == "event") {
    // The value is split at the first two commas into distance, loss and an optional reflection
    // height. For example, "30.5km,0.5,4" gives 30500 m, 0.5 dB and 4 dB. "10km,0.3" leaves the
    // height at its default, and "5000" without a comma fails. Any failure returns before
    // push_back, so a bad event adds nothing. Events accumulate, one per setting.
    EventSpec e;
    const auto comma = value.find(',');
    const std::string_view where = value.substr(0, comma);
    const std::string_view rest = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    const auto comma2 = rest.find(',');
    const std::string_view loss = rest.substr(0, comma2);
    const std::string_view height = comma2 == std::string_view::npos ? std::string_view() : rest.substr(comma2 + 1);
    if (comma == std::string_view::npos || !distance(where, e.distanceM) || !number(loss, e.lossDb) ||
        (!height.empty() && !number(height, e.reflectionDb)))
      return bad(key, value, "distance,loss or distance,loss,reflection height");
    t.events.push_back(e);
    return {};
  }
  if (key == "version") return whole(s.version, 1, 2);
  if (key == "timestamp") return whole(s.timeStamp, 0, std::numeric_limits<int32_t>::max());
  if (key == "backscatter") return real(s.backscatterDb);
  if (key == "averages") return whole(s.averages, 0, std::numeric_limits<uint32_t>::max());
  // Free text is taken as trimmed and cannot fail; an empty value clears the field. Commas are
  // kept, so "Span A, after repair" stays whole.
  if (key == "cable") return text(s.cableId);
  if (key == "fibre") return text(s.fibreId);
  if (key == "from") return text(s.from);
  if (key == "to") return text(s.to);
  if (key == "operator") return text(s.operatorName);
  if (key == "comment") return text(s.comment);
  if (key == "supplier") return text(s.supplier);
  return "unknown key \"" + std::string(key) + "\"";
}

std::string applyDescription(Description& d, std::string_view text) {
  int line = 0;
  while (!text.empty()) {
    ++line;
    const auto eol = text.find('\n');
    std::string_view l = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (const auto hash = l.find('#'); hash != std::string_view::npos) l = l.substr(0, hash);
    l = trim(l);
    if (l.empty()) continue;
    const auto eq = l.find('=');
    std::string error = eq == std::string_view::npos ? "expected key=value" : applySetting(d, l.substr(0, eq), l.substr(eq + 1));
    if (!error.empty()) return "line " + std::to_string(line) + ": " + error;
  }
  return {};
}

// Every wavelength other than 1550 and 1625, including 1310, gets the default value.
double nominalBackscatterDb(int wavelengthNm) {
  switch (wavelengthNm) {
    case 1550: return -81.0;
    case 1625: return -80.5;
    default: return -79.5;
  }
}

// For example, a height of 4 dB with a 100 ns pulse and -79.5 dB gives 10^0.8 - 1 ≈ 5.31, then
// -79.5 + 7.25 + 20 ≈ -52.25 dB. A tenfold pulse adds exactly 10 dB. A height of 0 makes x zero,
// so callers only use it for reflective events.
double reflectanceOf(double heightDb, int pulseWidthNs, double backscatterDb) {
  const double x = std::pow(10.0, heightDb / 5.0) - 1.0;
  return backscatterDb + 10.0 * std::log10(x) + 10.0 * std::log10(static_cast<double>(pulseWidthNs));
}

SORDATA toSorData(const Trace& trace, const Description& d) {
  const TraceSpec& t = d.trace;
  const SorInfo& s = d.sor;
  SORDATA data;
  data.carried.version = s.version;

  SorDataSet set;
  set.samples = trace.samples;
  set.pointCount = static_cast<uint32_t>(set.samples.size());
  data.dataSets.push_back(std::move(set));

  // A backscatter of exactly 0 means the description left it unset, so the wavelength's nominal
  // value is used. The same value feeds the stored coefficient and every reflectance below, so the
  // two stay consistent.
  const double backscatter = s.backscatterDb != 0 ? s.backscatterDb : nominalBackscatterDb(t.wavelengthNm);
  data.wavelength = t.wavelengthNm;
  data.pulseWidth = t.pulseWidthNs;
  data.samplingRate = static_cast<float>(t.sampleRateMHz);
  data.refractiveIndex = static_cast<float>(t.refractiveIndex);
  // The range is truncated to whole metres; for example, 65536 samples at 1.5 m give 98304.
  data.range = static_cast<int32_t>(trace.samples.size() * trace.metresPerSample);
  data.backscatterCoeff = static_cast<float>(backscatter);
  data.lossThreshold = 0.05f;
  data.reflectanceThreshold = -65.0f;
  data.endThreshold = 3.0f;
  data.timeStamp = s.timeStamp;
  data.averages = s.averages;
  data.fixedParams.distanceUnits = "km";

  data.carried.genParams.cableId = s.cableId;
  data.carried.genParams.fibreId = s.fibreId;
  data.carried.genParams.originatingLocation = s.from;
  data.carried.genParams.terminatingLocation = s.to;
  data.carried.genParams.operatorName = s.operatorName;
  data.carried.genParams.comment = s.comment;
  data.carried.supParams.supplier = s.supplier;
  data.carried.supParams.mainframeId = "tracegen";
  data.carried.supParams.softwareRevision = "1";

  // Event times in units of 0.1 ns, one way: the file's time per point is the data spacing the
  // writer stores for this rate (time of 10 000 points in units of 100 ps).
  const double spacingRaw = std::nearbyint(5e7 / t.sampleRateMHz);
  const auto timeOf = [&](int index) { return static_cast<int32_t>(std::lround(index * spacingRaw / 10000.0)); };
  // Stored in thousandths of a dB/km, so 0.2 becomes 200. The start event carries 0 and every
  // other event carries this whole-trace value.
  const int16_t attenuation = static_cast<int16_t>(std::lround(trace.attenuationDbKm * 1000.0));
  double lossSoFar = 0;
  for (const TrueEvent& e : trace.events) {
    SorKeyEvent k;
    k.propagationTime = timeOf(e.index);
    k.attenuation = e.isStart ? 0 : attenuation;
    k.eventLoss = static_cast<int16_t>(std::lround(e.lossDb * 1000.0));
    k.reflectance = e.reflective ? static_cast<int32_t>(std::lround(reflectanceOf(e.reflectionDb, t.pulseWidthNs, backscatter) * 1000.0)) : 0;
    const char letter = e.isStart ? 'S' : e.isEnd ? 'E' : 'F';
    // The first character is '1' for reflective and '0' otherwise, the second is S, E or F, then a
    // fixed "9999". A reflective end gives "1E9999".
    k.eventCode = std::string(1, e.reflective ? '1' : '0') + letter + "9999";
    k.lossTechnique = "LS";
    data.keyEvents.push_back(std::move(k));
    // The sum includes the loss of every event, start and end among them.
    lossSoFar += e.lossDb;
  }
  // The summary is written only when the last event is the end. Example: event losses summing to
  // 1.0 dB, 0.2 dB/km and an end at index 8000 with 1 m per sample give 1.0 + 1.6 = 2.6 dB, stored
  // as 2600, with markers from time 0 to the end's time.
  if (!trace.events.empty() && trace.events.back().isEnd) {
    const int end = trace.events.back().index;
    data.carried.eventSummary.endToEndLoss =
        static_cast<int32_t>(std::lround((lossSoFar + trace.attenuationDbKm * end * trace.metresPerSample / 1000.0) * 1000.0));
    data.carried.eventSummary.endToEndMarkers = {0, timeOf(end)};
  }
  return data;
}

}  // namespace tracegen
