/*
 * Opens a disk image through The Sleuth Kit, finds the index.dat files in its file systems and
 * gathers the stretches of disk worth carving for records. Open must succeed first: it sorts what
 * it finds into file systems and bare ranges, which the other methods then work through. The
 * library's walks report to free callback functions, which get their state through the untyped
 * Context pointer. An entry found by the name walk carries a file system index and a metadata
 * address, and OpenFile turns these back into readable bytes. Carve ranges are byte positions from
 * the start of the media, the same positions that the source from Media reads. A walk that stops
 * early keeps what it found and adds a line to FNotes.
 */
#include "DiskImage.h"

#include <algorithm>
#include <string_view>

#include "reader/AsciiFold.h"
#include "reader/FileSignature.h"
#include "reader/NativePath.h"

// Takes the library's last error and clears it, so call it straight after the failing call: a
// second call would give only the fallback text.
std::wstring TskErrorText() {
    const char* Text = tsk_error_get();
    std::string Line = Text && *Text ? Text : "the library gives no reason";
    while (!Line.empty() && (Line.back() == '\n' || Line.back() == ' '))
        Line.pop_back();
    // Reset only after Line holds a copy, since Text points into the library's own error storage.
    tsk_error_reset();
    return NativePathToWide(Line);
}

namespace {

// A file's bytes inside the image, read through the library's view of its file system, which follows the
// file's clusters wherever they lie (a deleted file's where the file system still tells them).
class TImageFileBytes : public TByteSource {
  public:
    // Takes over the handle. File and its meta must not be null, because Size reads through both
    // unchecked; OpenFile makes sure of that.
    explicit TImageFileBytes(TTskHandle<TSK_FS_FILE> File) : FFile(std::move(File)) {}
    uint64_t Size() const override { return static_cast<uint64_t>(FFile->meta->size); }
    // A return of 0 has two meanings: the end of the file, with Failure left alone, or an error,
    // with Failure set. A read across the end is cut short: at position 900 of a 1000-byte file, a
    // Count of 512 becomes 100.
    uint32_t ReadAt(uint64_t Position, void* Target, uint32_t Count, std::wstring& Failure) override {
        if (Position >= Size())
            return 0;
        // Subtracting cannot wrap here, as Position is below Size, and the cast loses nothing, as
        // the difference is smaller than the 32-bit Count.
        if (Count > Size() - Position)
            Count = static_cast<uint32_t>(Size() - Position);
        const ssize_t Got = tsk_fs_file_read(FFile.get(), static_cast<TSK_OFF_T>(Position),
                                             static_cast<char*>(Target), Count, TSK_FS_FILE_READ_FLAG_NONE);
        // Test the sign before the cast: -1 as an unsigned 32-bit number would pass for a read of
        // 4294967295 bytes.
        if (Got < 0) {
            Failure = TskErrorText();
            return 0;
        }
        return static_cast<uint32_t>(Got);
    }

  private:
    TTskHandle<TSK_FS_FILE> FFile;
};

// Every byte of the disk, as the library reads it out of the image's container.
class TImageMediaBytes : public TByteSource {
  public:
    // The image is borrowed, so this source must be gone before the TDiskImage closes it.
    explicit TImageMediaBytes(TSK_IMG_INFO* Image) : FImage(Image) {}
    uint64_t Size() const override { return static_cast<uint64_t>(FImage->size); }
    uint32_t ReadAt(uint64_t Position, void* Target, uint32_t Count, std::wstring& Failure) override {
        if (Position >= Size())
            return 0;
        if (Count > Size() - Position)
            Count = static_cast<uint32_t>(Size() - Position);
        const ssize_t Got =
            tsk_img_read(FImage, static_cast<TSK_OFF_T>(Position), static_cast<char*>(Target), Count);
        if (Got < 0) {
            Failure = TskErrorText();
            return 0;
        }
        return static_cast<uint32_t>(Got);
    }

  private:
    TSK_IMG_INFO* FImage;
};

// The length is tested first, so names of other lengths are never converted.
bool IsIndexDatName(std::string_view Name) {
    return Name.size() == 9 && SameTextAsciiFold(NativePathToWide(Name), L"index.dat");
}

// A FAT file system gives up the first letter of a deleted file's short name (the library shows it as
// "_"): there a deleted "_NDEX.DAT" is an index.dat file too.
bool IsDeletedFatIndexDatName(std::string_view Name) {
    // Whatever stands in the first place is ignored, so "XNDEX.DAT" matches as well; VisitName
    // therefore asks this only for deleted files on FAT. The length test also keeps substr(1) from
    // throwing on an empty name.
    return Name.size() == 9 && SameTextAsciiFold(NativePathToWide(Name.substr(1)), L"ndex.dat");
}

struct TFinding {
    const std::wstring* Image;
    size_t FileSystem;
    std::vector<TImageFile>* Found;
};

// Returns TSK_WALK_CONT on every path, so an entry that is passed over never ends the walk.
TSK_WALK_RET_ENUM VisitName(TSK_FS_FILE* File, const char* Folder, void* Context) {
    auto& F = *static_cast<TFinding*>(Context);
    const TSK_FS_NAME* Name = File->name;
    const TSK_FS_META* Meta = File->meta;
    if (!Name || !Name->name || !Meta || Meta->type != TSK_FS_META_TYPE_REG)
        return TSK_WALK_CONT;
    // The name and the metadata carry their own flags, and either one being unallocated marks the
    // file as deleted.
    const bool NameGone = (Name->flags & TSK_FS_NAME_FLAG_UNALLOC) != 0;
    const bool Deleted = NameGone || (Meta->flags & TSK_FS_META_FLAG_UNALLOC) != 0;
    const std::string_view Own = Name->name;
    if (!IsIndexDatName(Own) &&
        !(Deleted && TSK_FS_TYPE_ISFAT(File->fs_info->ftype) && IsDeletedFatIndexDatName(Own)))
        return TSK_WALK_CONT;
    // A deleted name whose metadata another file has taken since: the content is that file's.
    if (NameGone && (Meta->flags & TSK_FS_META_FLAG_ALLOC))
        return TSK_WALK_CONT;
    TImageFile Found;
    Found.FileSystem = F.FileSystem;
    // The address is kept instead of File, which belongs to the library and is good only during
    // this call.
    Found.Meta = Meta->addr;
    Found.Size = static_cast<uint64_t>(Meta->size);
    Found.Deleted = Deleted;
    // Gives, for example, "disk.dd@1048576/Windows/index.dat (deleted)". No separator is added
    // after Folder, because the walk's folder paths already end in a slash.
    Found.Source = *F.Image + L"@" + std::to_wstring(File->fs_info->offset) + L"/" +
                   NativePathToWide(std::string(Folder ? Folder : "") + std::string(Own)) +
                   (Deleted ? L" (deleted)" : L"");
    F.Found->push_back(std::move(Found));
    return TSK_WALK_CONT;
}

// Adds the bytes from First on, Length of them, to Area, joined to the range before where they meet it.
void AddRange(TCarveArea& Area, uint64_t First, uint64_t Length) {
    // Only the last range is looked at, so blocks join when they arrive in disk order. Blocks of
    // 4096 bytes at 8192, 12288 and 20480 give 8192 to 16384 and 20480 to 24576, each End being
    // exclusive.
    if (!Area.Ranges.empty() && Area.Ranges.back().End == First)
        Area.Ranges.back().End += Length;
    else
        Area.Ranges.push_back({First, First + Length});
}

// Block addresses count from the start of the file system, so its offset is added: block 10 of
// 4096 bytes in a file system at 1048576 starts at 1089536.
TSK_WALK_RET_ENUM VisitUnallocatedBlock(const TSK_FS_BLOCK* Block, void* Context) {
    const TSK_FS_INFO* FileSystem = Block->fs_info;
    AddRange(*static_cast<TCarveArea*>(Context),
             static_cast<uint64_t>(FileSystem->offset) + Block->addr * FileSystem->block_size,
             FileSystem->block_size);
    return TSK_WALK_CONT;
}

// Adds Length and not a whole block, since a file may use only part of its last one. Ranges stay
// in the order of the file's content, even where that jumps backwards on the disk.
TSK_WALK_RET_ENUM VisitFileBlock(TSK_FS_FILE* File, TSK_OFF_T, TSK_DADDR_T Address, char*, size_t Length,
                                 TSK_FS_BLOCK_FLAG_ENUM Flags, void* Context) {
    // Data kept in the file's record, or never written, lies in no block of its own.
    if (Flags & (TSK_FS_BLOCK_FLAG_RES | TSK_FS_BLOCK_FLAG_SPARSE))
        return TSK_WALK_CONT;
    const TSK_FS_INFO* FileSystem = File->fs_info;
    AddRange(*static_cast<TCarveArea*>(Context),
             static_cast<uint64_t>(FileSystem->offset) + Address * FileSystem->block_size, Length);
    return TSK_WALK_CONT;
}

} // namespace

// Tries the container, then a partition table, then one file system over the whole image. Why is
// set only for Unreadable. The lists are added to and never cleared, so call this once per object.
TDiskImage::TOpened TDiskImage::Open(const std::wstring& Path, std::wstring& Why) {
    FPath = Path;
    const std::string Native = WidePathToNative(Path);
    const TFileSignature Signature = SignatureOfFile(Path);
    FImage.reset(tsk_img_open_utf8_sing(Native.c_str(), TSK_IMG_TYPE_DETECT, 0));
    // The library takes a container it cannot open for raw bytes: the container's own signature tells.
    if (!FImage || (Signature == TFileSignature::ImageContainer && TSK_IMG_TYPE_ISRAW(FImage->itype))) {
        // Without a container's signature, a failed open just means some other kind of file; with
        // it, the image is damaged or unsupported.
        if (Signature != TFileSignature::ImageContainer)
            return TOpened::NotAnImage;
        Why = FImage ? L"a disk image that the library cannot open" : TskErrorText();
        FImage.reset();
        return TOpened::Unreadable;
    }
    // A container that opens yet whose media cannot be read (a segment cut short) is damaged, not empty.
    char First[512];
    if (!TSK_IMG_TYPE_ISRAW(FImage->itype) && FImage->size > 0 &&
        tsk_img_read(FImage.get(), 0, First,
                     std::min<size_t>(sizeof First, static_cast<size_t>(FImage->size))) < 0) {
        Why = L"its media cannot be read: " + TskErrorText();
        FImage.reset();
        return TOpened::Unreadable;
    }
    // Clears what earlier calls left, so that a later error text tells of its own failure.
    tsk_error_reset();
    FVolumes.reset(tsk_vs_open(FImage.get(), 0, TSK_VS_TYPE_DETECT));
    if (FVolumes) {
        for (TSK_PNUM_T i = 0; i < FVolumes->part_count; ++i) {
            const TSK_VS_PART_INFO* Part = tsk_vs_part_get(FVolumes.get(), i);
            if (!Part)
                continue;
            // Start and length count in the volume system's blocks: a start of 2048 with blocks of
            // 512 bytes is offset 1048576.
            const uint64_t Offset = Part->start * FVolumes->block_size;
            const uint64_t Length = Part->len * FVolumes->block_size;
            // Space outside the partitions has no file system to ask, so it is carved whole. The
            // partition tables' own entries, marked META, are left out.
            if ((Part->flags & TSK_VS_PART_FLAG_UNALLOC) && !(Part->flags & TSK_VS_PART_FLAG_META)) {
                FBare.push_back({Path + L"@" + std::to_wstring(Offset) + L"/$Unpartitioned",
                                 {{Offset, Offset + Length}}});
                continue;
            }
            if (!(Part->flags & TSK_VS_PART_FLAG_ALLOC))
                continue;
            TTskHandle<TSK_FS_INFO> FileSystem(tsk_fs_open_vol(Part, TSK_FS_TYPE_DETECT));
            if (FileSystem) {
                // Not added to FBare as well: CarveAreas takes this volume's unallocated blocks
                // itself, and the full range would carve them twice.
                AddFileSystem(std::move(FileSystem));
                continue;
            }
            tsk_error_reset();
            FBare.push_back({Path + L"@" + std::to_wstring(Offset), {{Offset, Offset + Length}}});
            FNotes.push_back(L"no file system that can be read in the volume at offset " +
                             std::to_wstring(Offset) + L" of " + Path + L" (" +
                             NativePathToWide(Part->desc ? Part->desc : "") + L")");
        }
        // With a partition table the answer is Image even if no file system opened; the volumes
        // are then in FBare.
        return TOpened::Image;
    }
    tsk_error_reset();
    TTskHandle<TSK_FS_INFO> FileSystem(tsk_fs_open_img(FImage.get(), 0, TSK_FS_TYPE_DETECT));
    if (FileSystem) {
        AddFileSystem(std::move(FileSystem));
        return TOpened::Image;
    }
    tsk_error_reset();
    // Raw bytes with neither a partition table nor a file system are no disk image the library knows.
    if (TSK_IMG_TYPE_ISRAW(FImage->itype)) {
        FImage.reset();
        return TOpened::NotAnImage;
    }
    // Only a container gets this far, so its whole media becomes one range to carve.
    FBare.push_back({Path + L"@0", {{0, static_cast<uint64_t>(FImage->size)}}});
    FNotes.push_back(L"no partition table or file system that can be read in " + Path);
    return TOpened::Image;
}

// The position in this list is what TImageFile::FileSystem holds, so entries must not be moved or
// removed while such files are in use.
void TDiskImage::AddFileSystem(TTskHandle<TSK_FS_INFO> FileSystem) {
    FFileSystems.push_back(std::move(FileSystem));
}

std::vector<TImageFile> TDiskImage::FindIndexDatFiles() {
    std::vector<TImageFile> Found;
    for (size_t i = 0; i < FFileSystems.size(); ++i) {
        TSK_FS_INFO* FileSystem = FFileSystems[i].get();
        TFinding Finding{&FPath, i, &Found};
        // Both ALLOC and UNALLOC are asked for, so that deleted names are visited beside the
        // living ones.
        const auto Flags = static_cast<TSK_FS_DIR_WALK_FLAG_ENUM>(
            TSK_FS_DIR_WALK_FLAG_ALLOC | TSK_FS_DIR_WALK_FLAG_UNALLOC | TSK_FS_DIR_WALK_FLAG_RECURSE);
        if (tsk_fs_dir_walk(FileSystem, FileSystem->root_inum, Flags, VisitName, &Finding) != 0)
            FNotes.push_back(L"the folders of the file system at offset " +
                             std::to_wstring(FileSystem->offset) + L" of " + FPath +
                             L" were walked only in part: " + TskErrorText());
    }
    return Found;
}

// File must come from FindIndexDatFiles of this same object, as its index is used unchecked.
// Opening by metadata address and not by path also reaches deleted files. The source still reads
// through the file system, so it must not outlive this object.
std::unique_ptr<TByteSource> TDiskImage::OpenFile(const TImageFile& File, std::wstring& Why) {
    TTskHandle<TSK_FS_FILE> Opened(tsk_fs_file_open_meta(FFileSystems[File.FileSystem].get(), nullptr,
                                                         static_cast<TSK_INUM_T>(File.Meta)));
    if (!Opened || !Opened->meta) {
        Why = TskErrorText();
        return nullptr;
    }
    return std::make_unique<TImageFileBytes>(std::move(Opened));
}

// Valid only after Open has returned Image, since FImage is null otherwise.
std::unique_ptr<TByteSource> TDiskImage::Media() {
    return std::make_unique<TImageMediaBytes>(FImage.get());
}

std::vector<TCarveArea> TDiskImage::CarveAreas() {
    std::vector<TCarveArea> Areas;
    for (const TTskHandle<TSK_FS_INFO>& Handle : FFileSystems) {
        TSK_FS_INFO* FileSystem = Handle.get();
        const std::wstring Volume = FPath + L"@" + std::to_wstring(FileSystem->offset);
        TCarveArea Unallocated{Volume + L"/$Unallocated", {}};
        // AONLY asks for addresses without content, which is all the callback uses, so the free
        // space is not read here.
        const auto Flags = static_cast<TSK_FS_BLOCK_WALK_FLAG_ENUM>(TSK_FS_BLOCK_WALK_FLAG_UNALLOC |
                                                                    TSK_FS_BLOCK_WALK_FLAG_AONLY);
        if (tsk_fs_block_walk(FileSystem, FileSystem->first_block, FileSystem->last_block, Flags,
                              VisitUnallocatedBlock, &Unallocated) != 0)
            FNotes.push_back(L"the unallocated space of the file system at offset " +
                             std::to_wstring(FileSystem->offset) + L" of " + FPath +
                             L" was found only in part: " + TskErrorText());
        Areas.push_back(std::move(Unallocated));
        for (const char* PageFile : {"pagefile.sys", "swapfile.sys"}) {
            TTskHandle<TSK_FS_FILE> File(
                tsk_fs_file_open(FileSystem, nullptr, (std::string("/") + PageFile).c_str()));
            if (!File) {
                // A volume without this page file is normal, so the error is dropped and no note
                // is made.
                tsk_error_reset();
                continue;
            }
            TCarveArea Pages{Volume + L"/" + NativePathToWide(PageFile), {}};
            const auto WalkFlags = static_cast<TSK_FS_FILE_WALK_FLAG_ENUM>(TSK_FS_FILE_WALK_FLAG_AONLY |
                                                                           TSK_FS_FILE_WALK_FLAG_NOSPARSE);
            if (tsk_fs_file_walk(File.get(), WalkFlags, VisitFileBlock, &Pages) != 0)
                FNotes.push_back(L"the page file " + Pages.Source + L" was found only in part: " +
                                 TskErrorText());
            // Moved only after the note above has used Pages.Source.
            Areas.push_back(std::move(Pages));
        }
    }
    // Copied and not moved, so that a second call still finds the bare ranges.
    Areas.insert(Areas.end(), FBare.begin(), FBare.end());
    return Areas;
}
