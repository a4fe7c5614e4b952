/*
 * Picks once, on first call, the last (best) version that RunnableTextLoops returns.
 */
#include "text_loops.h"

const TextLoops& ChosenTextLoops()
{
    static const TextLoops* const chosen = [] {
        std::size_t count = 0;
        const TextLoops* loops = RunnableTextLoops(count);
        return &loops[count - 1];
    }();
    return *chosen;
}
