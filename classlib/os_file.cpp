// The part of the file services that is the same on every platform.
#include "os_file.h"

// Refusals of the program's own get a fixed phrase; Reason::System breaks out of the switch to the
// platform's text for osError.
CString DescribeOpenFailure(const OpenFailure& failure)
{
    switch (failure.reason) {
    case OpenFailure::Reason::PathTooLong: {
        CString text;
        // With kMaxPath at 260 this gives "path of 260 characters or more".
        text.Format(u"path of %d characters or more", static_cast<int>(kMaxPath));
        return text;
    }
    case OpenFailure::Reason::Folder:
        return u"is a folder";
    case OpenFailure::Reason::NotFolder:
        return u"not a folder";
    case OpenFailure::Reason::NotRegularFile:
        return u"not a regular file";
    case OpenFailure::Reason::Link:
        return u"is a link";
    case OpenFailure::Reason::InUse:
        return u"in use by another program";
    case OpenFailure::Reason::System:
        break;
    }
    return SystemErrorText(failure.osError);
}

// Stores the failure for WhyOpenFailed and returns false, so that an open can end with return
// FailToOpen(...).
bool OsFile::FailToOpen(OpenFailure failure) noexcept
{
    m_openFailure = failure;
    return false;
}
