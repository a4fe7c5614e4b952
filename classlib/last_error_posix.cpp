/*
 * Keeps errno across cleanup: saved at construction, written back at destruction.
 */
#include "last_error.h"

#include <cerrno>

KeptLastError::KeptLastError() noexcept : m_error(static_cast<unsigned long>(errno)) {}

KeptLastError::~KeptLastError()
{
    errno = static_cast<int>(m_error);
}
