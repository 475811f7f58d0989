/*
 * Checks how a volume's file name is made from a rule, the source's name, the package name and the
 * volume number. expand_volume_rule replaces the star codes; make_volume_name puts a suffix chosen
 * by the stub mode behind the expanded rule and limits the length; stub_mode derives that mode
 * from two paths.
 */
#include "package/volume_naming.h"

#include <gtest/gtest.h>

#include <string>

namespace morvanta {
namespace {

TEST(VolumeRule, Expansions) {
    // The digit after *d, *h or *a is a least width, filled with zeros; longer numbers are not
    // cut, so *d5 keeps 123456. In base 36, 71 is 1 * 36 + 35, "1z", and width 3 makes it "01z". A
    // star before an unknown letter or at the end is dropped.
    const struct {
        const char *rule;
        uint32_t number;
        const char *expanded;
    } cases[] = {
        // With the source "C:\Data\report.txt" and the package name "Annual".
        {"*n - *d2.mrv", 7, "report - 07.mrv"},
        {"*a_*h0.exe", 7, "Annual_7.exe"},
        {"*n.*x.*d3", 7, "report.txt.007"},
        {"*n*dx", 7, "report7"},
        {"100**_*n", 7, "100*_report"},
        {"*N-*d2", 7, "N-07"},
        {"v*d", 7, "v7"},
        {"*d0x", 7, "7x"},
        {"*d1|*d0", 7, "7|7"},
        {"*d5", 123456, "123456"},
        {"*d9", 42, "000000042"},
        {"*d0", 4294967295u, "4294967295"},
        {"*h4", 255, "00ff"},
        {"*h0", 4294967295u, "ffffffff"},
        {"*h", 0, "0"},
        {"x*", 7, "x"},
        {"*", 7, ""},
        {"", 7, ""},
        {"*z*A", 7, "zA"},
        // "*a" and a digit: the volume number in base 36; otherwise the package name.
        {"*a0", 35, "z"},
        {"*a3", 71, "01z"},
        {"*a0", 4294967295u, "1z141z3"},
        {"*a", 7, "Annual"},
        {"*ab", 7, "Annualb"},
        {"*a.*a2", 36, "Annual.10"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expand_volume_rule(c.rule, "report", "txt", "Annual", c.number), c.expanded) << c.rule;

    // An empty package name or extension expands to nothing, and the text around it stays.
    EXPECT_EQ(expand_volume_rule("[*a|*x]", "report", "", "", 1), "[|]");
}

TEST(VolumeName, SuffixFollowsTheStubMode) {
    const char *source = "C:\\Data\\report.txt";
    // Without a stub the suffix is a rule of its own, and an empty one adds no dot. Executable
    // gives "exe" whatever the stub file is called. Custom takes the stub's extension; the dot in
    // the folder "M.d" does not count.
    const struct {
        VolumeKind kind;
        uint32_t number;
        const char *name;
    } cases[] = {
        {{"*n - *d2", "mrv", StubMode::None, ""}, 7, "report - 07.mrv"},
        {{"*n - *d2", "*d3", StubMode::None, ""}, 7, "report - 07.007"},
        {{"*n - *d2", "", StubMode::None, ""}, 7, "report - 07"},
        {{"*n - *d2", "mrv", StubMode::Executable, "C:\\M\\Headpiece.stu"}, 8, "report - 08.exe"},
        {{"*n - *d2", "mrv", StubMode::Custom, "C:\\M\\stub.zip"}, 9, "report - 09.zip"},
        {{"*n - *d2", "mrv", StubMode::Custom, "C:\\M.d\\stub"}, 9, "report - 09."},
    };
    for (const auto &c : cases) {
        std::string name;
        EXPECT_TRUE(make_volume_name(c.kind, source, "Annual", c.number, &name)) << c.name;
        EXPECT_EQ(name, c.name);
    }
}

TEST(VolumeName, LongerThanARecordIsRefused) {
    const VolumeKind kind{"*a", "mrv", StubMode::None, ""};
    std::string name;
    // 256 characters and ".mrv" make 260, the longest name a record holds.
    EXPECT_TRUE(make_volume_name(kind, "a.txt", std::string(256, 'p').c_str(), 1, &name));
    EXPECT_EQ(name.size(), 260u);
    EXPECT_FALSE(make_volume_name(kind, "a.txt", std::string(257, 'p').c_str(), 1, &name));
    EXPECT_EQ(name.size(), 261u);  // kept whole for the message
}

TEST(StubMode, FromStubAndCustomPaths) {
    // Without a stub path the custom path does not matter; otherwise the two are compared without
    // regard to case.
    EXPECT_EQ(stub_mode("", "C:\\a.zip"), StubMode::None);
    EXPECT_EQ(stub_mode(nullptr, nullptr), StubMode::None);
    EXPECT_EQ(stub_mode("C:\\A.ZIP", "c:\\a.zip"), StubMode::Custom);
    EXPECT_EQ(stub_mode("C:\\M\\Headpiece.stu", "C:\\a.zip"), StubMode::Executable);
}

}  // namespace
}  // namespace morvanta
