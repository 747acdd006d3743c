#pragma once

// PNG pictures for tests and benchmarks: a small grey-scale image with a trace-like line for the
// tests, and for the benchmarks a colour picture with a grid, a trace that ends in a noisy band
// and label-like specks, which compresses about as a drawn trace does.

#include <zlib.h>

#include <algorithm>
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

inline std::string encodePng(int width, int height, int colourType, int channels, const std::vector<unsigned char>& pixels)
{
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(height) * (width * channels + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width * channels;
        raw.insert(raw.end(), row, row + width * channels);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header += static_cast<char>(8);
    header += static_cast<char>(colourType);
    header += std::string(3, '\0');
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

// A colour picture like the drawn trace: white, a grey grid of 10 x 8, a dark blue trace falling
// from the left that turns into a noise band over its last third, and specks where the axis
// labels stand.
inline std::string tracePicturePng(int width, int height, unsigned seed = 1)
{
    std::vector<unsigned char> px(static_cast<std::size_t>(width) * height * 3, 255);
    const auto put = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        unsigned char* p = &px[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    };
    const int left = width * 8 / 100, top = height * 5 / 100, right = width * 98 / 100, bottom = height * 90 / 100;
    for (int k = 0; k <= 10; ++k)
        for (int y = top; y <= bottom; ++y)
            put(left + k * (right - left) / 10, y, 200, 200, 200);
    for (int k = 0; k <= 8; ++k)
        for (int x = left; x <= right; ++x)
            put(x, top + k * (bottom - top) / 8, 200, 200, 200);
    unsigned state = seed * 2654435761u + 7;
    const auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; };
    for (int x = left; x <= right; ++x) {
        const double t = double(x - left) / (right - left);
        const int base = top + static_cast<int>((bottom - top) * (0.1 + 0.5 * std::min(t, 0.66)));
        const int spread = t < 0.66 ? 1 : static_cast<int>((t - 0.66) * 3 * (bottom - top) * 0.5) + 2;
        const int y0 = base + static_cast<int>(next() % spread) - spread / 2;
        const int y1 = base + static_cast<int>(next() % spread) - spread / 2;
        for (int y = std::min(y0, y1); y <= std::max(y0, y1) + 1; ++y)
            put(x, y, 20, 40, 160);
    }
    for (int k = 0; k <= 10; ++k)  // distance labels
        for (int i = 0; i < 60; ++i)
            put(left + k * (right - left) / 10 - 10 + static_cast<int>(next() % 22), bottom + 6 + static_cast<int>(next() % 10), 0, 0, 0);
    for (int k = 0; k <= 8; ++k)  // level labels
        for (int i = 0; i < 50; ++i)
            put(left - 40 + static_cast<int>(next() % 30), top + k * (bottom - top) / 8 - 5 + static_cast<int>(next() % 10), 0, 0, 0);
    return encodePng(width, height, 2, 3, px);
}

} // namespace testpng
