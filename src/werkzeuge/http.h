#pragma once
// One HTTPS GET with the body handed on in chunks of a fixed size, on libcurl.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "system/ergebnis.h"

namespace zuvo {

// Where the body goes. `beginnen` runs once, when the server has answered
// and the body starts (also for an empty body); `teil` gets the body in
// chunks of exactly the buffer size, the last one shorter.
struct Koerperziel {
    std::function<Status(std::uint64_t angekuendigt)> beginnen;
    std::function<Status(const unsigned char* daten, std::size_t laenge)> teil;
};

struct Abrufergebnis {
    enum class Ausgang {
        Fertig,
        Anfrage_fehlgeschlagen,  // before the body started; nothing was handed on
        Lesen_fehlgeschlagen,    // the body broke off
        Ziel_fehlgeschlagen,     // `beginnen` or `teil` refused; `text` is theirs
    };
    Ausgang ausgang = Ausgang::Fertig;
    std::string text;
};

// Proxy settings taken from the environment.
struct Proxywahl {
    std::string proxy;       // "" for none
    std::string ausnahmen;   // hosts reached directly, comma-separated
};

// The first of ALL_PROXY, all_proxy, HTTPS_PROXY, https_proxy, HTTP_PROXY,
// http_proxy that is set and holds a usable proxy address; NO_PROXY, else no_proxy.
// `lesen` gives a variable's value or nullptr when it is not set.
Proxywahl proxy_waehlen(const std::function<const char*(const char*)>& lesen);

// The value of a content-length header as an unsigned 64-bit number; 0 when
// it holds anything but visible characters or is no decimal number ("+" may lead).
std::uint64_t angekuendigte_groesse(std::string_view wert);

// GET of an https address; redirects (https only, at most 10) are followed and
// a final status from 400 on fails. `ca_datei` replaces the system's roots.
Abrufergebnis http_holen(const std::string& adresse,
                         const std::optional<std::filesystem::path>& ca_datei,
                         std::size_t puffergroesse, const Koerperziel& ziel);

}  // namespace zuvo
