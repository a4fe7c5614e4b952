#pragma once

#include "unique_resource.h"

#include <objbase.h>
#include <windows.h>

// Owners of what COM hands out.

// One reference to a COM object.
template <class Interface>
struct ComReferenceTraits {
    using Handle = Interface*;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle object) noexcept
    {
        object->Release();
        return true;
    }
};
template <class Interface>
using ComPtr = UniqueResource<ComReferenceTraits<Interface>>;

// For the out-parameter of CoCreateInstance and QueryInterface.
template <class Interface>
void** ReceiveInterface(ComPtr<Interface>& object) noexcept
{
    return reinterpret_cast<void**>(object.Receive());
}

// A string allocated by COM.
struct CoTaskMemTextTraits {
    using Handle = wchar_t*;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle text) noexcept
    {
        CoTaskMemFree(text);
        return true;
    }
};
using CoTaskMemText = UniqueResource<CoTaskMemTextTraits>;

// COM on this thread for the lifetime of the object; calls nest.
class ComApartment {
public:
    ComApartment() noexcept
        : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment()
    {
        if (m_initialised) {
            CoUninitialize();
        }
    }

private:
    bool m_initialised;
};
