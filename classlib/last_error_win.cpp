/*
 * Keeps GetLastError across cleanup: saved at construction, restored by SetLastError at
 * destruction.
 */
#include "last_error.h"

#include <windows.h>

KeptLastError::KeptLastError() noexcept : m_error(GetLastError()) {}

KeptLastError::~KeptLastError()
{
    SetLastError(m_error);
}
