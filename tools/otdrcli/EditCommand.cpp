// otdrcli edit IN OUT KEY=VALUE...: changes the texts a technician fills in after the measurement
// (cable and fibre identifiers, locations, operator, comment) and writes the file through the SOR
// component, so that everything else stays byte for byte (the checksum is recomputed).
#include "Command.h"
#include "SorInput.h"

#include <algorithm>
#include <ostream>

namespace {

// Pairs a command-line key with a pointer to the SorGenParams string it edits, so one table drives
// the key check, the key list and the assignment in runEdit.
struct TextField {
    const char* key;
    std::string SorGenParams::*member;
};

// The order here is the order keyList prints; each key must also appear in kHelp by hand.
constexpr TextField kFields[] = {
    {"cable_id", &SorGenParams::cableId},
    {"fibre_id", &SorGenParams::fibreId},
    {"cable_code", &SorGenParams::cableCode},
    {"location_a", &SorGenParams::originatingLocation},
    {"location_b", &SorGenParams::terminatingLocation},
    {"operator", &SorGenParams::operatorName},
    {"comment", &SorGenParams::comment},
};

constexpr const char* kHelp =
    "Writes IN to OUT (which may be IN itself; it is replaced whole or not at all) with the given\n"
    "text fields changed; every other byte stays as it is, only the checksum is recomputed.\n"
    "An empty VALUE empties the field.\n"
    "\n"
    "keys:\n"
    "  cable_id     cable identifier\n"
    "  fibre_id     fibre identifier\n"
    "  cable_code   cable code\n"
    "  location_a   originating location (A)\n"
    "  location_b   terminating location (B)\n"
    "  operator     operator\n"
    "  comment      comment\n";

// Joins the keys with ", " in table order, giving "cable_id, fibre_id, cable_code, location_a,
// location_b, operator, comment".
std::string keyList()
{
    std::string keys;
    for (const TextField& f : kFields)
        keys += (keys.empty() ? "" : ", ") + std::string(f.key);
    return keys;
}

int usageError(std::ostream& err, const std::string& problem)
{
    // Dereferences the lookup of "edit", which relies on the OTDRCLI_COMMAND registration at the
    // end of this file.
    err << "otdrcli edit: " << problem << "\nusage: " << cliUsage(*findCliCommand("edit")) << '\n';
    return kExitUsage;
}

int runEdit(const std::vector<std::string>& args, std::ostream&, std::ostream& err)
{
    // With 0 or 1 arguments the message asks for IN and OUT; with exactly 2 it asks for KEY=VALUE.
    if (args.size() < 3)
        return usageError(err, args.size() < 2 ? "IN and OUT are needed" : "no KEY=VALUE given");
    std::vector<std::pair<const TextField*, std::string>> changes;
    for (std::size_t i = 2; i < args.size(); ++i) {
        // Only the first '=' splits, so "comment=a=b" sets comment to "a=b".
        const std::size_t eq = args[i].find('=');
        const std::string key = args[i].substr(0, eq);
        const auto field = std::find_if(std::begin(kFields), std::end(kFields),
            [&](const TextField& f) { return key == f.key; });
        // Without '=', substr takes the whole argument, so a bare "comment" finds its field and is
        // refused only by the npos test.
        if (eq == std::string::npos || field == std::end(kFields))
            return usageError(err, "'" + args[i] + "' is not KEY=VALUE with one of the keys " + keyList());
        // Duplicates are found by comparing pointers into kFields, so "operator=x operator=y" is
        // refused rather than keeping the last.
        if (std::any_of(changes.begin(), changes.end(), [&](const auto& c) { return c.first == field; }))
            return usageError(err, key + " is given twice");
        const std::string value = args[i].substr(eq + 1);
        // SOR text fields end at a NUL, so an embedded one would cut the stored text short.
        if (value.find('\0') != std::string::npos)
            return usageError(err, key + " cannot hold a NUL character");
        // Every argument is checked before the file is read, so a bad one leaves OUT untouched.
        changes.emplace_back(field, value);
    }

    const std::string& in = args[0];
    const std::string& out = args[1];
    SORDATA d;
    if (!readSorForCli(in, d, err))
        return kExitFailure;
    // The texts live in the general parameters block, which the component writes back only when
    // the file has one.
    const bool hasGenParams = std::any_of(d.carried.blocks.begin(), d.carried.blocks.end(),
        [](const SorBlock& b) { return b.interpreted && b.name == "GenParams"; });
    if (!hasGenParams) {
        err << "otdrcli: " << in << ": the file has no GenParams block to hold the text fields\n";
        return kExitFailure;
    }
    // Writes each value through its member pointer; the stored values stay in kFields order only
    // as far as the arguments gave them.
    for (const auto& [field, value] : changes)
        d.carried.genParams.*(field->member) = value;
    CSorFile file;
    // saveSorFile signals success with 1; any other result is reported with the component's
    // lastError.
    if (file.saveSorFile(out, d) != 1) {
        err << "otdrcli: " << out << ": " << file.lastError() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace

OTDRCLI_COMMAND({"edit", "IN OUT KEY=VALUE...",
                 "change a SOR file's text fields (cable, fibre, locations, operator, comment)", kHelp, &runEdit})
