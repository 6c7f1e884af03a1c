#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

class TObject {
  public:
    virtual ~TObject() = default;
};

// Events may be unset; whoever raises one tests it first: if (OnClick) OnClick(this);
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component is owned by the component it was created with and freed by it, last created first.
// Deleting an owned component yourself is fine: it leaves its owner's list first.
class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(static_cast<size_t>(Index)); }
    const std::wstring& Name() const { return FName; }
    void SetName(const std::wstring& Value) { FName = Value; }

    void InsertComponent(TComponent* Component);
    void RemoveComponent(TComponent* Component);
    // Frees every owned component, last created first.
    void DestroyComponents();

    // Runs once before the destructors: a form raises OnDestroy here, while all of its parts still
    // exist. Owners call it before freeing; call it yourself (or use Free) before deleting a component
    // whose handlers reach into the derived object.
    virtual void BeforeDestruction() {}
    // BeforeDestruction, then delete.
    static void Free(TComponent* Component);

  protected:
    bool FDestroying = false;

  private:
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::wstring FName;
};

} // namespace forms
