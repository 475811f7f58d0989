// PackageSettings: everything the user sets in the splitter, one record for the
// whole run. Eighteen fields persist in the settings store (settings_store.h).
#pragma once

#include <cstdint>
#include <string>

#include "package/volume_naming.h"

namespace morvanta {

struct PackageSettings {
    // Stored texts of at most 260 characters.
    std::string leftsideImagePath;
    std::string leftsideMaskPath;
    std::string firstCusStubFilename;
    std::string nextCusStubFilename;
    std::string firstVolumeFormat = "*n - *d2";
    std::string firstVolumeFormatExt = "mrv";
    std::string nextVolumeFormat = "*n - *d2";
    std::string nextVolumeFormatExt = "mrv";
    std::string defExtractPath;
    std::string headpieceFilename = "Headpiece.stu";
    std::string tailpieceFilename = "Tailpiece.stu";
    // Stored free texts.
    std::string windowCaptionText = "Morvanta Extractor";
    std::string descriptionText = "Extracting \"*a\" (*n.*x)";
    std::string aboutBoxText = "\r\nPacked using\r\nMORVANTA 1.01";
    std::string nextVolumeMessage = "Please run the first volume of the package!";
    // Stored numbers.
    uint32_t maxVolumeSize = 1457664;
    uint32_t firstVolumeNumber = 1;
    uint32_t extractZip = 0;
    // Kept for the run only.
    std::string sourceFile;
    std::string sourceName;  // the file name the package stores; empty: sourceFile's own
    std::string outputFolder;
    std::string packageName;
    uint32_t encrypt = 0;
    std::string password;  // meaningful exactly while encrypt is 1
    std::string programFolder;  // ends with the path separator
};

// The dress of each volume kind, from its stub file name and custom stub path.
inline StubMode first_stub_mode(const PackageSettings &s) {
    return stub_mode(s.headpieceFilename.c_str(), s.firstCusStubFilename.c_str());
}
inline StubMode next_stub_mode(const PackageSettings &s) {
    return stub_mode(s.tailpieceFilename.c_str(), s.nextCusStubFilename.c_str());
}

// The naming inputs of the first and of every next volume.
inline VolumeKind first_volume_kind(const PackageSettings &s) {
    return VolumeKind{s.firstVolumeFormat.c_str(), s.firstVolumeFormatExt.c_str(), first_stub_mode(s),
                      s.headpieceFilename.c_str()};
}
inline VolumeKind next_volume_kind(const PackageSettings &s) {
    return VolumeKind{s.nextVolumeFormat.c_str(), s.nextVolumeFormatExt.c_str(), next_stub_mode(s),
                      s.tailpieceFilename.c_str()};
}

}  // namespace morvanta
