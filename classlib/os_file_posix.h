#pragma once

// For a handler of SIGINT, SIGTERM or SIGHUP that ends the process: removes the
// output being written where the file system made it a temporary name (an
// unnamed file goes with the process by itself). Async-signal-safe.
void RemoveUnfinishedOutputInSignalHandler() noexcept;
