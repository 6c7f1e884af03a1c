#pragma once
// Runs the exporter as a user does, with its output and messages kept.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

struct TRun {
    int Code;
    std::string Out, Err;
};

// Prefix runs the exporter some other way (as another user, say). A run that hangs ends after 60 s
// with status 124, so a regression fails instead of stalling the suite.
inline TRun RunExporter(const std::string& Args, const TTempFolder& T, const std::string& Prefix = "") {
    const std::string OutPath = (T / "out.txt").string(), ErrPath = (T / "err.txt").string();
    const std::string Command = "timeout 60 " + Prefix + std::string(ORDANEL_EXPORT_EXE) + " " + Args + " >" +
                                OutPath + " 2>" + ErrPath;
    const int Status = std::system(Command.c_str());
    auto Slurp = [](const std::string& Path) {
        std::ifstream In(Path, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    };
    return {WEXITSTATUS(Status), Slurp(OutPath), Slurp(ErrPath)};
}

// The lines of an output, without their line ends.
inline std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> Out;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);)
        Out.push_back(Line);
    return Out;
}
