/*
 * Checks how files and folders that could not be read, or only in part, are told to the user. The
 * first tests fill a TReadingProblems by hand and compare the short summary and the longer details
 * as text. The window test then produces one locked and one damaged file on disk, reads their
 * folder and expects the same texts in lblProblems: the summary as its caption, the details as its
 * hint. AccessibleLabel fetches both again the way a screen reader would, and a second reading
 * checks that the label disappears.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include "ResultsTestSupport.h"
#include "reader/FileSystem.h"
#include "results/ReadingProblems.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

namespace {

using W = TIndexDatWriter;

TEST(ReadingProblemsText, CountsFilesAndFoldersNotReadAndFilesDamaged) {
    // The rows cover singular and plural of each noun, "and" between files and folders, the comma
    // before damaged files, and an empty text when there is nothing to tell.
    const struct {
        int Files, Folders, Damaged;
        const wchar_t* Summary;
    } Cases[] = {
        {0, 0, 0, L""},
        {1, 0, 0, L"1 file not read"},
        {2, 0, 0, L"2 files not read"},
        {0, 1, 0, L"1 folder not read"},
        {2, 1, 0, L"2 files and 1 folder not read"},
        {1, 2, 0, L"1 file and 2 folders not read"},
        {0, 0, 1, L"1 file damaged"},
        {1, 0, 3, L"1 file not read, 3 files damaged"},
    };
    for (const auto& C : Cases) {
        TReadingProblems Problems;
        for (int i = 0; i < C.Files; ++i)
            Problems.NotRead.push_back({L"f" + std::to_wstring(i), L"locked"});
        // The third value marks the path as a folder; the entries of files above leave it out.
        // Both kinds share the NotRead list, so the summary must tell them apart by this mark.
        for (int i = 0; i < C.Folders; ++i)
            Problems.NotRead.push_back({L"d" + std::to_wstring(i), L"denied", true});
        for (int i = 0; i < C.Damaged; ++i)
            Problems.Damaged.push_back({L"g" + std::to_wstring(i), L"cut short"});
        EXPECT_EQ(ReadingProblemsSummary(Problems), C.Summary);
    }
}

TEST(ReadingProblemsText, ListsEachPathWithItsReasonUpToTheLinesAllowed) {
    TReadingProblems Problems;
    Problems.NotRead = {{L"C:\\a\\index.dat", L"locked"}, {L"C:\\b", L"denied", true}};
    Problems.Damaged = {{L"C:\\c\\index.dat", L"cut short"}};
    EXPECT_EQ(
        ReadingProblemsDetails(Problems),
        L"Not read:\nC:\\a\\index.dat: locked\nC:\\b: denied\nRead in part:\nC:\\c\\index.dat: cut short");
    // The limit counts paths and not headings: with 1 allowed, the first path is listed and the
    // other two, one not read and one damaged, become "2 more". The heading of the damaged files
    // is dropped along with its only path.
    EXPECT_EQ(ReadingProblemsDetails(Problems, 1), L"Not read:\nC:\\a\\index.dat: locked\n... and 2 more");
}

// What assistive tools read of the label: its name and its description.
std::pair<std::wstring, std::wstring> AccessibleLabel(forms::TWinControl& Parent, const std::wstring& Name) {
    CoInitialize(nullptr); // assistive tools reach the window's objects through COM
    IAccessible* Client = nullptr;
    if (AccessibleObjectFromWindow(Parent.Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&Client)) != S_OK)
        return {};
    long Count = 0;
    Client->get_accChildCount(&Count);
    std::pair<std::wstring, std::wstring> Found;
    // Child ids start at 1, because 0 stands for the object itself.
    for (long Id = 1; Id <= Count; ++Id) {
        VARIANT Child;
        Child.vt = VT_I4;
        Child.lVal = Id;
        BSTR Text = nullptr, Description = nullptr;
        // The strings returned belong to the caller, so both are freed in each round, matched or
        // not; SysFreeString accepts null.
        Client->get_accName(Child, &Text);
        if (Text && Name == Text) {
            Client->get_accDescription(Child, &Description);
            Found = {Text, Description ? Description : L""};
        }
        SysFreeString(Text);
        SysFreeString(Description);
    }
    Client->Release();
    return Found;
}

// A reading of a folder with one file that reads, one that another program holds open without sharing
// and one whose record claims more than the file holds.
TEST(ReadingProblemsWindow, TellsBesideTheCountWhatCouldNotBeReadAndWhyAndNothingWhenAllWasRead) {
    TTempFolder T;
    W().Url("http://fine.example/", W::Time(2013, 3, 10), W::Time(2013, 3, 11))
        .Save((T / "index.dat").string());
    const std::filesystem::path Locked = T.MakeFolder("locked") / "index.dat";
    W().Url("http://locked.example/").Save(Locked.string());
    const std::filesystem::path Damaged = T.MakeFolder("damaged") / "index.dat";
    W::TUrl Long;
    Long.Text = "http://long.example/";
    Long.StoredBlocks = 1000;
    W().Url(Long).Save(Damaged.string());

    TOrdanel2 Window(nullptr);
    // A share mode of 0 makes every further open of the file fail with ERROR_SHARING_VIOLATION
    // while this handle lives. It is taken after Save, which has to write the file, and held until
    // the reading has finished.
    HANDLE Lock = CreateFileW(Locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Lock, INVALID_HANDLE_VALUE);
    Window.StartReading(T.Path().wstring());
    ASSERT_TRUE(PumpUntil([&] { return ReadingFinished(Window); }));
    CloseHandle(Lock);

    EXPECT_TRUE(Window.lblProblems->Visible());
    EXPECT_EQ(Window.lblProblems->Caption(), L"1 file not read, 1 file damaged");
    // The label must begin to the right of the count's end, so that the two do not overlap.
    EXPECT_GT(Window.lblProblems->Left(), Window.Label3->Left() + Window.Label3->Width());
    const std::wstring Hint = Window.lblProblems->Hint();
    // The locked file's reason is compared in full, since the system supplies its text. For the
    // damaged file only the heading and path are compared, which leaves the wording of its reason
    // free.
    EXPECT_NE(Hint.find(L"Not read:\n" + Locked.wstring() + L": " + SystemErrorText(ERROR_SHARING_VIOLATION)),
              std::wstring::npos)
        << testing::PrintToString(Hint);
    EXPECT_NE(Hint.find(L"Read in part:\n" + Damaged.wstring() + L": "), std::wstring::npos)
        << testing::PrintToString(Hint);
    // The label is looked up by its caption among the children of PanelMain, and its description
    // must equal the whole hint.
    EXPECT_EQ(AccessibleLabel(*Window.PanelMain, Window.lblProblems->Caption()),
              std::make_pair(Window.lblProblems->Caption(), Hint));

    // The same folder once the file is free and the damaged one gone: nothing more to tell.
    std::filesystem::remove(Damaged);
    // Close is still enabled from the first reading, so without this the wait below would end at
    // once, before the second reading had finished.
    Window.btnClose->SetEnabled(false);
    Window.StartReading(T.Path().wstring());
    ASSERT_TRUE(PumpUntil([&] { return Window.btnClose->Enabled(); }));
    // The two are the entry that was read before and the one in the file that was locked.
    EXPECT_EQ(Window.Label3->Caption(), L"2");
    EXPECT_FALSE(Window.lblProblems->Visible());
}

} // namespace
