#pragma once
// 8-bit RGB images as PNG files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quib {

struct RgbImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb; // width x height x 3, row by row

    const uint8_t* pixel(uint32_t x, uint32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Writes the image; the previous file, if any, survives a failure. False with
// a message in `error` on failure.
bool WritePng(const std::filesystem::path& path, const RgbImage& image, std::string& error);

// Reads any PNG as 8-bit RGB (alpha dropped, palettes and grey expanded).
bool ReadPng(const std::filesystem::path& path, RgbImage& image, std::string& error);

} // namespace quib
