#pragma once
// A fresh folder in the system's temporary folder, removed with everything in it when the test
// ends. Its path is a byte string in the active code page (ASCII), usable on every system.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

class TTempFolder {
public:
    explicit TTempFolder(const std::string& prefix = "pk-test")
    {
        static std::atomic<unsigned> counter { 0 };
        const auto base = std::filesystem::temp_directory_path();
        const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (unsigned attempt = 0; attempt < 1000; ++attempt) {
            std::filesystem::path candidate = base / (prefix + "-" + std::to_string(stamp % 1000000007ULL) + "-"
                                                         + std::to_string(counter++));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                FPath = candidate;
                Path = candidate.string();
                return;
            }
        }
    }
    ~TTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string Path; // empty when no folder could be made

private:
    std::filesystem::path FPath;
};
