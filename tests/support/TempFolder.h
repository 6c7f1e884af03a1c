/*
 * The constructor creates a randomly named folder under the system's temporary one, operator/ and
 * MakeFolder build paths inside it, and the destructor deletes the tree.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <random>
#include <string>

class TTempFolder {
  public:
    TTempFolder() {
        std::random_device Seed;
        FPath = std::filesystem::temp_directory_path() / ("ordanel-test-" + std::to_string(Seed()));
        std::filesystem::create_directories(FPath);
    }
    ~TTempFolder() {
        // The error_code overload keeps a failed removal from throwing, which in a destructor
        // would end the program.
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path operator/(const std::string& Name) const { return FPath / Name; }
    std::filesystem::path MakeFolder(const std::string& Relative) const {
        std::filesystem::create_directories(FPath / Relative);
        return FPath / Relative;
    }

  private:
    std::filesystem::path FPath;
};
