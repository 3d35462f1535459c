/*
 * Settles each page call at most once. Copies of an Aufruf share one Antwortweg; antworten,
 * ablehnen and the destructor each swap beantwortet to true, and whichever finds it false sends.
 */
#include "huelle/aufruf.h"

namespace zuvo::huelle {

Antwortweg::~Antwortweg() {
    // A call nobody answered must still settle, or the page waits for ever.
    if (!beantwortet.exchange(true) && senden)
        senden(false, "Befehl " + befehl + " blieb ohne Antwort");
}

std::shared_ptr<Antwortweg> antwortweg(std::string befehl,
                                       std::function<void(bool, std::string)> senden) {
    auto weg = std::make_shared<Antwortweg>();
    weg->befehl = std::move(befehl);
    weg->senden = std::move(senden);
    return weg;
}

static bool einmal_senden(const Aufruf& aufruf, bool ok, std::string text) {
    // exchange tests and sets in one step, so of two threads answering together one sends. A call
    // without a channel returns false too.
    if (!aufruf.weg || aufruf.weg->beantwortet.exchange(true)) return false;
    if (aufruf.weg->senden) aufruf.weg->senden(ok, std::move(text));
    return true;
}

bool antworten(const Aufruf& aufruf, std::string json_wert) {
    return einmal_senden(aufruf, true, std::move(json_wert));
}

bool ablehnen(const Aufruf& aufruf, std::string text) {
    return einmal_senden(aufruf, false, std::move(text));
}

}  // namespace zuvo::huelle
