/*
 * Ends the current download at most once: moving the pointer out leaves null for later calls.
 */
#include "main/zustand.h"

namespace zuvo {

void laufenden_toeten(Arbeit& arbeit) {
    std::shared_ptr<Laufender> laufender = std::move(arbeit.prozess);
    if (!laufender) return;
    std::lock_guard l(laufender->sperre);
    system::prozess_toeten(laufender->prozess);
}

}  // namespace zuvo
