/*
 * Checks how version numbers are read from a program file, turned into display text and put into
 * the address of the update check. Most cases read probe programs with known versions that lie
 * beside the test program. The last test places a file or folder called version.exe there and
 * checks which file then answers for the program. It changes the test program's own folder, so
 * every case must remove what it placed before the next one begins.
 */
#include "ShellTestFiles.h"

#include "app/WebPage.h"
#include "support/ModulePath.h"
#include "support/VersionInfo.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One combination of the three flags for one probe, given without folder and extension because
// ProbePath adds both.
struct TVersionTextCase {
    const wchar_t* Probe;
    bool ShowBuild, BuildOnly, UseSuffix;
    const wchar_t* Expected;
};

// BuildOnly wins over the other two flags and gives Build 51 even when ShowBuild is off. Otherwise
// ShowBuild decides whether the build appears at all, and UseSuffix whether it is a letter or a
// number: 4.00c or 4.00 Build 51. Build 50 has no letter, so with the suffix it reads just 4.00.
TEST(VersionText, FollowsTheFlagsAndTheFileVersion) {
    const TVersionTextCase cases[] = {
        {L"probe_v4_0_0_51", true, false, true, L"4.00c"},
        {L"probe_v4_0_0_51", true, false, false, L"4.00 Build 51"},
        {L"probe_v4_0_0_51", false, false, true, L"4.00"},
        {L"probe_v4_0_0_51", false, false, false, L"4.00"},
        {L"probe_v4_0_0_51", true, true, true, L"Build 51"},
        {L"probe_v4_0_0_51", false, true, false, L"Build 51"},
        {L"probe_v4_0_0_50", true, false, true, L"4.00"},
        {L"probe_v4_0_0_50", true, false, false, L"4.00 Build 50"},
        // Minor and release run together without a separator.
        {L"probe_v4_10_2_9", true, false, true, L"4.102k"},
        {L"probe_v4_10_2_9", false, false, true, L"4.102"},
        // A file without version information states no version at all.
        {L"probe_noversion", true, false, true, L""},
        {L"probe_noversion", true, true, true, L""},
    };
    for (const auto& c : cases) {
        // The flags print as three digits, so 101 in a failure message means ShowBuild and
        // UseSuffix without BuildOnly.
        SCOPED_TRACE(testing::Message() << c.ShowBuild << c.BuildOnly << c.UseSuffix);
        EXPECT_EQ(GetVersionText(c.ShowBuild, c.BuildOnly, c.UseSuffix, ProbePath(c.Probe)), c.Expected);
    }
}

// The four numbers of the fixed block, and the string that joins them all, for files with and without
// version information.
TEST(VersionText, ReadsTheFourNumbersFromTheFixedBlockAndJoinsThem) {
    const struct {
        std::wstring File;
        bool HasNumbers;
        int Major, Minor, Release, Build;
        const wchar_t* Joined;
    } cases[] = {
        {ProbePath(L"probe_v4_0_0_51"), true, 4, 0, 0, 51, L"4.0.0.51"},
        {ProbePath(L"probe_v4_0_0_50"), true, 4, 0, 0, 50, L"4.0.0.50"},
        {ProbePath(L"probe_v4_10_2_9"), true, 4, 10, 2, 9, L"4.10.2.9"},
        {ProbePath(L"probe_noversion"), false, 0, 0, 0, 0, L""},
        {TestProgramFolder() + L"no such file.exe", false, 0, 0, 0, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.File));
        TFileVersionNumbers v;
        // A file without version information and a file that does not exist give the same answer,
        // false. The numbers are compared only after true.
        ASSERT_EQ(ReadFileVersionNumbers(c.File, v), c.HasNumbers);
        if (c.HasNumbers) {
            EXPECT_EQ(v.Major, c.Major);
            EXPECT_EQ(v.Minor, c.Minor);
            EXPECT_EQ(v.Release, c.Release);
            EXPECT_EQ(v.Build, c.Build);
        }
        EXPECT_EQ(GetFileVersionString(c.File), c.Joined);
    }
}

// The letter is b moved on by the last digit: 51 ends in 1 and gives c, 9 gives k, and 65535, the
// largest value a 16-bit field can hold, ends in 5 and gives g. A last digit of 0 gives no letter.
TEST(VersionText, BuildSuffixIsTheLastDigitsLetter) {
    const std::pair<int, const wchar_t*> cases[] = {{0, L""},   {10, L""},  {20, L""},
                                                    {1, L"c"},  {9, L"k"},  {51, L"c"},
                                                    {59, L"k"}, {55, L"g"}, {65535, L"g"}};
    for (const auto& [build, suffix] : cases)
        EXPECT_EQ(GetBuildSuffix(build), suffix) << build;
}

// What lies beside the program as version.exe decides which file speaks for the program's version. The
// test program carries the program's own version resource, 4.0.0.51.
enum class TBeside { Nothing, Copy, Folder };

// What is placed beside the program, and the three texts expected from the file that then speaks
// for it.
struct TDefaultFileCase {
    const char* Name;
    TBeside Beside;
    const wchar_t* Probe; // the program copied as version.exe
    bool ProgramSpeaks;   // the default file is the program itself, not version.exe
    const wchar_t *FileVersion, *VersionText, *BuildText;
};

TEST(DefaultFileRule, VersionExeBesideTheProgramSpeaksForItWhenItIsAFile) {
    const TDefaultFileCase cases[] = {
        {"nothing beside", TBeside::Nothing, nullptr, true, L"4.0.0.51", L"4.00c", L"Build 51"},
        {"a newer version.exe", TBeside::Copy, L"probe_v4_10_2_9", false, L"4.10.2.9", L"4.102k", L"Build 9"},
        // Without version information the update check still goes out, with an empty version.
        {"version.exe without version", TBeside::Copy, L"probe_noversion", false, L"", L"", L""},
        {"a folder named version.exe", TBeside::Folder, nullptr, true, L"4.0.0.51", L"4.00c", L"Build 51"},
    };
    const std::wstring VersionExe = TestProgramFolder() + L"version.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Something left over from an earlier case or run would decide the result, so the test
        // stops here if the name is taken.
        ASSERT_EQ(GetFileAttributesW(VersionExe.c_str()), INVALID_FILE_ATTRIBUTES);
        if (c.Beside == TBeside::Copy)
            CopyFileOrThrow(ProbePath(c.Probe), VersionExe);
        if (c.Beside == TBeside::Folder) {
            ASSERT_TRUE(CreateDirectoryW(VersionExe.c_str(), nullptr));
        }
        // Filled in only when something was placed. It is destroyed at the end of each pass, also
        // when a check has failed, and takes version.exe away before the next case.
        std::optional<TScopedPath> remove;
        if (c.Beside != TBeside::Nothing)
            remove.emplace(VersionExe);
        // A folder of that name does not count, so there the program itself is still the default
        // file.
        EXPECT_EQ(DefaultVersionFile(), c.ProgramSpeaks ? ProgramFileName() : VersionExe);
        EXPECT_EQ(GetFileVersionString(L""), c.FileVersion);
        EXPECT_EQ(GetVersionText(true, false, true, L""), c.VersionText);
        EXPECT_EQ(GetVersionText(true, true, true, L""), c.BuildText);
        // The address carries the joined four-number string, not the display text with its letter.
        EXPECT_EQ(UpdateCheckAddress(), std::wstring(WebSiteAddress) +
                                            L"/go/check-for-update/?product=ordanel&version=" +
                                            c.FileVersion);
    }
}

} // namespace
