// The Windows exporter reads no disk images: given one, it says that the Linux exporter reads them and
// ends with status 2 before reading anything.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/TempFolder.h"
#include "win/results/ExporterRun.h"

TEST(DiskImages, TheWindowsExporterSendsThemToTheLinuxOne) {
    TTempFolder T;
    std::string Disk(4096, '\0');
    Disk[510] = 0x55;
    Disk[511] = static_cast<char>(0xAA);
    std::ofstream(T / "disk.dd", std::ios::binary) << Disk;
    std::ofstream(T / "case.E01", std::ios::binary) << std::string("EVF\x09\x0d\x0a\xff\x00", 8) << Disk;
    for (const char* Image : {"disk.dd", "case.E01"}) {
        const TExporterExit Exit = RunExporterProcess(L"\"" + (T / Image).wstring() + L"\"", T);
        EXPECT_EQ(Exit.Code, 2u);
        EXPECT_NE(Exit.Err.find("disk images are read by the Linux exporter, not on Windows: "),
                  std::string::npos)
            << Exit.Err;
        EXPECT_NE(Exit.Err.find(Image), std::string::npos) << Exit.Err;
    }
}
