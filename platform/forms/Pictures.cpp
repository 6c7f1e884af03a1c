/*
 * Loads bitmap and PNG pictures from files, resources or memory and draws them on a canvas. Every
 * source becomes a TCustomMemoryStream first, so all loading meets in the picture's
 * LoadFromStream. TBitmap has GDI convert the pixels to a 24-bit section and can lend a canvas to
 * paint on it, while TPngImage decodes through the Windows Imaging Component to 32-bit pixels and
 * blends them by their alpha. Bad data is reported by exceptions.
 */
#include "Pictures.h"

#include <wincodec.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "ComPtr.h"
#include "Handles.h"
#include "SysUtils.h"

namespace forms {

TMemoryStream::TMemoryStream(const void* Data, size_t Size)
    : FBytes(static_cast<const uint8_t*>(Data), static_cast<const uint8_t*>(Data) + Size) {}

void TMemoryStream::LoadFromFile(const std::wstring& FileName) {
    // Closed on every way out, a failure to make room for the bytes among them.
    const TFileHandle File(CreateFileW(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    if (!File)
        RaiseLastOSError();
    LARGE_INTEGER Size{};
    GetFileSizeEx(File.get(), &Size);
    FBytes.resize(static_cast<size_t>(Size.QuadPart));
    DWORD Read = 0;
    if (!FBytes.empty() &&
        !ReadFile(File.get(), FBytes.data(), static_cast<DWORD>(FBytes.size()), &Read, nullptr))
        RaiseLastOSError();
    // Cuts the buffer to what was really read, as another program may have shortened the file
    // since its size was taken. An empty file skips the read and ends with no bytes.
    FBytes.resize(Read);
}

// The stream points into the module's own memory without copying, so the module must stay loaded
// as long as the stream is used.
TResourceStream::TResourceStream(HINSTANCE Instance, const std::wstring& Name, const wchar_t* Type) {
    HRSRC Info = FindResourceW(Instance, Name.c_str(), Type);
    if (!Info)
        throw std::runtime_error("Resource " + WideToUtf8(Name) + " not found");
    HGLOBAL Global = LoadResource(Instance, Info);
    if (!Global)
        throw std::runtime_error("Resource " + WideToUtf8(Name) + " not found");
    // Resources of a loaded module need no unlocking or freeing.
    FMemory = LockResource(Global);
    FSize = SizeofResource(Instance, Info);
}

// The stream ends with this call, so a LoadFromStream override must copy whatever it wants to
// keep.
void TGraphic::LoadFromResourceName(HINSTANCE Instance, const std::wstring& Name, const wchar_t* Type) {
    TResourceStream Stream(Instance, Name, Type);
    LoadFromStream(Stream);
}

void TGraphic::LoadFromFile(const std::wstring& FileName) {
    TMemoryStream Stream;
    Stream.LoadFromFile(FileName);
    LoadFromStream(Stream);
}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // The canvas goes before the device context it draws on. The context then gets its first
    // bitmap back, because GDI won't delete a bitmap that is still selected.
    FCanvas.reset();
    if (FDC && FOldBitmap)
        SelectObject(FDC.get(), FOldBitmap);
}

// Leaves an empty picture when either size is zero or negative. The sizes are set only after the
// section exists, so Empty() also holds if creating it fails.
void TBitmap::Reset(int AWidth, int AHeight) {
    FCanvas.reset();
    if (FDC && FOldBitmap)
        SelectObject(FDC.get(), FOldBitmap);
    FOldBitmap = nullptr;
    FDC.reset();
    FBitmap.reset();
    FWidth = FHeight = 0;
    if (AWidth <= 0 || AHeight <= 0)
        return;
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = AWidth;
    Info.bmiHeader.biHeight = AHeight;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 24;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    FBitmap.reset(CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0));
    if (!FBitmap)
        RaiseLastOSError();
    FWidth = AWidth;
    FHeight = AHeight;
}

// Old pixels are not carried over; the new area starts white.
void TBitmap::SetSize(int AWidth, int AHeight) {
    Reset(AWidth, AHeight);
    if (FBitmap) {
        RECT R{0, 0, FWidth, FHeight};
        FillRect(Canvas().Handle(), &R, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
}

// Made on first use and kept until Reset, so a reference taken before SetSize or LoadFromStream
// must not be used after it.
TCanvas& TBitmap::Canvas() {
    if (!FCanvas) {
        FDC.reset(CreateCompatibleDC(nullptr));
        if (FBitmap)
            FOldBitmap = SelectObject(FDC.get(), FBitmap.get());
        FCanvas = std::make_unique<TCanvas>(FDC.get());
    }
    return *FCanvas;
}

void TBitmap::LoadFromStream(const TCustomMemoryStream& Stream) {
    const auto* Bytes = static_cast<const uint8_t*>(Stream.Memory());
    size_t Size = Stream.Size();
    BITMAPFILEHEADER File{};
    BITMAPINFOHEADER Header{};
    if (Size < sizeof(File) + sizeof(Header))
        throw std::runtime_error("Bitmap image is not valid");
    std::memcpy(&File, Bytes, sizeof(File));
    std::memcpy(&Header, Bytes + sizeof(File), sizeof(Header));
    if (File.bfType != 0x4D42 || Header.biSize < sizeof(BITMAPINFOHEADER) || Header.biWidth <= 0 ||
        Header.biHeight == 0 || File.bfOffBits >= Size)
        throw std::runtime_error("Bitmap image is not valid");
    int W = Header.biWidth;
    // A negative height marks a file stored top row first: -50 means 50 rows.
    int H = Header.biHeight < 0 ? -Header.biHeight : Header.biHeight;
    Reset(W, H);
    // Let GDI convert whatever depth the file has into our 24-bit section.
    std::vector<uint8_t> InfoBytes(Bytes + sizeof(File), Bytes + File.bfOffBits);
    const auto* Info = reinterpret_cast<const BITMAPINFO*>(InfoBytes.data());
    size_t BitsSize = Size - File.bfOffBits;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units,
    // so 16 bytes for 15 of data.
    size_t Stride = ((static_cast<size_t>(W) * Header.biBitCount + 31) / 32) * 4;
    // Only uncompressed data has a length that follows from the picture's size.
    if (Header.biCompression == BI_RGB && BitsSize < Stride * static_cast<size_t>(H))
        throw std::runtime_error("Bitmap image is not valid");
    TWindowDC Screen;
    // SetDIBits needs a bitmap that is selected into no device context, which holds here because
    // Reset dropped the canvas.
    if (!SetDIBits(Screen.Handle(), FBitmap.get(), 0, static_cast<UINT>(H), Bytes + File.bfOffBits, Info,
                   DIB_RGB_COLORS))
        throw std::runtime_error("Bitmap image is not valid");
}

void TBitmap::Draw(TCanvas& Target, const RECT& Rect) {
    if (Empty())
        return;
    HDC Source = Canvas().Handle();
    int W = Rect.right - Rect.left, H = Rect.bottom - Rect.top;
    if (W == FWidth && H == FHeight) {
        BitBlt(Target.Handle(), Rect.left, Rect.top, W, H, Source, 0, 0, SRCCOPY);
    } else {
        int OldMode = SetStretchBltMode(Target.Handle(), COLORONCOLOR);
        StretchBlt(Target.Handle(), Rect.left, Rect.top, W, H, Source, 0, 0, FWidth, FHeight, SRCCOPY);
        // The target belongs to the caller, so its stretch mode is put back.
        SetStretchBltMode(Target.Handle(), OldMode);
    }
}

namespace {

struct ComScope {
    HRESULT Result;
    ComScope() : Result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        // A thread already initialised in this mode returns S_FALSE, which counts as success and
        // also needs its CoUninitialize. A thread in another mode fails here and must not be
        // uninitialised.
        if (SUCCEEDED(Result))
            CoUninitialize();
    }
};

void Check(HRESULT Result) {
    if (FAILED(Result))
        throw std::runtime_error("PNG image is not valid");
}

} // namespace

void TPngImage::LoadFromStream(const TCustomMemoryStream& Stream) {
    LoadFromBytes(Stream.Memory(), Stream.Size());
}

void TPngImage::LoadFromBytes(const void* Data, size_t Size) {
    // Declared first so that it is destroyed last, after the COM pointers below have released
    // their objects.
    ComScope Com;
    ComPtr<IWICImagingFactory> Factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           reinterpret_cast<void**>(&Factory)));
    ComPtr<IWICStream> WicStream;
    Check(Factory->CreateStream(&WicStream));
    // The stream reads Data in place, so the bytes must stay valid until this method returns.
    Check(WicStream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(Data)),
                                          static_cast<DWORD>(Size)));
    ComPtr<IWICBitmapDecoder> Decoder;
    Check(Factory->CreateDecoderFromStream(WicStream.P, nullptr, WICDecodeMetadataCacheOnDemand, &Decoder));
    ComPtr<IWICBitmapFrameDecode> Frame;
    Check(Decoder->GetFrame(0, &Frame));
    ComPtr<IWICFormatConverter> Converter;
    Check(Factory->CreateFormatConverter(&Converter));
    // Any source format becomes premultiplied BGRA, the form GdiAlphaBlend expects with
    // AC_SRC_ALPHA.
    Check(Converter->Initialize(Frame.P, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom));
    UINT W = 0, H = 0;
    Check(Converter->GetSize(&W, &H));
    if (W == 0 || H == 0 || W > 32768 || H > 32768)
        throw std::runtime_error("PNG image is not valid");

    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = static_cast<LONG>(W);
    // Negative for top row first, the order in which CopyPixels writes and Pixels() hands out.
    Info.bmiHeader.biHeight = -static_cast<LONG>(H);
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    UniqueBitmap Bitmap(CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0));
    if (!Bitmap)
        RaiseLastOSError();
    Check(Converter->CopyPixels(nullptr, W * 4, W * H * 4, static_cast<BYTE*>(Bits)));
    // Members change only once decoding has succeeded, so a failed load keeps the previous
    // picture. FPixels points into the section's memory and lasts as long as FBitmap does.
    FBitmap = std::move(Bitmap);
    FPixels = static_cast<uint32_t*>(Bits);
    FWidth = static_cast<int>(W);
    FHeight = static_cast<int>(H);
}

void TPngImage::Draw(TCanvas& Target, const RECT& Rect) {
    if (Empty())
        return;
    UniqueMemoryDC Source(CreateCompatibleDC(Target.Handle()));
    HGDIOBJ Old = SelectObject(Source.get(), FBitmap.get());
    // A constant alpha of 255 leaves the blending to each pixel's own alpha.
    BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(Target.Handle(), Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top,
                  Source.get(), 0, 0, FWidth, FHeight, Blend);
    SelectObject(Source.get(), Old);
}

} // namespace forms
