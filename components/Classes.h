#pragma once

// The roots of the class library: TObject, small sets, geometry, events,
// string lists, and TComponent (owner, name, owned components, states).
//
// Ownership: a component made with an owner (Create<T>(owner)) belongs to
// it and is destroyed with it; the owner keeps its components in creation
// order. A component made without owner (MakeComponent<T>()) belongs to
// the TComponentPtr that holds it. Raw pointers to components never own.
//
// Creation runs in two steps: the constructor, then AfterConstruction().
// Create<T> and MakeComponent<T> do both; a form reads its design in its
// constructor (while csLoading is set) and finishes loading in
// AfterConstruction (see TForm).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "components/SysUtils.h"
#include "platform/Types.h"

// The root of every class of the library; Sender arguments are TObject*.
class TObject {
public:
    virtual ~TObject() = default;
};

// A set of the values of a small enumeration (at most 64 values), after
// the VCL's "set of": Set<TOpenOption>() << ofHideReadOnly << ofEnableSizing.
template <class E>
class Set {
public:
    constexpr Set() = default;
    constexpr Set(std::initializer_list<E> items) {
        for (E e : items) {
            FBits |= bit(e);
        }
    }
    constexpr bool Contains(E e) const { return (FBits & bit(e)) != 0; }
    constexpr Set& operator<<(E e) {
        FBits |= bit(e);
        return *this;
    }
    constexpr Set& operator>>(E e) {
        FBits &= ~bit(e);
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }
    friend constexpr bool operator==(const Set&, const Set&) = default;

private:
    static constexpr std::uint64_t bit(E e) { return std::uint64_t(1) << static_cast<unsigned>(e); }
    std::uint64_t FBits = 0;
};

// Geometry in pixels; TRect's right and bottom are exclusive.
using TPoint = platform::Point;
using TRect = platform::Rect;

inline TPoint Point(int X, int Y) { return TPoint{X, Y}; }
inline TRect Rect(int Left, int Top, int Right, int Bottom) { return TRect{Left, Top, Right, Bottom}; }
inline TRect Bounds(int Left, int Top, int Width, int Height) { return TRect{Left, Top, Left + Width, Top + Height}; }

// Events: handlers are std::function members, raised only when assigned.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// --- string lists -----------------------------------------------------------

// An ordered list of strings. IndexOf is case-insensitive (CompareText).
class TStrings : public TObject {
public:
    virtual int Count() const = 0;
    virtual std::string Strings(int Index) const = 0;
    virtual void Insert(int Index, const std::string& S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;

    // Appends (or, in a sorted list, inserts in order); returns the index.
    virtual int Add(const std::string& S);
    virtual int IndexOf(const std::string& S) const;
    // The lines joined, each ended by CR LF.
    std::string Text() const;
    void AddStrings(const TStrings& Other);
    void Assign(const TStrings& Other);

protected:
    void CheckIndex(int Index, int Limit) const;  // raises EListError
};

// A list of strings kept in memory; sorted lists keep CompareText order,
// a new string going after the equal ones already there.
class TStringList : public TStrings {
public:
    int Count() const override { return int(FItems.size()); }
    std::string Strings(int Index) const override;
    void Insert(int Index, const std::string& S) override;  // raises EListError in a sorted list
    void Delete(int Index) override;
    void Clear() override { FItems.clear(); }
    int Add(const std::string& S) override;
    void Sort();
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);

private:
    std::vector<std::string> FItems;
    bool FSorted = false;
};

// The position a string takes in a sorted sequence: after every item that
// compares lower or equal (CompareText).
int SortedInsertPosition(const std::vector<std::string>& Items, const std::string& S);

// --- components -------------------------------------------------------------

enum TComponentStateItem { csLoading, csReading, csDestroying, csDesigning };
using TComponentState = Set<TComponentStateItem>;

enum TOperation { opInsert, opRemove };

class TComponent;

// Destroys a component the way its owner does: first it tears down what
// it holds (its own components, windows) while it is still whole, then
// it is deleted.
struct TComponentDeleter {
    void operator()(TComponent* Component) const;
};
template <class T>
using TComponentPtr = std::unique_ptr<T, TComponentDeleter>;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    // Names are unique (case-insensitively) among an owner's components;
    // a duplicate raises EComponentError.
    virtual void SetName(const std::string& Value);
    std::intptr_t Tag() const { return FTag; }
    void SetTag(std::intptr_t Value) { FTag = Value; }

    // The owned components, in creation order.
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int Index) const;
    int ComponentIndex() const;
    TComponent* FindComponent(const std::string& AName) const;

    TComponentState ComponentState() const { return FComponentState; }
    // Design state: set by a designer or a test; inherited by components
    // made later with this owner.
    void SetDesigning(bool Value);

    // The second step of creation (see the file comment).
    virtual void AfterConstruction() {}
    // Called once the owner's design has been read completely; clears
    // csLoading.
    virtual void Loaded();

    // Told when a component of the same owner (or one this component asked
    // about with FreeNotification) is inserted or goes away.
    virtual void Notification(TComponent* AComponent, TOperation Operation) {}
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Takes a component of this owner out and destroys it.
    void DestroyComponent(TComponent* AComponent);
    // Destroys every owned component, the last made first.
    void DestroyComponents();

    // Used by Create<T>: makes this the owner of a new component.
    void InsertComponent(TComponentPtr<TComponent> AComponent);

    // Called by the deleter just before the destructor: the component is
    // still whole, so owned components may still reach it.
    virtual void BeforeDestruction();

protected:
    void SetLoading(bool Value);
    void SetDestroying();

private:
    TComponent* FOwner = nullptr;
    std::string FName;
    std::intptr_t FTag = 0;
    TComponentState FComponentState;
    std::vector<TComponentPtr<TComponent>> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};

// Makes a component owned by AOwner (never null); the owner destroys it.
// When the owner is reading its design, the new component is loading too
// and its Loaded() comes when the owner's design is complete.
template <class T, class... Args>
T* Create(TComponent* AOwner, Args&&... args) {
    if (!AOwner) {
        throw EComponentError("Create needs an owner; use MakeComponent for a component without one");
    }
    T* raw = std::make_unique<T>(AOwner, std::forward<Args>(args)...).release();
    AOwner->InsertComponent(TComponentPtr<TComponent>(raw));
    try {
        raw->AfterConstruction();
    } catch (...) {
        AOwner->DestroyComponent(raw);
        throw;
    }
    return raw;
}

// Makes a component without owner, held by the returned pointer.
template <class T, class... Args>
TComponentPtr<T> MakeComponent(Args&&... args) {
    TComponentPtr<T> component(std::make_unique<T>(nullptr, std::forward<Args>(args)...).release());
    component->AfterConstruction();
    return component;
}
