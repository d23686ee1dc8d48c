#pragma once
// A fresh, empty folder under the system's temporary folder, on every platform the tests run on.
#include <filesystem>
#include <random>
#include <string>

inline std::filesystem::path MakeTempFolder(const std::string& prefix) {
    std::random_device random;
    for (;;) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        if (std::filesystem::create_directory(folder)) {
            return folder;
        }
    }
}
