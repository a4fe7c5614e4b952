#pragma once

#include "classlib/unique_resource.h"
#include "xer/convert_drop.h"

#include <windows.h>
#include <shellapi.h>

// The drop handle that the shell hands to the window with WM_DROPFILES.
struct DropTraits {
    using Handle = HDROP;
    static Handle Invalid() noexcept { return nullptr; }
    static bool Close(Handle drop) noexcept
    {
        DragFinish(drop);
        return true;
    }
};

// The shell's drop as the files of one drop. Its one owner: the drop is given
// back with DragFinish exactly once, by Release or at the latest on destruction.
class ShellDrop : public DroppedPaths {
public:
    explicit ShellDrop(HDROP drop) noexcept : m_drop(drop) {}

    unsigned Count() override;
    CString Path(unsigned index) override;
    void Release() noexcept override { m_drop.Reset(); }

private:
    UniqueResource<DropTraits> m_drop;
};
