/*
 * Declares a string list as an interface, with Add() and IndexOf() built only from its virtual
 * methods, and a version that keeps the strings in a vector.
 */
#pragma once
#include <string>
#include <vector>

#include "Component.h"

namespace forms {

// A list of strings. TStringList keeps them; other kinds (a list box's items) mirror a window.
class TStrings : public TObject {
  public:
    virtual int Count() const = 0;
    virtual std::wstring Get(int Index) const = 0;
    virtual void Put(int Index, const std::wstring& Value) = 0;
    virtual void Insert(int Index, const std::wstring& Value) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    int Add(const std::wstring& Value);
    int IndexOf(const std::wstring& Value) const;
    // Gives a copy, so changing the result leaves the list as it was; use Put() to replace a
    // string.
    std::wstring operator[](int Index) const { return Get(Index); }
};

class TStringList : public TStrings {
  public:
    int Count() const override { return static_cast<int>(FItems.size()); }
    // A negative index turns into a huge size_t, so at() throws for it as for one past the end.
    std::wstring Get(int Index) const override { return FItems.at(static_cast<size_t>(Index)); }
    void Put(int Index, const std::wstring& Value) override;
    void Insert(int Index, const std::wstring& Value) override;
    void Delete(int Index) override;
    void Clear() override;
    // Called after the change, with the list as sender, so a handler sees the new contents. Put()
    // calls it even when the text is the same.
    TNotifyEvent OnChange;

  private:
    void Changed();
    std::vector<std::wstring> FItems;
};

} // namespace forms
