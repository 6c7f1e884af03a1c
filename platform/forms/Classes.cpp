/*
 * Implements the general string list operations on top of the virtual ones, and the list that
 * stores its strings itself and reports its changes through OnChange.
 */
#include "Classes.h"

#include <stdexcept>

namespace forms {

int TStrings::Add(const std::wstring& Value) {
    int Index = Count();
    Insert(Index, Value);
    return Index;
}

// Exact comparison, case included; the first of several equal strings wins, and -1 means none.
int TStrings::IndexOf(const std::wstring& Value) const {
    for (int I = 0; I < Count(); ++I)
        if (Get(I) == Value)
            return I;
    return -1;
}

void TStringList::Put(int Index, const std::wstring& Value) {
    FItems.at(static_cast<size_t>(Index)) = Value;
    Changed();
}

void TStringList::Insert(int Index, const std::wstring& Value) {
    // Index == Count() is allowed and appends, which Add() relies on.
    if (Index < 0 || Index > Count())
        throw std::out_of_range("List index out of bounds");
    FItems.insert(FItems.begin() + Index, Value);
    Changed();
}

void TStringList::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds");
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list changes nothing, so OnChange is not called.
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

void TStringList::Changed() {
    if (OnChange)
        OnChange(this);
}

} // namespace forms
