#pragma once
// One call of the page: a command name, its argument object, and the way back.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace zuvo::huelle {

struct App;

// The reply channel of one call. It answers exactly once: later answers are
// dropped, and a channel that is let go unanswered rejects the call itself,
// so the page never waits for ever.
struct Antwortweg {
    // ok = true: `text` is the compact JSON result; false: `text` is the error string.
    std::function<void(bool ok, std::string text)> senden;
    std::string befehl;
    std::atomic<bool> beantwortet{false};
    ~Antwortweg();
};

struct Aufruf {
    std::string befehl;
    std::string argumente;  // JSON text of the argument object, as the page sent it
    bool roh = false;       // the payload was raw bytes, not a JSON object
    std::shared_ptr<Antwortweg> weg;
    App* app = nullptr;
};

std::shared_ptr<Antwortweg> antwortweg(std::string befehl,
                                       std::function<void(bool, std::string)> senden);

// Both return false when the call had been answered before.
bool antworten(const Aufruf& aufruf, std::string json_wert);
bool ablehnen(const Aufruf& aufruf, std::string text);

}  // namespace zuvo::huelle
