#pragma once

#include "last_error.h"

#include <utility>

// The one owner of an operating-system resource: a file, a search, a module, a
// COM reference, a block of COM memory, a drop. What the resource is lives in
// `Traits`:
//
//     struct Traits {
//         using Handle = ...;                         // the raw handle
//         static Handle Invalid() noexcept;           // the value that owns nothing
//         static bool Close(Handle handle) noexcept;  // gives it back; false when that failed
//     };
//
// Move-only; no conversion to the raw handle. Closing on destruction or Reset
// keeps the thread's last error, so that a failure read after the cleanup of its
// own call is still that call's.
template <class Traits>
class UniqueResource {
public:
    using Handle = typename Traits::Handle;

    UniqueResource() noexcept = default;
    explicit UniqueResource(Handle handle) noexcept : m_handle(handle) {}
    UniqueResource(UniqueResource&& other) noexcept : m_handle(other.Detach()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        if (this != &other) {
            Reset(other.Detach());
        }
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    ~UniqueResource() { Reset(); }

    Handle Get() const noexcept { return m_handle; }
    bool IsValid() const noexcept { return m_handle != Traits::Invalid(); }
    // For resources that are used through their handle, such as COM interfaces.
    Handle operator->() const noexcept { return m_handle; }

    // Gives the resource back, keeping the last error, and takes `handle`.
    void Reset(Handle handle = Traits::Invalid()) noexcept
    {
        const Handle old = std::exchange(m_handle, handle);
        if (old != Traits::Invalid()) {
            const KeptLastError kept;
            Traits::Close(old);
        }
    }

    // Gives the resource back and tells whether that succeeded; the last error
    // is then the close's own.
    bool Close() noexcept
    {
        const Handle old = Detach();
        return old == Traits::Invalid() || Traits::Close(old);
    }

    // For the out-parameter of a call that hands over a new resource.
    Handle* Receive() noexcept
    {
        Reset();
        return &m_handle;
    }

private:
    Handle Detach() noexcept { return std::exchange(m_handle, Traits::Invalid()); }

    Handle m_handle = Traits::Invalid();
};
