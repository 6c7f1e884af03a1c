#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Writes a file so that it is either whole or not touched: Produce hands its output, piece by piece, to
// the writer it is given; that goes to a new file in the target's folder, which takes the target's
// place (replacing an existing file) only once everything is written and flushed. On any failure the
// new file is removed and whatever was at Path stays as it was. The result is 0 on success, else the
// system's error code.
using TWritePiece = std::function<void(const std::string& Piece)>;
DWORD SaveWholeFile(const std::wstring& Path, const std::function<void(const TWritePiece& Write)>& Produce);
