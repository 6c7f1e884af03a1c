/*
 * Keeps both ends of the ownership link, FComponents and FOwner, in step, so that freeing one
 * component frees the whole tree below it. A component gives up its children first and leaves its
 * own owner last.
 */
#include "Component.h"

#include <algorithm>

namespace forms {

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    FDestroying = true;
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* Component) {
    if (Component->FOwner)
        Component->FOwner->RemoveComponent(Component);
    FComponents.push_back(Component);
    Component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* Component) {
    auto It = std::find(FComponents.begin(), FComponents.end(), Component);
    if (It != FComponents.end())
        FComponents.erase(It);
    Component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        FComponents.pop_back();
        // Unlinked before it is freed, so its destructor finds no owner to call back and this loop
        // alone changes the list for it.
        Last->FOwner = nullptr;
        Free(Last);
    }
}

void TComponent::Free(TComponent* Component) {
    if (!Component)
        return;
    if (!Component->FDestroying) {
        Component->FDestroying = true;
        Component->BeforeDestruction();
    }
    delete Component;
}

} // namespace forms
