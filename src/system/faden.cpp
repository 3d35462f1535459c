/*
 * Runs a function on a pthread with a chosen stack size and blocks the caller until it returns.
 */
#include "system/faden.h"

#include <pthread.h>

#include <cstring>

namespace zuvo::system {

namespace {

void* faden_start(void* daten) {
    (*static_cast<std::function<void()>*>(daten))();
    return nullptr;
}

}  // namespace

Status im_faden_ausfuehren(std::size_t stapel, std::function<void()> arbeit) {
    pthread_attr_t eigenschaften;
    int fehler = pthread_attr_init(&eigenschaften);
    if (fehler != 0) return Status::falsch(std::strerror(fehler));
    fehler = pthread_attr_setstacksize(&eigenschaften, stapel);
    pthread_t faden{};
    // The thread gets only the address of `arbeit`; the join below keeps this parameter alive
    // until the thread has finished with it.
    if (fehler == 0) fehler = pthread_create(&faden, &eigenschaften, &faden_start, &arbeit);
    pthread_attr_destroy(&eigenschaften);
    if (fehler != 0) return Status::falsch(std::strerror(fehler));
    pthread_join(faden, nullptr);
    return gelungen();
}

}  // namespace zuvo::system
