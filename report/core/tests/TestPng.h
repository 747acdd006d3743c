#pragma once

// PNG pictures for tests and benchmarks: a white grey-scale image with a dark trace-like line, so
// that it compresses about as a drawn trace does.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testpng {

inline void putBigEndian(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

inline void putChunk(std::string& out, const char* type, const std::string& data)
{
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    putBigEndian(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                       static_cast<uInt>(body.size()))));
}

// An 8-bit grey PNG of width x height: white, with a falling line whose shape follows `seed`.
inline std::string tracePng(int width, int height, unsigned seed = 1)
{
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(height) * (width + 1));
    std::vector<int> lineY(static_cast<std::size_t>(width));
    unsigned state = seed * 2654435761u + 1;
    for (int x = 0; x < width; ++x) {
        state = state * 1103515245u + 12345u;
        lineY[static_cast<std::size_t>(x)] = height / 8 + x * height / (2 * width) + static_cast<int>((state >> 16) % 5);
    }
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x)
            raw.push_back(y == lineY[static_cast<std::size_t>(x)] ? 0 : 255);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8 bits, grey, deflate, no filter, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

} // namespace testpng
