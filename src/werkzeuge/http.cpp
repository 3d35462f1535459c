/*
 * Fetches one HTTPS address with libcurl and hands the body on in blocks of a chosen size. The
 * header callback keeps the announced length; the body callback gathers bytes and passes a full
 * buffer to the target. An Uebertragung carries the state between them: the target is begun once,
 * at the first body data or after an empty body, and the remainder goes out when the transfer has
 * succeeded. A refusal by the target is kept apart from network errors.
 */
#include "werkzeuge/http.h"

#include <curl/curl.h>

#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zuvo {

namespace {

bool ist_proxyadresse(const char* wert) {
    CURLU* url = curl_url();
    if (url == nullptr) return false;
    bool gut = false;
    // CURLU_NON_SUPPORT_SCHEME is needed for the socks schemes, which the parser would otherwise
    // reject as nothing libcurl can fetch from.
    if (curl_url_set(url, CURLUPART_URL, wert, CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) ==
        CURLUE_OK) {
        // Both start as null because both are freed below, even when the first query fails and the
        // second is not made.
        char* schema = nullptr;
        char* host = nullptr;
        if (curl_url_get(url, CURLUPART_SCHEME, &schema, 0) == CURLUE_OK &&
            curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host[0] != '\0') {
            static const std::array<std::string_view, 6> schemata = {
                "http", "https", "socks4", "socks4a", "socks5", "socks5h"};
            for (auto s : schemata) gut = gut || s == schema;
        }
        curl_free(schema);
        curl_free(host);
    }
    curl_url_cleanup(url);
    return gut;
}

struct Uebertragung {
    const Koerperziel& ziel;
    std::vector<unsigned char> puffer;
    // Bytes waiting in `puffer`; between callbacks this is below its size, since a full buffer is
    // handed on at once.
    std::size_t gefuellt = 0;
    std::string laenge_kopf;  // content-length of the latest response, raw
    bool begonnen = false;
    std::optional<std::string> zielfehler;

    bool beginnen() {
        begonnen = true;
        Status s = ziel.beginnen(angekuendigte_groesse(laenge_kopf));
        if (!s) zielfehler = s.fehler;
        return bool(s);
    }
    bool abgeben() {
        if (gefuellt == 0) return true;
        Status s = ziel.teil(puffer.data(), gefuellt);
        // Reset even after a refusal, so the same bytes are not offered twice.
        gefuellt = 0;
        if (!s) zielfehler = s.fehler;
        return bool(s);
    }
};

std::size_t kopf_empfangen(char* daten, std::size_t, std::size_t laenge, void* nutzer) {
    auto& u = *static_cast<Uebertragung*>(nutzer);
    // libcurl's header data has no closing NUL, so the length is needed.
    std::string_view zeile(daten, laenge);
    // Each response of a redirect chain starts with its status line; only the
    // last response's announcement counts.
    if (zeile.starts_with("HTTP/")) u.laenge_kopf.clear();
    constexpr std::string_view name = "content-length:";
    if (zeile.size() >= name.size()) {
        bool gleich = true;
        for (std::size_t i = 0; i < name.size() && gleich; ++i) {
            // Header names ignore case; only A to Z are shifted, for example 'C' (67) to 'c' (99).
            const char z = zeile[i] >= 'A' && zeile[i] <= 'Z' ? char(zeile[i] + 32) : zeile[i];
            gleich = z == name[i];
        }
        if (gleich) u.laenge_kopf = std::string(zeile.substr(name.size()));
    }
    // Any other count would make libcurl abort the transfer.
    return laenge;
}

std::size_t koerper_empfangen(char* daten, std::size_t, std::size_t laenge, void* nutzer) {
    auto& u = *static_cast<Uebertragung*>(nutzer);
    // Returning 0 for a piece that is not empty makes libcurl stop with a write error.
    if (!u.begonnen && !u.beginnen()) return 0;
    std::size_t rest = laenge;
    const char* von = daten;
    while (rest > 0) {
        // With a buffer of 10 bytes holding 8, a piece of 5 is split: 2 fill the buffer, which
        // goes out, and 3 wait for the next call.
        const std::size_t n = std::min(rest, u.puffer.size() - u.gefuellt);
        std::copy(von, von + n, u.puffer.data() + u.gefuellt);
        u.gefuellt += n;
        von += n;
        rest -= n;
        if (u.gefuellt == u.puffer.size() && !u.abgeben()) return 0;
    }
    return laenge;
}

struct Griff_loeschen {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

// The first variable with a usable address wins; an unusable value is passed over, so a malformed
// ALL_PROXY still lets HTTPS_PROXY count. The lower-case no_proxy is asked only when NO_PROXY is
// unset, not when it is empty.
Proxywahl proxy_waehlen(const std::function<const char*(const char*)>& lesen) {
    Proxywahl wahl;
    for (const char* name :
         {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
        const char* wert = lesen(name);
        if (wert != nullptr && ist_proxyadresse(wert)) {
            wahl.proxy = wert;
            break;
        }
    }
    const char* ausnahmen = lesen("NO_PROXY");
    if (ausnahmen == nullptr) ausnahmen = lesen("no_proxy");
    if (ausnahmen != nullptr) wahl.ausnahmen = ausnahmen;
    return wahl;
}

// " +1024\r\n" gives 1024. An empty value, "12 34", "-5" and a number beyond 64 bits give 0, the
// same as no announcement.
std::uint64_t angekuendigte_groesse(std::string_view wert) {
    auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!wert.empty() && leer(wert.front())) wert.remove_prefix(1);
    while (!wert.empty() && leer(wert.back())) wert.remove_suffix(1);
    for (char c : wert)
        if (c < 0x21 || c > 0x7E) return 0;
    if (wert.starts_with('+')) wert.remove_prefix(1);
    std::uint64_t zahl = 0;
    const auto [ende, fehler] = std::from_chars(wert.data(), wert.data() + wert.size(), zahl);
    if (wert.empty() || fehler != std::errc() || ende != wert.data() + wert.size()) return 0;
    return zahl;
}

Abrufergebnis http_holen(const std::string& adresse,
                         const std::optional<std::filesystem::path>& ca_datei,
                         std::size_t puffergroesse, const Koerperziel& ziel) {
    using Ausgang = Abrufergebnis::Ausgang;
    std::unique_ptr<CURL, Griff_loeschen> griff(curl_easy_init());
    if (!griff) return {Ausgang::Anfrage_fehlgeschlagen, "libcurl kann nicht starten"};
    CURL* c = griff.get();

    // `puffergroesse` must be at least 1, or the copy loop in koerper_empfangen would not advance.
    Uebertragung u{ziel, std::vector<unsigned char>(puffergroesse), 0, {}, false, {}};
    char fehlerpuffer[CURL_ERROR_SIZE] = {};
    const Proxywahl proxy = proxy_waehlen([](const char* n) { return std::getenv(n); });
    const std::string ca = ca_datei ? ca_datei->string() : std::string();

    curl_easy_setopt(c, CURLOPT_URL, adresse.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // Holds redirects to https as well, so one that leads to plain http ends in an error.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Statuses from 400 up become errors, so the body of an error page does not reach the target.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // libcurl unpacks a gzip-coded body itself, so the target may receive more bytes than
    // content-length announced.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(CURL_MAX_READ_SIZE));
    // libcurl has no "never" for the connect phase; this is its longest wait.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(INT_MAX));
    // Set even when empty: libcurl then uses no proxy and does not consult the proxy variables
    // itself, which leaves the choice to proxy_waehlen.
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.proxy.c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, proxy.ausnahmen.c_str());
    if (ca_datei) {
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
        // Authorities from a folder would count besides those in the file, so the folder is
        // cleared too.
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(c, CURLOPT_PROXY_CAINFO, ca.c_str());
        curl_easy_setopt(c, CURLOPT_PROXY_CAPATH, nullptr);
    }
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, fehlerpuffer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &kopf_empfangen);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &u);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &koerper_empfangen);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &u);

    const CURLcode code = curl_easy_perform(c);
    // Comes before the check of `code`, because a refusal by the target also shows up there, as a
    // mere write error.
    if (u.zielfehler) return {Ausgang::Ziel_fehlgeschlagen, *u.zielfehler};
    if (code != CURLE_OK) {
        // libcurl does not fill the buffer for every error; it starts zeroed, so an empty one
        // falls back to the general text.
        std::string text = fehlerpuffer[0] != '\0' ? fehlerpuffer : curl_easy_strerror(code);
        if (!u.begonnen) return {Ausgang::Anfrage_fehlgeschlagen, std::move(text)};
        // The chunk that broke off is not handed on, as a failed read gives nothing.
        return {Ausgang::Lesen_fehlgeschlagen, std::move(text)};
    }
    // A successful response without a body still begins the target, which can then create its
    // empty file.
    if (!u.begonnen && !u.beginnen()) return {Ausgang::Ziel_fehlgeschlagen, *u.zielfehler};
    if (!u.abgeben()) return {Ausgang::Ziel_fehlgeschlagen, *u.zielfehler};
    return {Ausgang::Fertig, {}};
}

}  // namespace zuvo
