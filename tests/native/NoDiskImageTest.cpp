// An exporter built without the Sleuth Kit's library (the 64-bit ARM one) refuses a disk image before
// reading anything, and still reads what is no disk image.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ExporterRun.h"
#include "support/IndexDatWriter.h"
#include "support/TempFolder.h"

TEST(NoDiskImages, AnImageIsRefusedBeforeAnythingIsRead) {
    TTempFolder T;
    TIndexDatWriter File;
    File.Header().Url("http://example.com/", 0x01CE1D6A00000000, 0x01CE1D6B00000000).FinishHeader();
    File.Save(T / "index.dat");
    std::string Disk(4096, '\0');
    Disk[510] = 0x55;
    Disk[511] = static_cast<char>(0xAA);
    std::ofstream(T / "disk.dd", std::ios::binary) << Disk;
    std::ofstream(T / "case.E01", std::ios::binary) << std::string("EVF\x09\x0d\x0a\xff\x00", 8) << Disk;

    for (const std::string Image : {"disk.dd", "case.E01"}) {
        const TRun Run = RunExporter((T / "index.dat").string() + " " + (T / Image).string(), T);
        EXPECT_EQ(Run.Code, 2);
        EXPECT_EQ(Run.Out, "");
        EXPECT_NE(Run.Err.find("reads no disk images: " + (T / Image).string()), std::string::npos)
            << Run.Err;
    }
    EXPECT_EQ(RunExporter((T / "index.dat").string(), T).Code, 0);
}
