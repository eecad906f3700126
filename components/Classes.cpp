#include "components/Classes.h"

// --- string lists -----------------------------------------------------------

int TStrings::Add(const std::string& S) {
    const int index = Count();
    Insert(index, S);
    return index;
}

int TStrings::IndexOf(const std::string& S) const {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (CompareText(Strings(i), S) == 0) {
            return i;
        }
    }
    return -1;
}

std::string TStrings::Text() const {
    std::string text;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        text += Strings(i);
        text += "\r\n";
    }
    return text;
}

void TStrings::AddStrings(const TStrings& Other) {
    const int n = Other.Count();
    for (int i = 0; i < n; ++i) {
        Add(Other.Strings(i));
    }
}

void TStrings::Assign(const TStrings& Other) {
    if (&Other == this) {
        return;
    }
    Clear();
    AddStrings(Other);
}

void TStrings::CheckIndex(int Index, int Limit) const {
    if (Index < 0 || Index >= Limit) {
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    }
}

int SortedInsertPosition(const std::vector<std::string>& Items, const std::string& S) {
    const auto it = std::upper_bound(Items.begin(), Items.end(), S,
                                     [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    return int(it - Items.begin());
}

std::string TStringList::Strings(int Index) const {
    CheckIndex(Index, Count());
    return FItems[std::size_t(Index)];
}

void TStringList::Insert(int Index, const std::string& S) {
    if (FSorted) {
        throw EListError("Operation not allowed on sorted list");
    }
    CheckIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, S);
}

void TStringList::Delete(int Index) {
    CheckIndex(Index, Count());
    FItems.erase(FItems.begin() + Index);
}

int TStringList::Add(const std::string& S) {
    const int index = FSorted ? SortedInsertPosition(FItems, S) : Count();
    FItems.insert(FItems.begin() + index, S);
    return index;
}

void TStringList::Sort() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

void TStringList::SetSorted(bool Value) {
    if (Value && !FSorted) {
        Sort();
    }
    FSorted = Value;
}

// --- components -------------------------------------------------------------

void TComponentDeleter::operator()(TComponent* Component) const {
    if (!Component) {
        return;
    }
    Component->BeforeDestruction();
    std::default_delete<TComponent>()(Component);
}

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (AOwner) {
        if (AOwner->FComponentState.Contains(csLoading)) {
            FComponentState << csLoading;
        }
        if (AOwner->FComponentState.Contains(csDesigning)) {
            FComponentState << csDesigning;
        }
    }
}

TComponent::~TComponent() {
    // A component destroyed without the deleter (on the stack, say) still
    // takes its owned components with it.
    DestroyComponents();
    for (TComponent* other : FFreeNotifies) {
        auto& list = other->FFreeNotifies;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TComponent::BeforeDestruction() {
    SetDestroying();
    DestroyComponents();
    // Tell the components that asked, and the owner's other components.
    const auto notifies = FFreeNotifies;
    for (TComponent* other : notifies) {
        other->Notification(this, opRemove);
    }
    if (FOwner) {
        FOwner->Notification(this, opRemove);
        for (auto& sibling : FOwner->FComponents) {
            if (sibling.get() != this && !sibling->FComponentState.Contains(csDestroying)) {
                sibling->Notification(this, opRemove);
            }
        }
    }
}

void TComponent::SetDestroying() { FComponentState << csDestroying; }

void TComponent::SetName(const std::string& Value) {
    if (Value == FName) {
        return;
    }
    if (!Value.empty() && FOwner) {
        for (const auto& sibling : FOwner->FComponents) {
            if (sibling.get() != this && SameText(sibling->FName, Value)) {
                throw EComponentError("A component named " + Value + " already exists");
            }
        }
    }
    FName = Value;
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || std::size_t(Index) >= FComponents.size()) {
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    }
    return FComponents[std::size_t(Index)].get();
}

int TComponent::ComponentIndex() const {
    if (!FOwner) {
        return -1;
    }
    const auto& list = FOwner->FComponents;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return int(i);
        }
    }
    return -1;
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    if (AName.empty()) {
        return nullptr;
    }
    for (const auto& c : FComponents) {
        if (SameText(c->FName, AName)) {
            return c.get();
        }
    }
    return nullptr;
}

void TComponent::SetDesigning(bool Value) {
    if (Value) {
        FComponentState << csDesigning;
    } else {
        FComponentState >> csDesigning;
    }
    for (auto& c : FComponents) {
        c->SetDesigning(Value);
    }
}

void TComponent::SetLoading(bool Value) {
    if (Value) {
        FComponentState << csLoading;
    } else {
        FComponentState >> csLoading;
    }
}

void TComponent::Loaded() { SetLoading(false); }

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) {
        return;
    }
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(AComponent);
        AComponent->FFreeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) {
        return;
    }
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
    auto& other = AComponent->FFreeNotifies;
    other.erase(std::remove(other.begin(), other.end(), this), other.end());
}

void TComponent::InsertComponent(TComponentPtr<TComponent> AComponent) {
    TComponent* raw = AComponent.get();
    raw->FOwner = this;
    FComponents.push_back(std::move(AComponent));
    for (auto& c : FComponents) {
        if (c.get() != raw) {
            c->Notification(raw, opInsert);
        }
    }
}

void TComponent::DestroyComponent(TComponent* AComponent) {
    for (auto it = FComponents.begin(); it != FComponents.end(); ++it) {
        if (it->get() == AComponent) {
            // Tear down while still listed, so that siblings are told, then
            // take it out and delete it.
            AComponent->BeforeDestruction();
            it = std::find_if(FComponents.begin(), FComponents.end(),
                              [&](const auto& p) { return p.get() == AComponent; });
            TComponentPtr<TComponent> doomed = std::move(*it);
            FComponents.erase(it);
            std::default_delete<TComponent>()(doomed.release());
            return;
        }
    }
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        DestroyComponent(FComponents.back().get());
    }
}
