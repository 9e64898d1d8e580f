// A private program folder for one test: $VELTO_HOME points at a fresh temporary folder while the
// object lives, so settings, registry store, key file and logs land there and nowhere else.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

class ProgramHome {
public:
    ProgramHome() {
        if (const char* saved = std::getenv("VELTO_HOME")) saved_ = saved, hadSaved_ = true;
        setenv("VELTO_HOME", dir_.Path().c_str(), 1);
    }
    ~ProgramHome() {
        if (hadSaved_) setenv("VELTO_HOME", saved_.c_str(), 1);
        else unsetenv("VELTO_HOME");
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

    // The folder with a trailing "/", as the program sees it.
    std::string Folder() const { return dir_.Path() + "/"; }
    std::string Write(const std::string& name, const std::string& bytes) const { return dir_.Write(name, bytes); }

    static std::string Read(const std::string& path) { return testsupport::ReadFileBytes(path); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Folder() + name); }

    // Every regular file under the folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path()))
            if (entry.is_regular_file()) files.push_back(entry.path().string());
        return files;
    }

private:
    testsupport::TempDir dir_;
    std::string saved_;
    bool hadSaved_ = false;
};
