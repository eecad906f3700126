/*
 * Owns one raw Windows handle and gives it back exactly once, with the empty value and the release
 * function chosen by a traits struct. The object can be moved but not copied; moving leaves the
 * source empty, so only the destination closes the handle. The aliases pair each handle kind with
 * its matching release call. SelectedObject is the scoped counterpart for selection: it puts a
 * device context's previous object back when it goes.
 */
#pragma once

// One move-only owner for the handles of the Windows API. A traits type
// names the handle type, its "none" value and how it is given back; the
// aliases below cover every kind this backend holds.

#include "platform/win32/WindowsApi.h"

#include <utility>

namespace platform::win32 {

template <typename Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;

    UniqueHandle() = default;
    explicit UniqueHandle(Type handle) : m_handle(handle) {}
    // The source is left holding none(), so its destructor closes nothing.
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            // Closes the handle held so far before taking over the other's.
            reset(other.release());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Type get() const { return m_handle; }
    // Compares against the traits' own empty value: with FileTraits a null HANDLE counts as held
    // and INVALID_HANDLE_VALUE as empty.
    explicit operator bool() const { return m_handle != Traits::none(); }

    // Gives up ownership without closing; the caller then has to close the handle.
    Type release() { return std::exchange(m_handle, Traits::none()); }
    void reset(Type handle = Traits::none()) {
        // The member is replaced before the old handle is closed, so this object never holds a
        // handle that is already closed while close runs.
        Type old = std::exchange(m_handle, handle);
        if (old != Traits::none()) {
            Traits::close(old);
        }
    }

private:
    Type m_handle = Traits::none();
};

template <typename T>
struct GdiObjectTraits {
    using Type = T;
    static Type none() { return nullptr; }
    static void close(Type h) { DeleteObject(h); }
};

struct WindowTraits {
    using Type = HWND;
    static Type none() { return nullptr; }
    static void close(Type h) { DestroyWindow(h); }
};

struct MemoryDcTraits {
    using Type = HDC;
    static Type none() { return nullptr; }
    static void close(Type h) { DeleteDC(h); }
};

struct KeyTraits {
    using Type = HKEY;
    static Type none() { return nullptr; }
    static void close(Type h) { RegCloseKey(h); }
};

struct KernelTraits {
    using Type = HANDLE;
    static Type none() { return nullptr; }
    static void close(Type h) { CloseHandle(h); }
};

// CreateFile's failure value is INVALID_HANDLE_VALUE, not null.
struct FileTraits {
    using Type = HANDLE;
    // A null HANDLE is not this type's empty value, so a null stored here is passed to CloseHandle
    // on destruction.
    static Type none() { return INVALID_HANDLE_VALUE; }
    static void close(Type h) { CloseHandle(h); }
};

struct FindTraits {
    using Type = HANDLE;
    static Type none() { return INVALID_HANDLE_VALUE; }
    static void close(Type h) { FindClose(h); }
};

struct LibraryTraits {
    using Type = HMODULE;
    static Type none() { return nullptr; }
    static void close(Type h) { FreeLibrary(h); }
};

struct LocalMemoryTraits {
    using Type = HLOCAL;
    static Type none() { return nullptr; }
    static void close(Type h) { LocalFree(h); }
};

using UniqueWindow = UniqueHandle<WindowTraits>;
using UniqueFont = UniqueHandle<GdiObjectTraits<HFONT>>;
using UniqueBrush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using UniquePen = UniqueHandle<GdiObjectTraits<HPEN>>;
using UniqueBitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using UniqueMemoryDc = UniqueHandle<MemoryDcTraits>;
using UniqueKey = UniqueHandle<KeyTraits>;
using UniqueKernelHandle = UniqueHandle<KernelTraits>;
using UniqueFile = UniqueHandle<FileTraits>;
using UniqueFind = UniqueHandle<FindTraits>;
using UniqueLibrary = UniqueHandle<LibraryTraits>;
using UniqueLocalMemory = UniqueHandle<LocalMemoryTraits>;

// Selects a GDI object into a device context for as long as it lives.
class SelectedObject {
public:
    // SelectObject returns the object that was selected before, which the destructor puts back.
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(SelectObject(dc, object)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        // On failure SelectObject gives null, or HGDI_ERROR for a region, and then nothing is
        // restored.
        if (m_old && m_old != HGDI_ERROR) {
            SelectObject(m_dc, m_old);
        }
    }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

}  // namespace platform::win32
