#pragma once

// A broken invariant stops the fuzzer as a crash, with the input kept.
inline void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}
