// Volume file names from naming rules: "*n - *d2" with the suffix ".mrv" and
// the number 7 names "report - 07.mrv".
#pragma once

#include <cstdint>
#include <string>

namespace morvanta {

// How a volume kind is dressed.
enum class StubMode { None, Executable, Custom };

// An empty stub file name is None; one equal to the custom stub path, letter
// case aside, is Custom; anything else is Executable.
StubMode stub_mode(const char *stub_filename, const char *custom_stub_path);

// Rule sequences: "**" a star; "*a" the package name; "*n" source name; "*x"
// source extension; "*d", "*h" and "*a" followed by a digit W: the volume
// number in decimal, hexadecimal or base 36 (0-9 then a-z), zero-padded to W
// digits. "*d" and "*h" take the next character as W whatever it is (a
// non-digit counts 0); "*a" is a number only when a digit follows it.
std::string expand_volume_rule(const char *rule, const char *source_name, const char *source_extension,
                               const char *package_name, uint32_t number);
// The same into *out, whose room is kept from call to call.
void expand_volume_rule(const char *rule, const char *source_name, const char *source_extension,
                        const char *package_name, uint32_t number, std::string *out);

// The naming inputs of one volume kind (first or next).
struct VolumeKind {
    const char *rule;       // firstVolumeFormat or nextVolumeFormat
    const char *extension;  // firstVolumeFormatExt or nextVolumeFormatExt
    StubMode mode;
    const char *stub_path;  // headpieceFilename or tailpieceFilename
};

// The longest volume name the next-volume name record can hold.
constexpr uint32_t kMaxVolumeName = 260;

// The volume's file name (no folder): the rule with the kind's suffix
// (".exe", "." + custom stub extension, or "." + extension when bare), then
// expanded. Returns false when the name is longer than kMaxVolumeName; *name
// holds it all the same, for a message.
bool make_volume_name(const VolumeKind &kind, const char *source_file, const char *package_name,
                      uint32_t number, std::string *name);

// make_volume_name for one kind, with the rule and the source's parts taken
// apart once: a split names every volume of its package before it writes,
// millions of them for a stream cut into small volumes.
class VolumeNamer {
public:
    VolumeNamer(const VolumeKind &kind, const char *source_file, const char *package_name);
    bool name(uint32_t number, std::string *out) const;

private:
    std::string rule_, base_name_, extension_, package_name_;
};

}  // namespace morvanta
