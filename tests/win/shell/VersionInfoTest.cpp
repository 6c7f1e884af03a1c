#include "ShellTestFiles.h"

#include "app/WebPage.h"
#include "support/ModulePath.h"
#include "support/VersionInfo.h"

#include <gtest/gtest.h>

namespace {

struct TVersionTextCase {
    const wchar_t* Probe;
    bool ShowBuild, BuildOnly, UseSuffix;
    const wchar_t* Expected;
};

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
        SCOPED_TRACE(testing::Message() << c.ShowBuild << c.BuildOnly << c.UseSuffix);
        EXPECT_EQ(GetVersionText(c.ShowBuild, c.BuildOnly, c.UseSuffix, ProbePath(c.Probe)), c.Expected);
    }
}

TEST(VersionText, FileVersionStringJoinsAllFourNumbers) {
    EXPECT_EQ(GetFileVersionString(ProbePath(L"probe_v4_0_0_51")), L"4.0.0.51");
    EXPECT_EQ(GetFileVersionString(ProbePath(L"probe_v4_0_0_50")), L"4.0.0.50");
    EXPECT_EQ(GetFileVersionString(ProbePath(L"probe_v4_10_2_9")), L"4.10.2.9");
    EXPECT_EQ(GetFileVersionString(ProbePath(L"probe_noversion")), L"");
    EXPECT_EQ(GetFileVersionString(TestProgramFolder() + L"no such file.exe"), L"");
}

TEST(VersionText, BuildSuffixIsTheLastDigitsLetter) {
    const std::pair<int, const wchar_t*> cases[] = {{0, L""},  {10, L""},  {20, L""},  {1, L"c"}, {9, L"k"},
                                                    {51, L"c"}, {59, L"k"}, {55, L"g"}, {65535, L"g"}};
    for (const auto& [build, suffix] : cases)
        EXPECT_EQ(GetBuildSuffix(build), suffix) << build;
}

TEST(VersionText, ReadsTheFourNumbersFromTheFixedBlock) {
    TFileVersionNumbers v;
    ASSERT_TRUE(ReadFileVersionNumbers(ProbePath(L"probe_v4_10_2_9"), v));
    EXPECT_EQ(v.Major, 4);
    EXPECT_EQ(v.Minor, 10);
    EXPECT_EQ(v.Release, 2);
    EXPECT_EQ(v.Build, 9);
    EXPECT_FALSE(ReadFileVersionNumbers(ProbePath(L"probe_noversion"), v));
}

// The test program carries the program's own version resource, 4.0.0.51.
class DefaultFileRule : public testing::Test {
protected:
    std::wstring VersionExe = TestProgramFolder() + L"version.exe";
};

TEST_F(DefaultFileRule, IsTheProgramItselfWithoutVersionExe) {
    ASSERT_EQ(GetFileAttributesW(VersionExe.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(DefaultVersionFile(), ProgramFileName());
    EXPECT_EQ(GetFileVersionString(L""), L"4.0.0.51");
    EXPECT_EQ(GetVersionText(true, false, true, L""), L"4.00c");
    EXPECT_EQ(UpdateCheckAddress(),
              std::wstring(WebSiteAddress) + L"/go/check-for-update/?product=ordanel&version=4.0.0.51");
}

TEST_F(DefaultFileRule, VersionExeBesideTheProgramSpeaksForIt) {
    CopyFileOrThrow(ProbePath(L"probe_v4_10_2_9"), VersionExe);
    TScopedPath remove(VersionExe);
    EXPECT_EQ(GetFileVersionString(L""), L"4.10.2.9");
    EXPECT_EQ(GetVersionText(true, false, true, L""), L"4.102k");
    EXPECT_EQ(GetVersionText(true, true, true, L""), L"Build 9");
    EXPECT_EQ(UpdateCheckAddress(),
              std::wstring(WebSiteAddress) + L"/go/check-for-update/?product=ordanel&version=4.10.2.9");
}

TEST_F(DefaultFileRule, VersionExeWithoutVersionInformationLeavesTheUpdateCheckVersionEmpty) {
    CopyFileOrThrow(ProbePath(L"probe_noversion"), VersionExe);
    TScopedPath remove(VersionExe);
    EXPECT_EQ(GetFileVersionString(L""), L"");
    EXPECT_EQ(UpdateCheckAddress(), std::wstring(WebSiteAddress) + L"/go/check-for-update/?product=ordanel&version=");
}

TEST_F(DefaultFileRule, AFolderNamedVersionExeDoesNotCount) {
    ASSERT_TRUE(CreateDirectoryW(VersionExe.c_str(), nullptr));
    TScopedPath remove(VersionExe);
    EXPECT_EQ(DefaultVersionFile(), ProgramFileName());
    EXPECT_EQ(GetFileVersionString(L""), L"4.0.0.51");
}

} // namespace
