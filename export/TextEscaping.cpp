#include "TextEscaping.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "reader/Simd.h"

namespace {

// Copies an address that is plain printable ASCII with none of the Special characters to At, one byte a
// unit, and returns the copy's end; for any other address, returns null (what was copied is left
// behind, unused). Nearly every address is such a one: one pass without branching checks and copies it.
template <char... Special, typename TUnits> char* CopyPlainUnits(char* At, TUnits Text) {
    uint32_t Other = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const auto c = static_cast<uint32_t>(Text[i]);
        Other |= static_cast<uint32_t>(c - 0x20u >= 0x60u);
        Other |= (static_cast<uint32_t>(c == static_cast<uint32_t>(Special)) | ... | 0u);
        At[i] = static_cast<char>(c);
    }
    return Other ? nullptr : At + Text.size();
}

// Whether any of eight bytes in a word is below 0x20, from 0x80 on, or one of the Special ones.
template <char... Special> bool AnyNotPlain(uint64_t Word) {
    constexpr uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    [[maybe_unused]] const auto AnyZero = [](uint64_t V) { return (V - Ones) & ~V & Highs; };
    return ((Word - Ones * 0x20) & ~Word & Highs) | (Word & Highs) |
           (AnyZero(Word ^ (Ones * static_cast<unsigned char>(Special))) | ... | 0u);
}

// The same for an address kept a byte a unit, sixteen bytes at a time (a word of eight without SSE2): a byte
// below 0x20 or from 0x80 on (below 0x20 as a signed byte) or one of the Special characters makes it one of
// the others.
template <char... Special> char* CopyPlainAscii(char* At, TUrlText::TNarrow Text) {
    const size_t Size = Text.size();
    if (Size >= 8 && Size < 16) {
        // Two words that overlap where the text is shorter than both: short texts, such as most cached
        // files' names and accounts, need no loop.
        uint64_t First, Last;
        std::memcpy(&First, Text.data(), 8);
        std::memcpy(&Last, Text.data() + Size - 8, 8);
        std::memcpy(At, &First, 8);
        std::memcpy(At + Size - 8, &Last, 8);
        return AnyNotPlain<Special...>(First) || AnyNotPlain<Special...>(Last) ? nullptr : At + Size;
    }
    if (Size < 16)
        return CopyPlainUnits<Special...>(At, Text);
#ifdef ORDANEL_SSE2
    __m128i Other = _mm_setzero_si128();
    const auto CopySixteen = [&](size_t From) {
        const __m128i Chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + From));
        Other = _mm_or_si128(Other, _mm_cmplt_epi8(Chunk, _mm_set1_epi8(0x20)));
        ((Other = _mm_or_si128(Other, _mm_cmpeq_epi8(Chunk, _mm_set1_epi8(Special)))), ...);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(At + From), Chunk);
    };
    size_t From = 0;
    for (; From + 16 <= Size; From += 16)
        CopySixteen(From);
    if (From < Size)
        CopySixteen(Size - 16); // the last sixteen, over some already copied
    return _mm_movemask_epi8(Other) ? nullptr : At + Size;
#else
    unsigned Other = 0;
    const auto CopyEight = [&](size_t From) {
        uint64_t Word;
        std::memcpy(&Word, Text.data() + From, 8);
        Other |= AnyNotPlain<Special...>(Word);
        std::memcpy(At + From, &Word, 8);
    };
    size_t From = 0;
    for (; From + 8 <= Size; From += 8)
        CopyEight(From);
    if (From < Size)
        CopyEight(Size - 8); // the last eight, over some already copied
    return Other ? nullptr : At + Size;
#endif
}

// An address a store keeps two bytes a unit holds a unit from U+0100 on, so it is never plain; it is checked
// a unit at a time all the same, which costs little for so rare an address.
template <char... Special> char* CopyPlainAscii(char* At, TUrlText::TWide Text) {
    return CopyPlainUnits<Special...>(At, Text);
}

} // namespace

// Control characters are escaped, U+0080-U+009F too (a terminal takes U+009B for the start of an escape
// code), so that none acts on a terminal the output is shown on; the text read back is the same. DEL, which
// terminals ignore, is left as it is, so that plain ASCII stays on the fast path.
void AppendJsonChars(std::string& Out, const std::string& Utf8) {
    size_t Run = 0; // start of the characters that need no escape, appended together
    for (size_t i = 0; i < Utf8.size(); ++i) {
        const char c = Utf8[i];
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\' && c != '\xc2')
            continue;
        if (c == '\xc2') {
            // U+0080 to U+00BF, whose second byte is the character: the first 32 are control characters
            const auto Next = static_cast<unsigned char>(i + 1 < Utf8.size() ? Utf8[i + 1] : 0);
            if (Next < 0x80 || Next >= 0xA0)
                continue;
            Out.append(Utf8, Run, i - Run);
            Run = i + 2;
            ++i;
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned>(Next));
            Out += Escape;
            continue;
        }
        Out.append(Utf8, Run, i - Run);
        Run = i + 1;
        switch (c) {
        case '"':
            Out += "\\\"";
            break;
        case '\\':
            Out += "\\\\";
            break;
        case '\n':
            Out += "\\n";
            break;
        case '\r':
            Out += "\\r";
            break;
        case '\t':
            Out += "\\t";
            break;
        default: {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned char>(c));
            Out += Escape;
        }
        }
    }
    Out.append(Utf8, Run, Utf8.size() - Run);
}

void AppendJsonString(std::string& Out, const std::string& Utf8) {
    Out += '"';
    AppendJsonChars(Out, Utf8);
    Out += '"';
}

void AppendCsvQuoted(std::string& Out, const std::string& Utf8) {
    for (const char c : Utf8) {
        if (c == '"')
            Out += '"';
        Out += c;
    }
}

void AppendCsvField(std::string& Out, const std::string& Utf8) {
    if (Utf8.find_first_of(",\"\r\n") == std::string::npos) {
        Out += Utf8;
        return;
    }
    Out += '"';
    AppendCsvQuoted(Out, Utf8);
    Out += '"';
}

void AppendTabField(std::string& Out, const std::string& Utf8) {
    const size_t From = Out.size();
    Out += Utf8;
    for (size_t i = From; i < Out.size(); ++i)
        if (Out[i] == '\t' || Out[i] == '\r' || Out[i] == '\n')
            Out[i] = ' ';
}

// A body file's name field: its separator, control characters and '%' written %XX, as in an address. mactime
// decodes every %XX of a name, so a '%' left as it is would come out as another character.
void AppendBodyName(std::string& Out, const std::string& Utf8) {
    for (const char c : Utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '|' || c == '%' || u < 0x20 || u == 0x7F) {
            Out += '%';
            Out += "0123456789ABCDEF"[u >> 4];
            Out += "0123456789ABCDEF"[u & 15];
        } else {
            Out += c;
        }
    }
}

char* CopyPlainText(char* At, const TUrlText& Text, TPlainField Field) {
    return Text.Visit([At, Field](auto Units) {
        switch (Field) {
        case TPlainField::Json:
            return CopyPlainAscii<'"', '\\'>(At, Units);
        case TPlainField::Csv:
            return CopyPlainAscii<',', '"'>(At, Units);
        case TPlainField::CsvControlsEscaped:
            return CopyPlainAscii<',', '"', '\x7f'>(At, Units);
        case TPlainField::TabControlsEscaped:
            return CopyPlainAscii<'\x7f'>(At, Units);
        case TPlainField::Tab:
            break;
        }
        return CopyPlainAscii<>(At, Units);
    });
}
