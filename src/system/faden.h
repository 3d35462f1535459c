#pragma once
// A thread with a chosen stack size, for work that needs more stack than the
// default and is waited for at once.
#include <cstddef>
#include <functional>

#include "system/ergebnis.h"

namespace zuvo::system {

// Runs `arbeit` on a new thread whose stack is `stapel` bytes and waits for it
// to end. Fails with the system's text when the thread cannot be created (the
// work has then not run).
Status im_faden_ausfuehren(std::size_t stapel, std::function<void()> arbeit);

}  // namespace zuvo::system
