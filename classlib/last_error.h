#pragma once

// The calling thread's last error (errno, or GetLastError on Windows), saved on
// construction and put back on destruction: cleanup between a failing call and
// the reading of its error does not overwrite it.
class KeptLastError {
public:
    KeptLastError() noexcept;
    KeptLastError(const KeptLastError&) = delete;
    KeptLastError& operator=(const KeptLastError&) = delete;
    ~KeptLastError();

private:
    unsigned long m_error;
};
