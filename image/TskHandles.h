#pragma once
#include <memory>

#include <tsk/libtsk.h>

// The library's objects, each closed by the library's own call when its owner lets it go.
struct TTskCloser {
    void operator()(TSK_IMG_INFO* Image) const { tsk_img_close(Image); }
    void operator()(TSK_VS_INFO* Volumes) const { tsk_vs_close(Volumes); }
    void operator()(TSK_FS_INFO* FileSystem) const { tsk_fs_close(FileSystem); }
    void operator()(TSK_FS_FILE* File) const { tsk_fs_file_close(File); }
};
template <typename T> using TTskHandle = std::unique_ptr<T, TTskCloser>;

// The library's words for its last error, on this thread; a plain phrase where it has none.
std::wstring TskErrorText();
