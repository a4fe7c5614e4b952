#pragma once

#include "unique_resource.h"

#include <windows.h>

// Owners of the kernel's handles that the program holds.

// A module loaded by this program.
struct ModuleTraits {
    using Handle = HMODULE;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle module) noexcept { return FreeLibrary(module) != FALSE; }
};
using UniqueModule = UniqueResource<ModuleTraits>;

// A search begun by FindFirstFileW.
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool Close(Handle search) noexcept { return FindClose(search) != FALSE; }
};
using UniqueFindHandle = UniqueResource<FindHandleTraits>;
