#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"

namespace forms {

// A read-only block of bytes a picture can be loaded from.
class TCustomMemoryStream : public TObject {
  public:
    virtual const void* Memory() const = 0;
    virtual size_t Size() const = 0;
};

class TMemoryStream : public TCustomMemoryStream {
  public:
    TMemoryStream() = default;
    TMemoryStream(const void* Data, size_t Size);
    const void* Memory() const override { return FBytes.data(); }
    size_t Size() const override { return FBytes.size(); }
    void LoadFromFile(const std::wstring& FileName);

  private:
    std::vector<uint8_t> FBytes;
};

// The bytes of a resource of the module, looked up by name and type. Throws when it is missing.
class TResourceStream : public TCustomMemoryStream {
  public:
    TResourceStream(HINSTANCE Instance, const std::wstring& Name, const wchar_t* Type);
    const void* Memory() const override { return FMemory; }
    size_t Size() const override { return FSize; }

  private:
    const void* FMemory = nullptr;
    size_t FSize = 0;
};

class TGraphic : public TObject {
  public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    // Draws the whole picture into Rect (stretched when the sizes differ).
    virtual void Draw(TCanvas& Canvas, const RECT& Rect) = 0;
    virtual void LoadFromStream(const TCustomMemoryStream& Stream) = 0;
    void LoadFromResourceName(HINSTANCE Instance, const std::wstring& Name, const wchar_t* Type);
    void LoadFromFile(const std::wstring& FileName);
};

// A 24-bit device-independent bitmap with a canvas of its own.
class TBitmap : public TGraphic {
  public:
    TBitmap();
    ~TBitmap() override;
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void SetSize(int Width, int Height);
    void Draw(TCanvas& Canvas, const RECT& Rect) override;
    // A Windows bitmap file (BITMAPFILEHEADER first).
    void LoadFromStream(const TCustomMemoryStream& Stream) override;
    TCanvas& Canvas();
    HBITMAP Handle() const { return FBitmap.get(); }

  private:
    void Reset(int Width, int Height);
    int FWidth = 0;
    int FHeight = 0;
    UniqueBitmap FBitmap;
    UniqueMemoryDC FDC;
    HGDIOBJ FOldBitmap = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
};

// A PNG picture decoded to 32-bit premultiplied BGRA and drawn with its alpha channel.
class TPngImage : public TGraphic {
  public:
    TPngImage() = default;
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void Draw(TCanvas& Canvas, const RECT& Rect) override;
    void LoadFromStream(const TCustomMemoryStream& Stream) override;
    void LoadFromBytes(const void* Data, size_t Size);
    HBITMAP Handle() const { return FBitmap.get(); }
    // Premultiplied BGRA, top row first.
    const uint32_t* Pixels() const { return FPixels; }

  private:
    int FWidth = 0;
    int FHeight = 0;
    UniqueBitmap FBitmap;
    uint32_t* FPixels = nullptr;
};

} // namespace forms
