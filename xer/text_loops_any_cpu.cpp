// Processors without versions of their own run the portable loops alone.
#include "portable_text_loops.h"

const TextLoops* RunnableTextLoops(std::size_t& count)
{
    count = 1;
    return &kPortableTextLoops;
}
