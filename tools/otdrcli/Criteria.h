// Acceptance limits of a fibre link and the verdict on a trace's events: the limits (from options
// or a criteria file with a section per wavelength), the events as the check sees them, and the
// judgement that names each event and link value beyond a limit.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// A tolerance in metres, or in percent of the expected length.
struct LengthTolerance {
    double value = 0;
    bool percent = false;
};

struct Limits {
    std::optional<double> maxSpliceLossDb;       // loss of a non-reflective event
    std::optional<double> maxConnectorLossDb;    // loss of a reflective event
    std::optional<double> maxReflectanceDb;      // reflectance of a reflective event (e.g. -35)
    std::optional<double> maxLinkLossDb;         // loss from the start to the end of the fibre
    std::optional<double> maxAttenuationDbKm;    // attenuation of any fibre section
    std::optional<double> expectedLengthM;       // fibre length, within lengthTolerance
    std::optional<LengthTolerance> lengthTolerance;

    bool any() const;
    // These limits with every limit that `over` sets replaced by its.
    Limits overlaidWith(const Limits& over) const;
};

// Limits for all wavelengths ([All] in a file) and for single wavelengths ([1310], [1550], ...).
struct Criteria {
    Limits all;
    std::map<int, Limits> byWavelength;

    // The limits for a wavelength: those of all wavelengths overlaid with its own.
    Limits forWavelength(int wavelengthNm) const;
    bool any() const;
};

// Reads a criteria file (INI): sections "All" and wavelengths in nm, keys MaxSpliceLoss,
// MaxConnectorLoss, MaxReflectance, MaxLinkLoss, MaxAttenuation, ExpectedLength, LengthTolerance
// (metres, or percent with "%"). An empty value sets nothing. Returns an error text (unknown
// section or key, a value that is not a number, a file that cannot be read), empty on success.
std::string loadCriteria(const std::string& path, Criteria& criteria);
// The same for the text of a criteria file; `name` names it in error texts.
std::string parseCriteria(const std::string& text, const std::string& name, Criteria& criteria);

// Reads a length tolerance: "50" (metres) or "2%". nullopt when it is neither.
std::optional<LengthTolerance> parseLengthTolerance(const std::string& text);

// One event as the check sees it. Distances count along the trace, as everywhere in the program.
struct CheckedEvent {
    std::string code;           // the file's six-character code, or the analysis's letter
    bool reflective = false;
    bool start = false;         // the start of the fibre
    bool end = false;           // the end of the fibre
    double distanceM = 0;
    double lossDb = 0;
    std::optional<double> reflectanceDb;  // negative dB; none when not measured
    double attenuationDbKm = 0;           // of the section before the event; 0: not measured
    double totalLossDb = 0;               // cumulative loss from the start (0: none)
};

// A value beyond its limit. `event` is the event's number from 1, or 0 for the link.
struct Breach {
    std::string limit;          // "max_splice_loss_db", ..., "length_m"
    double value = 0;
    double allowed = 0;         // the limit; for the length, the largest deviation allowed
    int event = 0;
    double distanceM = 0;
};

enum class EventVerdict { Pass, Fail, Start, End, Outside };

struct Verdict {
    double lengthM = 0;         // from the start to the end of the fibre
    double linkLossDb = 0;
    std::vector<EventVerdict> events;   // one per event
    std::vector<Breach> breaches;       // events in order, then the link
    bool pass() const { return breaches.empty(); }
};

// Judges a trace's events. The fibre starts at the first event marked as start (else at
// `fibreStartM`) and ends at the first event marked as end after it (else at the last event).
// Events between them are judged against the splice, connector and reflectance limits; every
// section from the start to the end against the attenuation limit; the link against the loss and
// length limits. Events before the start or after the end lie outside the link and are not judged.
// The link loss is `linkLossDb` when it is above 0, else the end event's cumulative loss when that
// is above 0, else the sum of the event losses and section losses along the link.
Verdict judgeEvents(const std::vector<CheckedEvent>& events, const Limits& limits, double fibreStartM = 0,
                    double linkLossDb = 0);

// Short names for people: "splice loss", "reflectance", ...
std::string limitLabel(const std::string& limit);
