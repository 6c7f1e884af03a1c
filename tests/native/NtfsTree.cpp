// ntfs-tree IMAGE mkdir|delete PATH: makes a folder in an NTFS file system, or deletes a file as
// Windows does (its clusters and record freed, its name taken out of its folder), through libntfs-3g,
// for tests that build disk images where nothing can be mounted. PATH begins with "/".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime> // ntfstime.h uses time() without including it
#include <string>

#include <sys/stat.h>

// The library's headers lean on each other in this order.
extern "C" {
#include <ntfs-3g/types.h>

#include <ntfs-3g/volume.h>

#include <ntfs-3g/inode.h>

#include <ntfs-3g/dir.h>

#include <ntfs-3g/unistr.h>
}

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[2], "mkdir") != 0 && std::strcmp(argv[2], "delete") != 0)) {
        std::fputs("usage: ntfs-tree IMAGE mkdir|delete /PATH\n", stderr);
        return 2;
    }
    ntfs_volume* Volume = ntfs_mount(argv[1], static_cast<ntfs_mount_flags>(0));
    if (!Volume) {
        std::perror(argv[1]);
        return 1;
    }
    const std::string Path = argv[3];
    const size_t Cut = Path.rfind('/');
    const std::string Parent = Cut == 0 ? "/" : Path.substr(0, Cut), Name = Path.substr(Cut + 1);
    ntfs_inode* Folder = ntfs_pathname_to_inode(Volume, nullptr, Parent.c_str());
    ntfschar* Wide = nullptr;
    const int Length = ntfs_mbstoucs(Name.c_str(), &Wide);
    bool Done = false;
    if (Folder && Length > 0) {
        if (std::strcmp(argv[2], "mkdir") == 0) {
            ntfs_inode* Made = ntfs_create(Folder, 0, Wide, static_cast<u8>(Length), S_IFDIR);
            Done = Made && ntfs_inode_close(Made) == 0;
            ntfs_inode_close(Folder);
        } else {
            ntfs_inode* File = ntfs_pathname_to_inode(Volume, nullptr, Path.c_str());
            // Closes both inodes, whatever comes of it.
            Done =
                File && ntfs_delete(Volume, Path.c_str(), File, Folder, Wide, static_cast<u8>(Length)) == 0;
        }
    }
    std::free(Wide);
    if (!Done)
        std::perror(Path.c_str());
    return ntfs_umount(Volume, FALSE) == 0 && Done ? 0 : 1;
}
