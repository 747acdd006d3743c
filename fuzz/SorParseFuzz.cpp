// SOR reader on any bytes: it fails with a reason or reads a record that writes back as the same
// bytes (only the checksum may differ, and then it is the correct one) and reads again as the
// same record.
#include "FuzzSupport.h"
#include "SorFile.h"

#include <algorithm>

namespace {

// Equal apart from the checksum the writer recomputes: the bytes that differ lie within one
// two-byte field that holds the checksum of everything before it.
bool sameButChecksum(std::span<const std::uint8_t> in, const std::vector<std::uint8_t>& out)
{
    if (in.size() != out.size())
        return false;
    const auto first = std::mismatch(in.begin(), in.end(), out.begin());
    if (first.first == in.end())
        return true;
    const std::size_t diff = static_cast<std::size_t>(first.first - in.begin());
    std::size_t lastDiff = diff;
    for (std::size_t i = diff; i < in.size(); ++i)
        if (in[i] != out[i])
            lastDiff = i;
    // The field starts at the first difference, or one byte before it when its low bytes agree.
    for (std::size_t at : {diff, diff > 0 ? diff - 1 : diff}) {
        if (lastDiff > at + 1 || at + 2 > out.size())
            continue;
        const std::uint16_t crc = sorCrc16(std::span<const std::uint8_t>(out.data(), at));
        if (out[at] == static_cast<std::uint8_t>(crc) && out[at + 1] == static_cast<std::uint8_t>(crc >> 8))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::span<const std::uint8_t> input(bytes, size);
    SORDATA d;
    const SorStatus read = parseSor(input, d);
    if (!read) {
        fuzz::check(!read.message.empty(), "a failed read gives no reason");
        for (const SorDataSet& set : d.dataSets)
            fuzz::check(set.pointCount == set.samples.size(), "a failed read leaves a data set inconsistent");
        return 0;
    }
    fuzz::check(!d.dataSets.empty(), "a read record has no data set");

    std::vector<std::uint8_t> out;
    const SorStatus written = serializeSor(d, out);
    if (!written)
        fuzz::fail("a record as read cannot be written: " + written.message);
    fuzz::check(sameButChecksum(input, out), "writing a record as read changes bytes other than the checksum");

    SORDATA again;
    fuzz::check(static_cast<bool>(parseSor(out, again)), "the writer's output does not read");
    fuzz::check(again.carried.hasChecksum == d.carried.hasChecksum, "the checksum block changed");
    fuzz::check(!again.carried.hasChecksum || again.carried.checksumOk, "the written checksum is wrong");
    again.carried.checksumOk = d.carried.checksumOk;
    again.carried.storedChecksum = d.carried.storedChecksum;
    fuzz::check(again == d, "the written record reads back different");
    return 0;
}
